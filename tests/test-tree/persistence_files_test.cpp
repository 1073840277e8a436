/*
 * Checks how the engine keeps its last faces and its working curves in two files and takes them
 * back. Each test works on one side through raw bytes: it stores through the engine and reads the
 * file word by word, or writes a file by hand and lets the engine recover it. Faces reach the file
 * only after a frame has ended with a non-empty list, so the storing tests call EndFrameWithFaces
 * before StoreFaceRect. Recovery tests mostly use a new engine or overwrite the curves first, so
 * that a result cannot come from earlier state.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "AiTmcDouble.h"
#include "EngineRig.h"
#include "LogCapture.h"
#include "PersistedFiles.h"
#include "core/KorvelEngine.h"
#include "hilog/log.h"

namespace {

using KorvelSpace::Korvel;
using KorvelTest::DataFolderAway;
using KorvelTest::EndFrameWithFaces;
using KorvelTest::FlatCurves;
using KorvelTest::LogCapture;
using KorvelTest::PersistedFiles;

// The index counts 4-byte words, so index 2 reads bytes 8 to 11. Nothing checks the range: callers
// assert the file size first. The copy avoids reading a byte buffer through a wider pointer.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t index) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + 4 * index, 4);
    return value;
}

float Float(const std::vector<uint8_t>& bytes, size_t index) {
    float value = 0;
    std::memcpy(&value, bytes.data() + 4 * index, 4);
    return value;
}

// Builds the 43-word, 172-byte record by hand: the time with its low word first, the count, then
// ten rectangles of four words. Each field has its own thousand, so a swapped field or rectangle
// shows up: 1009 can only be the first field of rectangle 9. The count is written as given, so 0
// or 11 can be tested while ten rectangles are still present.
void WriteFaceFile(int64_t saveTime, uint32_t count) {
    uint32_t record[43] = {};
    record[0] = static_cast<uint32_t>(static_cast<uint64_t>(saveTime) & 0xFFFFFFFFu);
    record[1] = static_cast<uint32_t>(static_cast<uint64_t>(saveTime) >> 32);
    record[2] = count;
    for (uint32_t k = 0; k < 10; ++k) {
        record[3 + 4 * k] = 1000 + k;
        record[4 + 4 * k] = 2000 + k;
        record[5 + 4 * k] = 3000 + k;
        record[6 + 4 * k] = 4000 + k;
    }
    PersistedFiles::Write(PersistedFiles::FacePath(), record, sizeof(record));
}

class Persistence : public ::testing::Test {
protected:
    // Declared before the engine, so it is constructed first and destroyed last.
    PersistedFiles files;
    Korvel korvel{nullptr, nullptr};
};

TEST_F(Persistence, StoredFaceRecordHasTheFileLayout) {
    KorvelFaceInfo faces = {};
    faces.faceNum = 2;
    for (uint32_t k = 0; k < 10; ++k) {
        faces.faceRect[k] = KorvelFaceRect{k, 10 + k, 20 + k, 30 + k};
    }
    EndFrameWithFaces(korvel, faces);
    // The clock is read on both sides of the store, so a second that turns in between does not
    // fail the test.
    int64_t before = time(nullptr);
    korvel.StoreFaceRect();
    int64_t after = time(nullptr);
    std::vector<uint8_t> bytes = PersistedFiles::Read(PersistedFiles::FacePath());
    ASSERT_EQ(bytes.size(), 172u);
    // The high word is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    int64_t saved = static_cast<int64_t>(Word(bytes, 0) | (static_cast<uint64_t>(Word(bytes, 1)) << 32));
    EXPECT_GE(saved, before);
    EXPECT_LE(saved, after);
    EXPECT_EQ(Word(bytes, 2), 2u);
    // Rectangle k starts at word 3 + 4k: words 3 and 6 are the first and fourth fields of
    // rectangle 0, and word 40 is the second field of rectangle 9, 10 + 9 = 19.
    EXPECT_EQ(Word(bytes, 3), 0u);
    EXPECT_EQ(Word(bytes, 6), 30u);
    EXPECT_EQ(Word(bytes, 3 + 4 * 9 + 1), 19u);  // rectangles beyond the count are stored as well
    EXPECT_TRUE(PersistedFiles::Strays().empty());
}

// No frame has ended on this engine, so there are no faces to store. The old time still in word 0
// shows that the record was not replaced.
TEST_F(Persistence, EmptyLastFaceListLeavesAnOlderFileUntouched) {
    WriteFaceFile(12345, 4);
    korvel.StoreFaceRect();
    std::vector<uint8_t> bytes = PersistedFiles::Read(PersistedFiles::FacePath());
    ASSERT_EQ(bytes.size(), 172u);
    EXPECT_EQ(Word(bytes, 0), 12345u);
}

struct FaceFileCase {
    const char* name;
    int64_t age;  // seconds before now; negative is in the future
    uint32_t count;
    bool accepted;
};

class FaceFileRecovery : public Persistence, public ::testing::WithParamInterface<FaceFileCase> {};

TEST_P(FaceFileRecovery, OnlyRecentRecordsWithOneToTenFacesAreTaken) {
    const FaceFileCase& c = GetParam();
    // The second may turn between writing and reading; then the age is off by one, so try again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A new engine for each attempt keeps faces taken in a discarded attempt out of the next
        // one.
        Korvel fresh(nullptr, nullptr);
        int64_t now = time(nullptr);
        WriteFaceFile(now - c.age, c.count);
        LogCapture log;
        fresh.RecoverFaceRect();
        // An unchanged second after the recovery means the engine saw the same time as the test.
        // Otherwise a record of age 1 might have been judged at age 2 and rightly refused.
        if (time(nullptr) != now) {
            continue;
        }
        EXPECT_EQ(fresh.Faces().HasStoredFaces(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(fresh.Faces().GetStoredFaces().faceNum, c.count);
            // Rectangle 9 is expected even when the count is 3: all ten are recovered, not just
            // the counted ones.
            EXPECT_EQ(fresh.Faces().GetStoredFaces().faceRect[9].left, 1009u);
            EXPECT_EQ(fresh.Faces().GetStoredFaces().faceRect[0].height, 4000u);
        } else {
            EXPECT_EQ(fresh.Faces().GetStoredFaces().faceNum, 0u);
        }
        // The line is expected for refused records too, and the difference keeps its sign: -5 for
        // a record from the future.
        std::string expected = std::string("Recover faceInfo txtFaceInfoEnable=") + (c.accepted ? "1" : "0") +
                               ", roiCount=" + std::to_string(c.count) + ", diff=" + std::to_string(c.age);
        EXPECT_TRUE(log.Contains(LOG_DEBUG, expected)) << expected;
        EXPECT_TRUE(PersistedFiles::Exists(PersistedFiles::FacePath()));  // left in place
        return;
    }
    GTEST_SKIP() << "clock kept turning";
}

// The cases sit on both sides of each limit: ages 0 and 1 are taken and 2 is not, counts 3 and 10
// are taken while 0 and 11 are not.
const FaceFileCase kFaceFiles[] = {
    {"JustWritten", 0, 3, true},     {"OneSecondOld", 1, 10, true}, {"TwoSecondsOld", 2, 3, false},
    {"FromTheFuture", -5, 3, false}, {"NoFaces", 0, 0, false},      {"ElevenFaces", 0, 11, false},
};

INSTANTIATE_TEST_SUITE_P(Records, FaceFileRecovery, ::testing::ValuesIn(kFaceFiles),
                         [](const ::testing::TestParamInfo<FaceFileCase>& param) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return param.param.name;
                         });

// Saved times no clock gives, as a foreign or damaged file may hold: their distance from now does
// not fit the signed type, and none of them is recent.
TEST_F(Persistence, FaceRecordsFromTimesFarAwayAreNotTaken) {
    // Subtracting either of the first two from the current time would overflow int64_t. The
    // maximum lies in the far future, and -1, all ones in both stored words, is one second before
    // the epoch.
    for (int64_t saved : {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min() + 1,
                          std::numeric_limits<int64_t>::max(), int64_t{-1}}) {
        SCOPED_TRACE(saved);
        WriteFaceFile(saved, 3);
        Korvel fresh(nullptr, nullptr);
        fresh.RecoverFaceRect();
        EXPECT_FALSE(fresh.Faces().HasStoredFaces());
        EXPECT_EQ(fresh.Faces().GetStoredFaces().faceNum, 0u);
    }
}

TEST_F(Persistence, MissingFaceFileIsNormal) {
    LogCapture log;
    korvel.RecoverFaceRect();
    EXPECT_FALSE(korvel.Faces().HasStoredFaces());
    // Reported at debug level, whereas a missing curve file is an error.
    EXPECT_TRUE(log.Contains(LOG_DEBUG, "faceInfoFileName not exist"));
}

// Other services read both files: they are stored readable by all, writable by the owner, whatever
// the process's umask (a strict one here) would give a plain create.
TEST_F(Persistence, StoredFilesAreReadableByOtherServices) {
    KorvelFaceInfo oneFace = {};
    oneFace.faceNum = 1;
    EndFrameWithFaces(korvel, oneFace);
    // With this mask a plain create asking for 0644 would give 0600.
    const mode_t saved = umask(077);
    korvel.StoreFaceRect();
    // The result is checked only after the mask is restored: a failing ASSERT leaves the test at
    // once, and the mask belongs to the whole process.
    const KorvelResult curvesStored = korvel.StroeCurves();
    (void)umask(saved);
    ASSERT_EQ(curvesStored, 0u);
    for (const std::string& path : {PersistedFiles::FacePath(), PersistedFiles::CurvePath()}) {
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0) << path;
        EXPECT_EQ(info.st_mode & 07777, 0644u) << path << " mode " << std::oct << (info.st_mode & 07777);
    }
}

// The file holds 65 + 17 + 17 = 99 floats, 396 bytes: tms at 0 to 64, csn at 65 to 81, csp at 82
// to 98. The values chosen are exact in binary, so they can be compared for equality.
TEST_F(Persistence, CurveFileHoldsTmsThenCsnThenCspAndRoundTrips) {
    for (uint32_t i = 0; i < 65; ++i) {
        korvel.Curves().Current().tms[i] = 1.0F + i / 64.0F;
    }
    for (uint32_t i = 0; i < 17; ++i) {
        korvel.Curves().Current().csp[i] = 2.0F + i;
        korvel.Curves().Current().csn[i] = -1.0F - i;
    }
    const KorvelSpace::KorvelCalcCurves stored = korvel.Curves().Current();
    ASSERT_EQ(korvel.StroeCurves(), 0u);
    std::vector<uint8_t> bytes = PersistedFiles::Read(PersistedFiles::CurvePath());
    ASSERT_EQ(bytes.size(), 396u);
    EXPECT_EQ(Float(bytes, 64), 2.0F);
    EXPECT_EQ(Float(bytes, 65), -1.0F);  // csn first
    EXPECT_EQ(Float(bytes, 81), -17.0F);
    EXPECT_EQ(Float(bytes, 82), 2.0F);
    EXPECT_EQ(Float(bytes, 98), 18.0F);
    EXPECT_TRUE(PersistedFiles::Strays().empty());

    // A second engine, so that the match cannot come from curves the first still holds.
    Korvel other(nullptr, nullptr);
    ASSERT_EQ(other.RecoverCurves(), 0u);
    EXPECT_EQ(std::memcmp(&other.Curves().Current(), &stored, sizeof(stored)), 0);
}

struct CurveFileCase {
    const char* name;
    size_t size;  // bytes of a file of 1.25 values; 0 with missing for no file at all
    bool missing;
    const char* message;
    int badAt = -1;  // index of the value replaced by badValue, -1 for none
    float badValue = 0.0F;
};

class CurveFileRecovery : public Persistence, public ::testing::WithParamInterface<CurveFileCase> {};

TEST_P(CurveFileRecovery, UnusableFilesInstallTheNeutralCurvesAndFail) {
    const CurveFileCase& c = GetParam();
    if (!c.missing) {
        // One float more than size / 4 covers sizes that are not a multiple of four: 395 bytes
        // need 99 floats, and 395 / 4 is only 98.
        std::vector<float> values(c.size / 4 + 1, 1.25F);
        if (c.badAt >= 0) {
            values[static_cast<size_t>(c.badAt)] = c.badValue;
        }
        PersistedFiles::Write(PersistedFiles::CurvePath(), values.data(), c.size);
    }
    // Values unlike the neutral curves, so that finding those afterwards proves the failed
    // recovery installed them.
    korvel.Curves().Current() = FlatCurves(3.0F, 3.0F, 3.0F);
    LogCapture log;
    EXPECT_EQ(korvel.RecoverCurves(), 1u);
    EXPECT_EQ(std::memcmp(&korvel.Curves().Current(), &KorvelSpace::g_defaultCurves,
                          sizeof(korvel.Curves().Current())),
              0);
    // Fixed numbers as well, since the comparison above would still hold if the defaults
    // themselves changed.
    EXPECT_EQ(korvel.Curves().Current().tms[0], 1.0F);
    EXPECT_EQ(korvel.Curves().Current().csn[16], 1.5F);
    EXPECT_TRUE(log.Contains(LOG_ERROR, std::string("ERROR: RecoverCurves(), line:")));
    EXPECT_TRUE(log.Contains(LOG_ERROR, c.message)) << c.message;
}

// 260 bytes is exactly the 65 tone values. The bad values stand at the first tone point, inside
// csn and at the very last csp value, so a check that covers only part of the file fails.
const CurveFileCase kCurveFiles[] = {
    {"Missing", 0, true, "Failed to open curveFile"},
    {"Empty", 0, false, "curveFile is not 396 bytes long (read 0)"},
    {"TornAfterTheToneCurve", 260, false, "curveFile is not 396 bytes long (read 260)"},
    {"OneByteShort", 395, false, "curveFile is not 396 bytes long (read 395)"},
    {"Longer", 400, false, "curveFile is not 396 bytes long (read 400)"},
    // A NaN restored into the working curves would stay in the filtered ones for the handle's life.
    {"NaNInTheToneCurve", 396, false, "curveFile holds a value that is not finite", 0,
     std::numeric_limits<float>::quiet_NaN()},
    {"InfinityInCsn", 396, false, "curveFile holds a value that is not finite", 70,
     std::numeric_limits<float>::infinity()},
    {"MinusInfinityInCsp", 396, false, "curveFile holds a value that is not finite", 98,
     -std::numeric_limits<float>::infinity()},
};

INSTANTIATE_TEST_SUITE_P(Files, CurveFileRecovery, ::testing::ValuesIn(kCurveFiles),
                         [](const ::testing::TestParamInfo<CurveFileCase>& param) {
                             return param.param.name;
                         });

TEST_F(Persistence, FailedStoreKeepsThePreviousFileAndReportsIt) {
    // A folder in the file's place: the new file can be written but not put there.
    ASSERT_EQ(mkdir(PersistedFiles::CurvePath().c_str(), 0755), 0);
    LogCapture log;
    EXPECT_EQ(korvel.StroeCurves(), 1u);
    EXPECT_TRUE(log.Contains(LOG_ERROR, "Failed to write curveFile"));
    // The new file written before the failed step must not be left behind.
    EXPECT_TRUE(PersistedFiles::Strays().empty());
}

TEST_F(Persistence, StoresThatCannotMakeTheirFileSayOnlyThat) {
    KorvelFaceInfo oneFace = {};
    oneFace.faceNum = 1;
    // Without a face the store would have nothing to write, and the first expected log line would
    // be missing.
    EndFrameWithFaces(korvel, oneFace);
    LogCapture log;
    {
        DataFolderAway away;
        ASSERT_TRUE(away.Moved());
        korvel.StoreFaceRect();
        EXPECT_EQ(korvel.StroeCurves(), 1u);
    }
    // Neither the record nor the curve values are logged for a file that was never opened.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].level, LOG_DEBUG);
    EXPECT_EQ(log.Lines()[0].text(), "[ltm+ ai] Failed to open faceInfoFile");
    EXPECT_EQ(log.Lines()[1].level, LOG_ERROR);
    // Position 0 makes this a prefix check. The line number that follows is not compared, so edits
    // to the engine's source do not break the test.
    EXPECT_EQ(log.Lines()[1].text().find("[ltm+ ai] ERROR: StroeCurves(), line:"), 0u);
    EXPECT_NE(log.Lines()[1].text().find(", Failed to open curveFile"), std::string::npos);
    EXPECT_FALSE(PersistedFiles::Exists(PersistedFiles::FacePath()));
    EXPECT_FALSE(PersistedFiles::Exists(PersistedFiles::CurvePath()));
}

}  // namespace
