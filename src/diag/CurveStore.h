// The working curves of professional mode with manual exposure, kept in the curve file across
// handles so that the look does not change while the user holds the exposure. Plain arrays in the
// engine's in-memory order (tms, csp, csn); the file stores csn before csp.
#ifndef KORVEL_DIAG_CURVE_STORE_H
#define KORVEL_DIAG_CURVE_STORE_H

#include <cstdint>

#include "Korvel.h"

namespace KorvelSpace {

class CurveStore {
public:
    static constexpr uint32_t kTmsPoints = 65;
    static constexpr uint32_t kCsPoints = 17;
    using Tms = float[kTmsPoints];
    using Cs = float[kCsPoints];

    // 1 when the file could not be made or written; the previous file then stays.
    KorvelResult StroeCurves(const Tms& tms, const Cs& csp, const Cs& csn);
    // 1, with the arrays untouched, for a missing file, one of another length, or one holding a
    // value that is not finite.
    KorvelResult RecoverCurves(Tms& tms, Cs& csp, Cs& csn);

    // A network run has made curves that a switch to manual exposure is to store once.
    void MarkCurvesToStore() { curvesToStore = true; }
    void ClearCurvesToStore() { curvesToStore = false; }
    bool HasCurvesToStore() const { return curvesToStore; }

private:
    bool curvesToStore = false;
};

}  // namespace KorvelSpace

#endif
