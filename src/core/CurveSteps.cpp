// The engine's curve steps: the temporal filter of the working curves into the filtered ones, and
// the fixed-point output made from the filtered curves.
#include "core/CurveFilter.h"
#include "core/Depeak.h"
#include "core/KorvelEngine.h"
#include "base/KorvelLog.h"

namespace KorvelSpace {
namespace {

constexpr float OUTPUT_ROUNDING_BIAS = 0.5F;

}  // namespace

void Korvel::IirProcess(float alpha) {
    // The first filtered set is a copy, not a blend with the zero curves of construction.
    if (firstFrame) {
        lastCurves = curCurves;
        firstFrame = false;
        return;
    }
    Iir(alpha, curCurves.tms, lastCurves.tms, TMS_NUM);
    Iir(alpha, curCurves.csp, lastCurves.csp, CS_NUM);
    Iir(alpha, curCurves.csn, lastCurves.csn, CS_NUM);
}

void Korvel::IirProcessClut(float alpha) {
    if (firstClutFrame) {
        lastClutCurves = curClutCurves;
        firstClutFrame = false;
        return;
    }
    Iir(alpha, curClutCurves.clut0, lastClutCurves.clut0, CLUT_NUM);
    Iir(alpha, curClutCurves.clut1, lastClutCurves.clut1, CLUT_NUM);
}

void Korvel::AssignLastCurvesToOutputCurves(KorvelLtmCurves& ltmCurves, uint8_t singleFrame) {
    if (singleFrame == 1) {
        lastCurves = curCurves;
    }
    AssignOutput(lastCurves.tms, ltmCurves.Tms, g_tmsOutputParams, OUTPUT_ROUNDING_BIAS);
    AssignOutput(lastCurves.csp, ltmCurves.Csp, g_csOutputParams, OUTPUT_ROUNDING_BIAS);
    AssignOutput(lastCurves.csn, ltmCurves.Csn, g_csOutputParams, OUTPUT_ROUNDING_BIAS);
}

void Korvel::SmoothProcess(uint8_t iterations) {
    if (!IsRunFrame()) {
        return;
    }
    SmoothLtm(curCurves.tms, iterations);
    KORVEL_LOG(LOG_DEBUG, "[%s.%-4d] [ltm+ ai]  SmoothProcess ! callTimes = %d\n",
               static_cast<int>(callTimes));
}

}  // namespace KorvelSpace
