// The engine's curve steps: the temporal filter of the working curves into the filtered ones, and
// the fixed-point output made from the filtered curves.
#include "base/KorvelLog.h"
#include "core/CurveFilter.h"
#include "core/Depeak.h"
#include "core/KorvelEngine.h"

namespace KorvelSpace {
namespace {

constexpr float kOutputRoundingBias = 0.5F;

}  // namespace

void Korvel::IirProcess(float alpha) {
    // The first filtered set is a copy, not a blend with the zero curves of construction.
    if (firstFrame) {
        lastCurves = curCurves;
        firstFrame = false;
        return;
    }
    Iir(alpha, curCurves.tms, lastCurves.tms, kTmsNum);
    Iir(alpha, curCurves.csp, lastCurves.csp, kCsNum);
    Iir(alpha, curCurves.csn, lastCurves.csn, kCsNum);
}

void Korvel::IirProcessClut(float alpha) {
    if (firstClutFrame) {
        lastClutCurves = curClutCurves;
        firstClutFrame = false;
        return;
    }
    Iir(alpha, curClutCurves.clut0, lastClutCurves.clut0, kClutNum);
    Iir(alpha, curClutCurves.clut1, lastClutCurves.clut1, kClutNum);
}

void Korvel::AssignLastCurvesToOutputCurves(KorvelLtmCurves& ltmCurves, uint8_t singleFrame) {
    if (singleFrame == 1) {
        lastCurves = curCurves;
    }
    AssignOutput(lastCurves.tms, ltmCurves.Tms, g_tmsOutputParams, kOutputRoundingBias);
    AssignOutput(lastCurves.csp, ltmCurves.Csp, g_csOutputParams, kOutputRoundingBias);
    AssignOutput(lastCurves.csn, ltmCurves.Csn, g_csOutputParams, kOutputRoundingBias);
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
