// Crash consistency of the face and curve files. The writer runs in a forked child and is killed
// with SIGKILL before each of its file steps in turn (the kill points), and at random moments
// while handles dump and store. After every kill the file holds either the previous or the new
// bytes, never a mix; a fresh engine reads it back; and the next write of the file removes any
// temporary the killed writer left. The files are shared between processes, so a temporary whose
// writer still runs is left alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "DumpFolder.h"
#include "EngineRig.h"
#include "FakeNnxHandle.h"
#include "Korvel.h"
#include "NetRunConfig.h"
#include "NetRunFrame.h"
#include "PersistedFiles.h"
#include "SweepHandles.h"
#include "SyscallKill.h"
#include "TestPaths.h"

namespace {

using KorvelSpace::Korvel;
using KorvelTest::EndFrameWithFaces;
using KorvelTest::KilledRun;
using KorvelTest::PersistedFiles;

constexpr size_t kFaceFileBytes = 172;
constexpr size_t kCurveFileBytes = 396;
constexpr uint32_t kMaxKillPoints = 2000;  // far above any store's calls: a guard against a loop

template <typename T>
std::vector<uint8_t> Bytes(const T* values, size_t count) {
    std::vector<uint8_t> bytes(count * sizeof(T));
    std::memcpy(bytes.data(), values, bytes.size());
    return bytes;
}

uint32_t Word(const std::vector<uint8_t>& bytes, size_t index) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + 4 * index, 4);
    return value;
}

std::vector<uint8_t> FaceRecord(uint64_t saveTime, uint32_t count, uint32_t base) {
    uint32_t record[kFaceFileBytes / 4] = {};
    record[0] = static_cast<uint32_t>(saveTime);
    record[1] = static_cast<uint32_t>(saveTime >> 32);
    record[2] = count;
    for (uint32_t k = 0; k < KORVEL_MAX_FACES; ++k) {
        for (uint32_t side = 0; side < 4; ++side) {
            record[3 + 4 * k + side] = base + 10 * k + side;
        }
    }
    return Bytes(record, kFaceFileBytes / 4);
}

// The curve file's bytes for curves whose values start at `first` and rise by `step`.
struct CurveValues {
    KorvelSpace::KorvelCalcCurves curves;
    std::vector<uint8_t> fileBytes;  // tms, then csn, then csp
};

CurveValues MakeCurves(float first, float step) {
    CurveValues values;
    std::vector<float> file;
    for (uint32_t i = 0; i < KorvelSpace::kTmsNum; ++i) {
        values.curves.tms[i] = first + step * static_cast<float>(i);
        file.push_back(values.curves.tms[i]);
    }
    for (uint32_t i = 0; i < KorvelSpace::kCsNum; ++i) {
        values.curves.csp[i] = 2.0F * first + step * static_cast<float>(i);
        values.curves.csn[i] = 3.0F * first + step * static_cast<float>(i);
    }
    for (uint32_t i = 0; i < KorvelSpace::kCsNum; ++i) {
        file.push_back(values.curves.csn[i]);
    }
    for (uint32_t i = 0; i < KorvelSpace::kCsNum; ++i) {
        file.push_back(values.curves.csp[i]);
    }
    values.fileBytes = Bytes(file.data(), file.size());
    return values;
}

bool SameCurves(const KorvelSpace::KorvelCalcCurves& a, const KorvelSpace::KorvelCalcCurves& b) {
    return std::memcmp(a.tms, b.tms, sizeof(a.tms)) == 0 && std::memcmp(a.csp, b.csp, sizeof(a.csp)) == 0 &&
           std::memcmp(a.csn, b.csn, sizeof(a.csn)) == 0;
}

