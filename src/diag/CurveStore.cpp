// The working curves of professional mode with manual exposure, kept across handles so that the
// look does not change while the user holds the exposure. File layout (396 bytes, 99 native
// little-endian floats, no header): tms (65), then csn (17), then csp (17) - csn before csp, the
// reverse of the in-memory order.
#include "diag/CurveStore.h"

#include <cmath>
#include <cstddef>

#include "base/KorvelLog.h"
#include "base/KorvelPaths.h"
#include "base/RegularFile.h"
#include "diag/AtomicFile.h"

namespace KorvelSpace {
namespace {

constexpr uint32_t kTmsNum = CurveStore::kTmsPoints;
constexpr uint32_t kCsNum = CurveStore::kCsPoints;
constexpr size_t kCurveFileFloats = kTmsNum + 2 * kCsNum;
constexpr size_t kCurveFileBytes = kCurveFileFloats * sizeof(float);
static_assert(kCurveFileBytes == 396, "curve file layout");
constexpr size_t kCsnAt = kTmsNum;
constexpr size_t kCspAt = kTmsNum + kCsNum;

}  // namespace

KorvelResult CurveStore::StroeCurves(const Tms& tms, const Cs& csp, const Cs& csn) {
    // The temporaries of writers killed before their rename go with the next write of the file.
    RemoveStaleTemporaries(g_curveFileName);
    AtomicFile file(g_curveFileName);
    if (!file.IsOpen()) {
        KORVEL_LOG(LOG_ERROR, ai, "ERROR: %s(), line:%d, Failed to open curveFile\n", KORVEL_HERE);
        return 1;
    }
    float values[kCurveFileFloats] = {};
    for (uint32_t i = 0; i < kTmsNum; ++i) {
        values[i] = tms[i];
    }
    for (uint32_t i = 0; i < kCsNum; ++i) {
        values[kCsnAt + i] = csn[i];
        values[kCspAt + i] = csp[i];
    }
    KORVEL_LOG(LOG_DEBUG, ai, " StroeCurves %f, %f, %f, %f, %f, %f\n", static_cast<double>(tms[0]),
               static_cast<double>(tms[kTmsNum - 1]), static_cast<double>(csn[0]),
               static_cast<double>(csn[kCsNum - 1]), static_cast<double>(csp[0]),
               static_cast<double>(csp[kCsNum - 1]));
    if (!file.Commit(values, sizeof(values))) {
        // Nothing new is in place, so the curves still count as not stored.
        KORVEL_LOG(LOG_ERROR, ai, "ERROR: %s(), line:%d, Failed to write curveFile\n", KORVEL_HERE);
        return 1;
    }
    return 0;
}

KorvelResult CurveStore::RecoverCurves(Tms& tms, Cs& csp, Cs& csn) {
    // Like the face file: a link or anything but a regular file counts as no file.
    RegularFileReader file(g_curveFileName);
    if (!file.IsOpen()) {
        KORVEL_LOG(LOG_ERROR, ai, "ERROR: %s(), line:%d, Failed to open curveFile\n", KORVEL_HERE);
        return 1;
    }
    // One value more than the layout, so that an over-long file shows up as well as a short one.
    float values[kCurveFileFloats + 1] = {};
    size_t bytesRead = file.Read(values, sizeof(values));
    if (bytesRead != kCurveFileBytes) {
        // A torn or foreign file would restore zero colour curves: the caller takes the neutral set.
        KORVEL_LOG(LOG_ERROR, ai, "ERROR: %s(), line:%d, curveFile is not %u bytes long (read %u)\n",
                   KORVEL_HERE, static_cast<unsigned>(kCurveFileBytes), static_cast<unsigned>(bytesRead));
        return 1;
    }
    for (size_t i = 0; i < kCurveFileFloats; ++i) {
        if (!std::isfinite(values[i])) {
            // Filtered with it, one such value would stay in the curves for the handle's life.
            KORVEL_LOG(LOG_ERROR, ai, "ERROR: %s(), line:%d, curveFile holds a value that is not finite\n",
                       KORVEL_HERE);
            return 1;
        }
    }
    for (uint32_t i = 0; i < kTmsNum; ++i) {
        tms[i] = values[i];
    }
    for (uint32_t i = 0; i < kCsNum; ++i) {
        csn[i] = values[kCsnAt + i];
        csp[i] = values[kCspAt + i];
    }
    KORVEL_LOG(LOG_DEBUG, ai, " RecoverCurves %f, %f, %f, %f, %f, %f\n", static_cast<double>(tms[0]),
               static_cast<double>(tms[kTmsNum - 1]), static_cast<double>(csn[0]),
               static_cast<double>(csn[kCsNum - 1]), static_cast<double>(csp[0]),
               static_cast<double>(csp[kCsNum - 1]));
    return 0;
}

}  // namespace KorvelSpace
