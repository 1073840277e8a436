// The over-exposure gain of the front cameras as a function of its inputs: the configuration, the
// frame's over-exposure ratio and light level, and the gain the previous frame left.
#ifndef KORVEL_AITMC_OE_GAIN_H
#define KORVEL_AITMC_OE_GAIN_H

#include <cstdint>

#include "aitmc/AiTmcParam.h"

namespace KorvelSpace {

// The over-exposure gain of the front cameras, stepped once per frame.
struct OeGainState {
    float oeRatio = 0.0F;
    float oeGain = 1.0F;
    float oeGainBase = 1.0F;
    float oe_gain_target = 1.0F;
};

// Steps the over-exposure gain by the frame's ratio and light level lv.
void SetInputOeRatio(const AiTmcParam& p, float ratio, int32_t lv, OeGainState& state);

}  // namespace KorvelSpace

#endif