mode_t ModeOf(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

enum class Content { Missing, Previous, New, Torn };

const char* Describe(Content content) {
    switch (content) {
        case Content::Missing:
            return "missing";
        case Content::Previous:
            return "previous";
        case Content::New:
            return "new";
        default:
            return "torn";
    }
}

// One stored file: how its previous content is laid down, how the library writes the new one, how
// the bytes on disk are classified, and whether a fresh engine reads back what is there.
struct StoredFile {
    std::string path;
    std::function<void()> writePrevious;  // lays down the previous file (or removes it)
    std::function<void()> store;          // the library's write of the new content
    std::function<Content(const std::vector<uint8_t>&)> classify;
    std::function<bool(Content)> readsBack;
};

struct KillPointCase {
    const char* name;
    bool curveFile;
    bool previousFile;
};

class KillPoints : public ::testing::TestWithParam<KillPointCase> {
protected:
    StoredFile FaceFile(bool previousFile) {
        KorvelFaceInfo faces = {};
        faces.faceNum = 2;
        for (uint32_t k = 0; k < KORVEL_MAX_FACES; ++k) {
            faces.faceRect[k] = KorvelFaceRect{500 + 10 * k, 501 + 10 * k, 502 + 10 * k, 503 + 10 * k};
        }
        EndFrameWithFaces(writer_, faces);
        StoredFile file;
        file.path = PersistedFiles::FacePath();
        file.writePrevious = [this, previousFile] {
            PersistedFiles::RemoveAll();
            if (previousFile) {
                previous_ = FaceRecord(static_cast<uint64_t>(time(nullptr)), 3, 100);
                PersistedFiles::Write(PersistedFiles::FacePath(), previous_.data(), previous_.size());
            }
            trialStart_ = static_cast<uint64_t>(time(nullptr));
        };
        file.store = [this] { writer_.StoreFaceRect(); };
        file.classify = [this, previousFile](const std::vector<uint8_t>& bytes) {
            if (!PersistedFiles::Exists(PersistedFiles::FacePath())) {
                return previousFile ? Content::Torn : Content::Missing;
            }
            if (previousFile && bytes == previous_) {
                return Content::Previous;
            }
            if (bytes.size() != kFaceFileBytes) {
                return Content::Torn;
            }
            const uint64_t saved = Word(bytes, 0) | (static_cast<uint64_t>(Word(bytes, 1)) << 32);
            const bool timely = saved >= trialStart_ && saved <= static_cast<uint64_t>(time(nullptr));
            if (timely && FaceRecord(saved, 2, 500) == bytes) {
                return Content::New;
            }
            return Content::Torn;
        };
        file.readsBack = [](Content content) {
            Korvel reader(nullptr, nullptr);
            reader.RecoverFaceRect();
            if (content == Content::Missing) {
                return !reader.Faces().HasStoredFaces();
            }
            const uint32_t base = content == Content::New ? 500 : 100;
            return reader.Faces().HasStoredFaces() &&
                   reader.Faces().GetStoredFaces().faceNum == (content == Content::New ? 2U : 3U) &&
                   reader.Faces().GetStoredFaces().faceRect[9].left == base + 90 &&
                   reader.Faces().GetStoredFaces().faceRect[0].height == base + 3;
        };
        return file;
    }

    StoredFile CurveFile(bool previousFile) {
        const CurveValues previous = MakeCurves(0.25F, 0.001F);
        const CurveValues next = MakeCurves(0.5F, 0.002F);
        writer_.Curves().Current() = next.curves;
        StoredFile file;
        file.path = PersistedFiles::CurvePath();
        file.writePrevious = [previous, previousFile] {
            PersistedFiles::RemoveAll();
            if (previousFile) {
                PersistedFiles::Write(PersistedFiles::CurvePath(), previous.fileBytes.data(),
                                      previous.fileBytes.size());
            }
        };
        file.store = [this] { (void)writer_.StroeCurves(); };
        file.classify = [previous, next, previousFile](const std::vector<uint8_t>& bytes) {
            if (!PersistedFiles::Exists(PersistedFiles::CurvePath())) {
                return previousFile ? Content::Torn : Content::Missing;
            }
            if (previousFile && bytes == previous.fileBytes) {
                return Content::Previous;
            }
            return bytes == next.fileBytes ? Content::New : Content::Torn;
        };
        file.readsBack = [previous, next](Content content) {
            Korvel reader(nullptr, nullptr);
            const KorvelResult result = reader.RecoverCurves();
            if (content == Content::Missing) {
                return result == 1;
            }
            return result == 0 && SameCurves(reader.Curves().Current(),
                                             content == Content::New ? next.curves : previous.curves);
        };
        return file;
    }

    PersistedFiles files_;
    Korvel writer_{nullptr, nullptr};
    std::vector<uint8_t> previous_;
    uint64_t trialStart_ = 0;
};

TEST_P(KillPoints, EveryKillLeavesTheOldOrTheNewFileAndTheNextWriteSweepsTemporaries) {
    const KillPointCase& c = GetParam();
    StoredFile file = c.curveFile ? CurveFile(c.previousFile) : FaceFile(c.previousFile);
    std::map<std::string, int> outcomes;
    std::string points;
    int temporariesLeft = 0;
    int temporariesSwept = 0;
    uint32_t killPoints = 0;
    for (uint32_t killAt = 0; killAt < kMaxKillPoints; ++killAt) {
        file.writePrevious();
        const KilledRun run = KorvelTest::RunKilledAtStep(file.store, killAt);
        if (!run.traced) {
            GTEST_SKIP() << "system calls cannot be traced here (no ptrace, as under qemu-user)";
        }
        ASSERT_TRUE(run.killed || run.finished) << "kill point " << killAt;
        SCOPED_TRACE("killed before step " + std::to_string(killAt) + " (" + run.lastStep + ")");
        const Content content = file.classify(PersistedFiles::Read(file.path));
        EXPECT_NE(content, Content::Torn);
        EXPECT_TRUE(file.readsBack(content)) << Describe(content);
        if (content != Content::Missing) {
            EXPECT_EQ(ModeOf(file.path), 0644U);
        }
        if (run.finished) {
            EXPECT_EQ(content, Content::New) << "a writer that ran to its end";
        }
        ++outcomes[Describe(content)];
        const bool leftTemporary = !PersistedFiles::Strays().empty();
        temporariesLeft += leftTemporary ? 1 : 0;
        // The next write, by a writer that lives on, replaces the file and sweeps the dead one's
        // temporary.
        file.store();
        EXPECT_EQ(file.classify(PersistedFiles::Read(file.path)), Content::New);
        const bool swept = PersistedFiles::Strays().empty();
        EXPECT_TRUE(swept) << "a temporary survived the next write";
        temporariesSwept += leftTemporary && swept ? 1 : 0;
        if (run.finished) {
            break;
        }
        ++killPoints;
        points += (points.empty() ? "" : " ") + run.lastStep;
        ASSERT_LT(killAt + 1, kMaxKillPoints) << "the store never finished";
    }
    std::cout << c.name << ": " << killPoints << " kill points";
    if (!points.empty()) {
        std::cout << " [" << points << "]";
    }
    std::cout << "; outcomes";
    for (const auto& outcome : outcomes) {
        std::cout << " " << outcome.first << " " << outcome.second;
    }
    std::cout << "; temporaries left by a kill " << temporariesLeft << ", removed by the next write "
              << temporariesSwept << "\n";
    // Each step of a store was a kill point (the rename by whichever call this C library uses).
    for (const char* step : {"openat", "fchmod", "write", "fsync", "close", "rename"}) {
        EXPECT_NE(points.find(step), std::string::npos) << step << " was never a kill point";
    }
}

INSTANTIATE_TEST_SUITE_P(StoredFiles, KillPoints,
                         ::testing::Values(KillPointCase{"face file over a previous one", false, true},
                                           KillPointCase{"face file, first write", false, false},
                                           KillPointCase{"curve file over a previous one", true, true},
                                           KillPointCase{"curve file, first write", true, false}),
                         [](const ::testing::TestParamInfo<KillPointCase>& param) {
                             return std::string(param.param.curveFile ? "Curve" : "Face") +
                                    (param.param.previousFile ? "OverPrevious" : "FirstWrite");
                         });

// A process id that no process has: a child that has exited and been reaped.
pid_t GonePid() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

TEST(StaleTemporaries, OnlyTheWrittenFilesTemporariesOfAGoneWriterAreRemoved) {
    PersistedFiles files;
    const std::string face = PersistedFiles::FacePath();
    const std::string gone = std::to_string(GonePid());
    struct Case {
        std::string path;
        bool removed;
    };
    const std::vector<Case> cases = {
        {face + "." + gone + ".a1B2c3", true},
        {face + "." + std::to_string(getpid()) + ".a1B2c3", false},     // a writer of this process
        {face + ".1.a1B2c3", false},                                    // a writer that runs
        {PersistedFiles::CurvePath() + "." + gone + ".a1B2c3", false},  // another file's
        {face + ".x" + gone + ".a1B2c3", false},                        // not a writer's name
        {face + "." + gone + ".a1B2c3d", false},
    };
    for (const Case& c : cases) {
        PersistedFiles::Write(c.path, "x", 1);
    }
    Korvel writer(nullptr, nullptr);
    KorvelFaceInfo oneFace = {};
    oneFace.faceNum = 1;
    EndFrameWithFaces(writer, oneFace);
    writer.StoreFaceRect();
    for (const Case& c : cases) {
        EXPECT_EQ(PersistedFiles::Exists(c.path), !c.removed) << c.path;
    }
    EXPECT_EQ(PersistedFiles::Read(face).size(), kFaceFileBytes);
}

// Handles of the normal and the professional camera with dumps on, made, run and destroyed in a
// loop by a child that is killed at a random moment; the stored files must stay whole throughout.
class RandomKills : public ::testing::Test {
protected:
    void SetUp() override {
        KorvelTest::WriteSweepConfigs(config_);
        ASSERT_TRUE(fake_.Loaded());
        KorvelTest::SetSweepOutput(fake_);
    }

    // One handle's life: frames with faces now and then, the professional one under manual
    // exposure in its second half (which stores the curve file), destroyed (which stores faces).
    static bool RunHandle(const KorvelTest::HandleKind& kind) {
        KorvelInitInfo init = {};
        init.cameraType = kind.cameraType;
        init.captureMode = kind.captureMode;
        init.dumpEnable = 1;
        KorvelHandle handle = nullptr;
        if (KorvelCreate(&handle, &init) != 0) {
            return false;
        }
        KorvelTest::NetRunFrame frame(128, 96);
        KorvelOutput output = {};
        bool ok = true;
        for (uint32_t i = 0; i < 8; ++i) {
            KorvelTest::PrepareSweepFrame(frame, kind, i);
            ok = KorvelProcess(handle, frame.Yuv(), frame.Input(), &output) == 0 && ok;
        }
        return KorvelDestroy(&handle) == 0 && ok;
    }

    static bool RunCycle() {
        return RunHandle(KorvelTest::kSweepHandleKinds[0]) && RunHandle(KorvelTest::kSweepHandleKinds[2]);
    }

    KorvelTest::NetRunConfig config_;
    KorvelTest::FakeNnxHandle fake_;
    KorvelTest::DumpFolder dumps_;
    PersistedFiles files_;
};

TEST_F(RandomKills, KillsDuringDumpsLeaveWholeFilesThatTheNextHandleReads) {
    // The bytes a whole cycle stores; the face file differs from run to run only in its time.
    ASSERT_TRUE(RunCycle());
    const std::vector<uint8_t> faceBytes = PersistedFiles::Read(PersistedFiles::FacePath());
    const std::vector<uint8_t> curveBytes = PersistedFiles::Read(PersistedFiles::CurvePath());
    ASSERT_EQ(faceBytes.size(), kFaceFileBytes);
    ASSERT_EQ(curveBytes.size(), kCurveFileBytes);
    auto sameFaces = [&faceBytes](const std::vector<uint8_t>& bytes) {
        return bytes.size() == kFaceFileBytes &&
               std::equal(bytes.begin() + 8, bytes.end(), faceBytes.begin() + 8);
    };

    constexpr int kTrials = 40;
    std::mt19937 random(20);  // fixed, so that a failure can be replayed
    std::uniform_int_distribution<int> delayMicros(0, 30000);
    int temporariesLeft = 0;
    int temporariesSwept = 0;
    int bothFilesPresent = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        PersistedFiles::RemoveAll();
        dumps_.Clear();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (std::chrono::steady_clock::now() < end) {
                (void)RunCycle();
            }
            _exit(0);
        }
        usleep(static_cast<useconds_t>(delayMicros(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before the kill";

        const std::vector<uint8_t> face = PersistedFiles::Read(PersistedFiles::FacePath());
        const std::vector<uint8_t> curves = PersistedFiles::Read(PersistedFiles::CurvePath());
        const bool hasFace = PersistedFiles::Exists(PersistedFiles::FacePath());
        const bool hasCurves = PersistedFiles::Exists(PersistedFiles::CurvePath());
        EXPECT_TRUE(!hasFace || sameFaces(face)) << "face file of " << face.size() << " bytes";
        EXPECT_TRUE(!hasCurves || curves == curveBytes) << "curve file of " << curves.size() << " bytes";
        bothFilesPresent += hasFace && hasCurves ? 1 : 0;
        if (hasCurves) {
            Korvel reader(nullptr, nullptr);
            EXPECT_EQ(reader.RecoverCurves(), 0U);
        }
        const bool leftTemporary = !PersistedFiles::Strays().empty();
        temporariesLeft += leftTemporary ? 1 : 0;
        // The next handles are made, read the files and write both again.
        EXPECT_TRUE(RunCycle());
        EXPECT_TRUE(sameFaces(PersistedFiles::Read(PersistedFiles::FacePath())));
        EXPECT_EQ(PersistedFiles::Read(PersistedFiles::CurvePath()), curveBytes);
        const bool swept = PersistedFiles::Strays().empty();
        EXPECT_TRUE(swept) << "a temporary survived the next write";
        temporariesSwept += leftTemporary && swept ? 1 : 0;
    }
    std::cout << "random kills during dumps: " << kTrials << " kills, both files present after "
              << bothFilesPresent << ", temporaries left by a kill " << temporariesLeft
              << ", removed by the next handles " << temporariesSwept << "\n";
    EXPECT_EQ(fake_.Misuses(), 0U);
}

}  // namespace
