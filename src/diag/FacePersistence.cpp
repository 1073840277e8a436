// The last face list of a handle, carried to the next handle if it is made within a second.
// File layout (172 bytes, native little-endian, no header): saveTime low and high 32 bits
// (seconds since the epoch), faceNum, then ten rectangles of left, top, width, height.
#include <cfloat>
#include <ctime>

#include "base/KorvelLog.h"
#include "base/KorvelPaths.h"
#include "base/RegularFile.h"
#include "diag/AtomicFile.h"
#include "diag/FaceBridge.h"

namespace KorvelSpace {
namespace {

constexpr size_t kFaceRecordWords = 3 + 4 * KORVEL_MAX_FACES;
constexpr size_t kFaceRecordBytes = kFaceRecordWords * sizeof(uint32_t);
static_assert(kFaceRecordBytes == 172, "face-info file layout");

constexpr size_t kTimeLow = 0;
constexpr size_t kTimeHigh = 1;
constexpr size_t kFaceNum = 2;
constexpr size_t kFirstRect = 3;

}  // namespace

void FaceBridge::StoreFaceRect() {
    if (preFaceInfo.faceNum == 0) {
        return;
    }
    // The temporaries of writers killed before their rename go with the next write of the file.
    RemoveStaleTemporaries(g_faceInfoFileName);
    AtomicFile file(g_faceInfoFileName);
    if (!file.IsOpen()) {
        KORVEL_LOG(LOG_DEBUG, ai, "Failed to open faceInfoFile\n");
        return;
    }
    uint32_t record[kFaceRecordWords] = {};
    time_t saveTime = time(nullptr);
    uint64_t saveBits = static_cast<uint64_t>(saveTime);
    record[kTimeLow] = static_cast<uint32_t>(saveBits & 0xFFFFFFFFU);
    record[kTimeHigh] = static_cast<uint32_t>(saveBits >> 32);
    record[kFaceNum] = preFaceInfo.faceNum;
    for (size_t k = 0; k < KORVEL_MAX_FACES; ++k) {
        const KorvelFaceRect& rect = preFaceInfo.faceRect[k];
        uint32_t* slot = &record[kFirstRect + 4 * k];
        slot[0] = rect.left;
        slot[1] = rect.top;
        slot[2] = rect.width;
        slot[3] = rect.height;
    }
    KORVEL_LOG(LOG_DEBUG, ai, "Store faceInfo saveTime=%ld, low=%d, high=%d, roiCount=%d\n",
               static_cast<long>(saveTime), static_cast<int>(record[kTimeLow]),
               static_cast<int>(record[kTimeHigh]), static_cast<int>(record[kFaceNum]));
    if (!file.Commit(record, sizeof(record))) {
        KORVEL_LOG(LOG_DEBUG, ai, "Failed to write faceInfoFile, the previous one is kept\n");
    }
}

void FaceBridge::RecoverFaceRect() {
    // Whoever can write the data folder must not make the handle read some other file through a
    // link, nor stall it with a FIFO: both count as no file.
    RegularFileReader file(g_faceInfoFileName);
    if (!file.IsOpen()) {
        KORVEL_LOG(LOG_DEBUG, ai, "faceInfoFileName not exist");
        return;
    }
    // A short file leaves the rest zero, which fails the count test below.
    uint32_t record[kFaceRecordWords] = {};
    (void)file.Read(record, sizeof(record));

    int64_t now = static_cast<int64_t>(time(nullptr));
    int64_t stored = static_cast<int64_t>(static_cast<uint64_t>(record[kTimeLow]) |
                                          (static_cast<uint64_t>(record[kTimeHigh]) << 32));
    // A foreign file may hold any time: the difference is taken modulo 2^64, which is exact
    // whenever the stored time is not in the future.
    uint64_t elapsed = static_cast<uint64_t>(now) - static_cast<uint64_t>(stored);
    int64_t diff = static_cast<int64_t>(elapsed);
    uint32_t storedNum = record[kFaceNum];
    bool recent = now >= stored && static_cast<float>(elapsed) - 1.0F <= FLT_EPSILON;
    if (recent && storedNum >= 1 && storedNum <= KORVEL_MAX_FACES) {
        KorvelFaceInfo fromFile = {};
        fromFile.faceNum = storedNum;
        for (size_t k = 0; k < KORVEL_MAX_FACES; ++k) {
            const uint32_t* slot = &record[kFirstRect + 4 * k];
            fromFile.faceRect[k] = KorvelFaceRect{slot[0], slot[1], slot[2], slot[3]};
        }
        UseStoredFaces(fromFile);
    }
    KORVEL_LOG(LOG_DEBUG, ai, " Recover faceInfo txtFaceInfoEnable=%d, roiCount=%d, diff=%ld\n",
               txtFaceInfoEnable ? 1 : 0, static_cast<int>(storedNum), static_cast<long>(diff));
}

void FaceBridge::UseStoredFaces(const KorvelFaceInfo& faces) {
    txtFaceInfo = faces;
    txtFaceInfoEnable = true;
}

}  // namespace KorvelSpace
