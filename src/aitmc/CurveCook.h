// Result cooking as a function of its inputs: the network's outputs, the configuration, the
// frame's run information, the over-exposure gain and the darkening the previous frame left.
#ifndef KORVEL_AITMC_CURVE_COOK_H
#define KORVEL_AITMC_CURVE_COOK_H

#include "Korvel.h"
#include "aitmc/AiTmcInfo.h"
#include "aitmc/AiTmcParam.h"
#include "aitmc/Darkening.h"
#include "base/KorvelCalcCurves.h"

namespace KorvelSpace {

// Cooks netOutLen outputs (csp 17, csn 17, tms 65) into curves with this frame's darkening, which
// starts from darken. 0: curves and darken hold this frame's; otherwise neither is changed, so a
// refused frame leaves the darkening and the moon decision as they were. Instantiated for
// uint8_t, float and uint16_t outputs.
template <typename Out>
KorvelResult CookNetResult(const Out* output, const AiTmcParam& p, const AiTmcInfo& info, float oeGain,
                           DarkenState& darken, KorvelCalcCurves& curves);

}  // namespace KorvelSpace

#endif
