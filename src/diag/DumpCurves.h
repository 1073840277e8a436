// Debug dump of an output record ("korVel_TIME_fFRAME_CTmcOutInfo.yaml"), in the text layout of
// the run info dump.
#ifndef KORVEL_DIAG_DUMP_CURVES_H
#define KORVEL_DIAG_DUMP_CURVES_H

#include <cstdint>

#include "Korvel.h"

namespace KorvelSpace {

void DumpCurves(const KorvelLtmCurves& curves, uint32_t frameNum);

}  // namespace KorvelSpace

#endif
