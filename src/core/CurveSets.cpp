// The temporal filter of the working curves into the filtered ones, and the fixed-point output made
// from the filtered curves.
#include "core/CurveSets.h"

#include "core/CurveFilter.h"
#include "core/Depeak.h"

namespace KorvelSpace {
namespace {

// AssignOutput truncates, so this half makes it round: a tms of 1.0 gives 4095.875 + 0.5 =
// 4096.375, stored as 4096 instead of 4095.
constexpr float kOutputRoundingBias = 0.5F;

KorvelCalcCurves MakeDefaultCurves() noexcept {
    KorvelCalcCurves curves;
    for (float& value : curves.tms) {
        value = 1.0F;
    }
    for (uint32_t i = 0; i < kCsNum; ++i) {
        curves.csp[i] = 1.5F;
        curves.csn[i] = 1.5F;
    }
    return curves;
}

}  // namespace

const KorvelCalcCurves g_defaultCurves = MakeDefaultCurves();

void CurveSets::IirProcess(float alpha) {
    if (firstFrame) {
        lastCurves = curCurves;
        firstFrame = false;
        return;
    }
    // The filtered set is both input and result: at alpha 0.25, a filtered 1.0 and a current 2.0
    // give 1.25, and 1.4375 on the next call.
    Iir(alpha, curCurves.tms, lastCurves.tms, kTmsNum);
    Iir(alpha, curCurves.csp, lastCurves.csp, kCsNum);
    Iir(alpha, curCurves.csn, lastCurves.csn, kCsNum);
}

void CurveSets::IirProcessClut(float alpha) {
    // This flag is separate from firstFrame, so the first call here copies however often
    // IirProcess ran.
    if (firstClutFrame) {
        lastClutCurves = curClutCurves;
        firstClutFrame = false;
        return;
    }
    Iir(alpha, curClutCurves.clut0, lastClutCurves.clut0, kClutNum);
    Iir(alpha, curClutCurves.clut1, lastClutCurves.clut1, kClutNum);
}

void CurveSets::AssignLastCurvesToOutputCurves(KorvelLtmCurves& ltmCurves, uint8_t singleFrame) {
    if (singleFrame == 1) {
        // Later blends start from this set, unless firstFrame is still true: then the next
        // IirProcess overwrites it.
        lastCurves = curCurves;
    }
    AssignOutput(lastCurves.tms, ltmCurves.Tms, g_tmsOutputParams, kOutputRoundingBias);
    AssignOutput(lastCurves.csp, ltmCurves.Csp, g_csOutputParams, kOutputRoundingBias);
    AssignOutput(lastCurves.csn, ltmCurves.Csn, g_csOutputParams, kOutputRoundingBias);
}

// Works in place on the working curves, so it reaches the output only if called before they are
// filtered or copied.
void CurveSets::SmoothCurrentTms(uint8_t iterations) { SmoothLtm(curCurves.tms, iterations); }

}  // namespace KorvelSpace
