// The engine's curve sets: the working curves of the latest network run (or of the curve file), the
// filtered curves the output is made from, and the colour-LUT pair that nothing fills or outputs.
#ifndef KORVEL_CORE_CURVE_SETS_H
#define KORVEL_CORE_CURVE_SETS_H

#include <cstdint>

#include "Korvel.h"
#include "core/KorvelCalcCurves.h"

namespace KorvelSpace {

// Every tms point 1.0, every csp and csn point 1.5: what a missing curve file restores.
extern const KorvelCalcCurves g_defaultCurves;

class CurveSets {
public:
    // The working curves: the network writes into them, the curve file is read into and written from them.
    KorvelCalcCurves& Current() { return curCurves; }
    const KorvelCalcCurves& Current() const { return curCurves; }
    const KorvelCalcCurves& Filtered() const { return lastCurves; }

    // True until the first filtered set exists. While it is set every frame is a run frame, the
    // network is chosen afresh even at period 1, and in professional mode with manual exposure the
    // curve file is read, not written. A frame marked single-frame skips the filter and a frame
    // that fails before it ends early, so both leave it set.
    bool IsFirstFrame() const { return firstFrame; }

    // Blends the working curves into the filtered ones; the first call copies them instead, since
    // the filtered set of construction is all zero.
    void IirProcess(float alpha);
    void IirProcessClut(float alpha);
    // Single-frame mode outputs this frame's curves: they become the filtered set first.
    void AssignLastCurvesToOutputCurves(KorvelLtmCurves& ltmCurves, uint8_t singleFrame);
    void ResetCurves(const KorvelCalcCurves& curves) { curCurves = curves; }
    void SmoothCurrentTms(uint8_t iterations);

private:
    KorvelCalcCurves curCurves;
    KorvelCalcCurves lastCurves;
    KorvelCLutCurves curClutCurves;
    KorvelCLutCurves lastClutCurves;
    bool firstFrame = true;
    bool firstClutFrame = true;
};

}  // namespace KorvelSpace

#endif
