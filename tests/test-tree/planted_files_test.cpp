// Files planted in the place of the library's own by someone who can write the device's folders:
// FIFOs, oversized configurations, links out of the data folder. Each is refused as that file's
// usual failure, at once; a call that blocks fails its test after a deadline instead of hanging.
// Also the face file's replacement in one step when a handle is destroyed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "DumpFolder.h"
#include "FakeNnxHandle.h"
#include "Korvel.h"
#include "LogCapture.h"
#include "NetRunConfig.h"
#include "NetRunFrame.h"
#include "NetRunHandle.h"
#include "PersistedFiles.h"
#include "TestPaths.h"

namespace {

using KorvelTest::FakeNnxHandle;
using KorvelTest::LogCapture;
using KorvelTest::NetRunConfig;
using KorvelTest::NetRunFrame;
using KorvelTest::NetRunHandle;
using KorvelTest::PersistedFiles;
using KorvelTest::ScopedRuntime;

constexpr int kDebug = 3;
constexpr int kError = 6;
constexpr uint32_t kNoDetectorResult = 0x7FFFFFFFU;
constexpr uint32_t kUnwritten = 0xDEADU;

// Runs work on a thread of its own and tells whether it finished within the deadline. If not, the
// write end of each FIFO is opened and closed again until it has, so that a reader stuck in open()
// goes on and sees an empty file.
bool FinishesInTime(const std::function<void()>& work, const std::vector<std::string>& fifos) {
    std::packaged_task<void()> task(work);
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    const bool inTime = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        for (const std::string& fifo : fifos) {
            int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                (void)close(fd);
            }
        }
    }
    thread.join();
    return inTime;
}

KorvelInitInfo InitInfo(uint32_t captureMode) {
    KorvelInitInfo init = {};
    init.captureMode = captureMode;
    init.rawWidth = 4000;
    init.rawHeight = 3000;
    return init;
}

std::string ConfigPath() { return NetRunConfig::Path(0); }
std::string ModelPath() {
    return std::string(KorvelTest::kTestDeviceRoot) + "/chip_prod/etc/camera/cnnmodel/korvel/" +
           NetRunConfig::ModelName();
}
std::string Outside(const std::string& name) { return std::string(KorvelTest::kTestDeviceRoot) + "/" + name; }

enum class Plant { kFifo, kLongLine, kHugeFile };

struct PlantedFile {
    const char* name;
    std::string path;
    Plant plant;
    uint32_t captureMode;  // 0: networks 0 and 1; 2: network 4, with a first frame of manual exposure
    KorvelResult created;
    KorvelResult processed;  // the manual frame's result in capture mode 2
    int level;
    std::string message;  // fragment of the log line that reports the file
};

void PrintTo(const PlantedFile& c, std::ostream* os) { *os << c.name; }

class PlantedFiles : public ::testing::TestWithParam<PlantedFile> {
protected:
    PersistedFiles files;
    NetRunConfig config;
};

TEST_P(PlantedFiles, AreRefusedWithoutBlocking) {
    const PlantedFile& c = GetParam();
    for (unsigned net = 0; net < 5; ++net) {
        config.Write(net, {});
    }
    std::unique_ptr<ScopedRuntime> runtime;
    if (c.path == FakeNnxHandle::InstalledPath()) {
        runtime.reset(new ScopedRuntime(ScopedRuntime::Kind::kFifo));
    } else {
        (void)std::remove(c.path.c_str());
        if (c.plant == Plant::kFifo) {
            ASSERT_EQ(mkfifo(c.path.c_str(), 0644), 0) << c.path;
        } else if (c.plant == Plant::kLongLine) {
            config.Write(0, {"modelFolder = " + std::string(5000, 'a')});
        } else {
            // Sparse: a 64 MiB line of NUL bytes that takes no room on the disk.
            config.WriteExactly(0, {});
            ASSERT_EQ(truncate(c.path.c_str(), off_t{64} << 20), 0);
        }
    }

    LogCapture log;
    NetRunFrame frame(64, 48);
    frame.ae.MShutter = 1;
    KorvelResult created = kUnwritten;
    KorvelResult processed = kUnwritten;
    KorvelResult destroyed = kUnwritten;
    const bool inTime = FinishesInTime(
        [&] {
            KorvelHandle handle = nullptr;
            const KorvelInitInfo init = InitInfo(c.captureMode);
            created = KorvelCreate(&handle, &init);
            if (created == 0) {
                if (c.captureMode == 2) {
                    KorvelOutput output = {};
                    processed = KorvelProcess(handle, frame.Yuv(), frame.Input(), &output);
                }
                destroyed = KorvelDestroy(&handle);
            }
        },
        {c.path});
    EXPECT_TRUE(inTime) << "blocked on " << c.path;
    EXPECT_EQ(created, c.created);
    if (c.created == 0) {
        EXPECT_EQ(destroyed, 0U);
        EXPECT_EQ(processed, c.captureMode == 2 ? c.processed : kUnwritten);
    }
    EXPECT_TRUE(log.Contains(c.level, c.message)) << c.message;
    (void)std::remove(c.path.c_str());
}

std::vector<PlantedFile> PlantedFileCases() {
    const std::string runtime = FakeNnxHandle::InstalledPath();
    return {
        {"ConfigurationFifo", ConfigPath(), Plant::kFifo, 0, 1, 0, kError,
         "Failed to ifstream @ " + ConfigPath()},
        {"ModelFifo", ModelPath(), Plant::kFifo, 0, 1, 0, kError,
         "modelFullPath '" + ModelPath() + "' is invalid!"},
        {"RuntimeFifo", runtime, Plant::kFifo, 0, 1, 0, kError,
         "GetHandle(), failed to load lib " + runtime + " : not a regular file"},
        {"FaceFileFifo", PersistedFiles::FacePath(), Plant::kFifo, 0, 0, 0, kDebug,
         "faceInfoFileName not exist"},
        {"CurveFileFifo", PersistedFiles::CurvePath(), Plant::kFifo, 2, 0, 1, kError,
         "ERROR: RecoverCurves(), line:"},
        {"ConfigurationLineOverBound", ConfigPath(), Plant::kLongLine, 0, 1, 0, kError,
         "GetNetConfig line longer than 4096 bytes @ " + ConfigPath()},
        {"ConfigurationOverBound", ConfigPath(), Plant::kHugeFile, 0, 1, 0, kError,
         "GetNetConfig file longer than 1048576 bytes @ " + ConfigPath()},
    };
}

INSTANTIATE_TEST_SUITE_P(Files, PlantedFiles, ::testing::ValuesIn(PlantedFileCases()),
                         [](const ::testing::TestParamInfo<PlantedFile>& param) { return param.param.name; });

// A face record written now with count faces, rectangle k at (k, 2k, 100, 100).
std::vector<uint32_t> FaceRecord(uint32_t count) {
    std::vector<uint32_t> record(43, 0);
    const uint64_t now = static_cast<uint64_t>(time(nullptr));
    record[0] = static_cast<uint32_t>(now & 0xFFFFFFFFU);
    record[1] = static_cast<uint32_t>(now >> 32);
    record[2] = count;
    for (uint32_t k = 0; k < 10; ++k) {
        record[3 + 4 * k] = k;
        record[4 + 4 * k] = 2 * k;
        record[5 + 4 * k] = 100;
        record[6 + 4 * k] = 100;
    }
    return record;
}

std::vector<uint8_t> Bytes(const std::vector<uint32_t>& words) {
    const auto* begin = reinterpret_cast<const uint8_t*>(words.data());
    return std::vector<uint8_t>(begin, begin + words.size() * sizeof(uint32_t));
}

class PlantedLinks : public ::testing::Test {
protected:
    void TearDown() override {
        (void)std::remove(Outside("outside_face_info.bin").c_str());
        (void)std::remove(Outside("outside_curves.bin").c_str());
    }
    PersistedFiles files;
    NetRunConfig config;
    FakeNnxHandle fake;
};

// A fresh record behind the link would make the first frames use its faces; the next store
// replaces the link and leaves its target alone.
TEST_F(PlantedLinks, FaceFileLinkIsNotFollowed) {
    ASSERT_TRUE(fake.Loaded());
    config.Write(0, {});
    config.Write(1, {});
    const std::string target = Outside("outside_face_info.bin");
    const std::vector<uint8_t> planted = Bytes(FaceRecord(3));
    PersistedFiles::Write(target, planted.data(), planted.size());
    ASSERT_EQ(symlink(target.c_str(), PersistedFiles::FacePath().c_str()), 0);

    KorvelHandle handle = nullptr;
    const KorvelInitInfo init = InitInfo(0);
    ASSERT_EQ(KorvelCreate(&handle, &init), 0U);
    NetRunFrame frame(64, 48);
    KorvelOutput output = {};
    frame.faces.faceNum = kNoDetectorResult;
    (void)KorvelProcess(handle, frame.Yuv(), frame.Input(), &output);
    EXPECT_EQ(frame.faces.faceNum, 0U) << "the faces behind the link were taken";

    frame.ae.frameNum = 5;
    frame.ClearFaces();
    frame.AddFace(8, 8, 40, 40);
    (void)KorvelProcess(handle, frame.Yuv(), frame.Input(), &output);
    ASSERT_EQ(KorvelDestroy(&handle), 0U);
    EXPECT_EQ(PersistedFiles::Read(target), planted);
    struct stat info;
    ASSERT_EQ(lstat(PersistedFiles::FacePath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(PersistedFiles::Read(PersistedFiles::FacePath())[8], 1U);
}

// Curves behind the link would be restored on the first manual frame; refused, the frame fails as
// it does without a file.
TEST_F(PlantedLinks, CurveFileLinkIsNotFollowed) {
    ASSERT_TRUE(fake.Loaded());
    config.Write(4, {});
    const std::string target = Outside("outside_curves.bin");
    const std::vector<float> curves(99, 2.0F);
    PersistedFiles::Write(target, curves.data(), curves.size() * sizeof(float));
    ASSERT_EQ(symlink(target.c_str(), PersistedFiles::CurvePath().c_str()), 0);

    NetRunHandle handle(0, 2);
    ASSERT_EQ(handle.created, 0U);
    NetRunFrame frame(64, 48);
    frame.ae.MShutter = 1;
    handle.output.ltmCurves.Tms[0] = kUnwritten;
    LogCapture log;
    EXPECT_EQ(handle.Process(frame), 1U);
    EXPECT_EQ(handle.output.ltmCurves.Tms[0], kUnwritten);
    EXPECT_TRUE(log.Contains(kError, "Failed to open curveFile"));
}

// The debug dumps' names are predictable: the local time to the second and the frame number. Links
// and FIFOs planted at the names of the next seconds' dumps are replaced by the dumps: no link is
// written through and no FIFO blocks the frame.
class PlantedDumps : public ::testing::Test {
protected:
    static constexpr uint32_t kFrameNum = 77;
    static constexpr int kSeconds = 3;  // the dump falls in one of the seconds from now on

    void SetUp() override {
        ASSERT_TRUE(fake.Loaded());
        config.Write(0, {}, "u8f16");
        config.Write(1, {}, "u8f16");
        fake.SetOutput(std::vector<float>(99, 0.5F));
        frame.ae.frameNum = kFrameNum;
        const time_t now = time(nullptr);
        for (int second = 0; second < kSeconds; ++second) {
            const time_t at = now + second;
            struct tm local = {};
            localtime_r(&at, &local);
            char stamp[32];
            ASSERT_GT(strftime(stamp, sizeof(stamp), "%Y%m%d_%H%M%S", &local), 0U);
            const std::string prefix =
                KorvelTest::DumpFolder::Path() + "/korVel_" + stamp + "_f" + std::to_string(kFrameNum);
            for (const char* suffix : {"_CTmcInfo.yaml", "_Ipu_TmcIn1_H340_W896_uint8_Tp0.idat",
                                       "_Ipu_TmcOut_H99_W1_float32_Tp0.odat"}) {
                names.push_back(prefix + suffix);
            }
        }
    }
    void TearDown() override {
        for (size_t i = 0; i < names.size(); ++i) {
            (void)std::remove(Outside("outside_dump_" + std::to_string(i)).c_str());
        }
    }
    // How many planted names now hold a regular file: the dumps that met a plant.
    size_t RegularFilesAtNames() const {
        size_t regular = 0;
        for (const std::string& name : names) {
            struct stat info;
            regular += (lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ? 1U : 0U;
        }
        return regular;
    }

    KorvelTest::DumpFolder folder;
    PersistedFiles files;
    NetRunConfig config;
    FakeNnxHandle fake;
    NetRunFrame frame;
    std::vector<std::string> names;
};

// Opened for writing, a FIFO waits for a reader. Should the frame block, the FIFOs are opened for
// reading and drained until it ends, so that the test fails instead of hanging.
TEST_F(PlantedDumps, FifosAtTheNextDumpNamesDoNotBlock) {
    for (const std::string& name : names) {
        ASSERT_EQ(mkfifo(name.c_str(), 0644), 0) << name;
    }
    NetRunHandle handle(0, 0, 1);
    ASSERT_EQ(handle.created, 0U);
    KorvelResult processed = kUnwritten;
    std::packaged_task<void()> task([&] { processed = handle.Process(frame); });
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    const bool inTime = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    std::vector<int> readers;
    if (!inTime) {
        for (const std::string& name : names) {
            readers.push_back(open(name.c_str(), O_RDONLY | O_NONBLOCK));
        }
    }
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        char sink[4096];
        for (int reader : readers) {
            while (reader >= 0 && read(reader, sink, sizeof(sink)) > 0) {
            }
        }
    }
    thread.join();
    for (int reader : readers) {
        if (reader >= 0) {
            (void)close(reader);
        }
    }
    EXPECT_TRUE(inTime) << "the frame blocked on a FIFO at a dump name";
    EXPECT_EQ(processed, 0U);
    EXPECT_EQ(RegularFilesAtNames(), 3U);
}

TEST_F(PlantedDumps, LinksAtTheNextDumpNamesAreNotWrittenThrough) {
    const std::string planted = "planted, not to be overwritten";
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string target = Outside("outside_dump_" + std::to_string(i));
        PersistedFiles::Write(target, planted.data(), planted.size());
        ASSERT_EQ(symlink(target.c_str(), names[i].c_str()), 0) << names[i];
    }
    NetRunHandle handle(0, 0, 1);
    ASSERT_EQ(handle.created, 0U);
    EXPECT_EQ(handle.Process(frame), 0U);
    for (size_t i = 0; i < names.size(); ++i) {
        const std::vector<uint8_t> bytes = PersistedFiles::Read(Outside("outside_dump_" + std::to_string(i)));
        EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == planted)
            << "written through " << names[i] << ": " << bytes.size() << " bytes";
    }
    EXPECT_EQ(RegularFilesAtNames(), 3U);
}

// Destroying a handle replaces the face file in one step: the old file is never written over, so a
// failed write leaves it whole and a reader that holds it open still sees it as it was.
class FaceFileReplacement : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fake.Loaded());
        config.Write(0, {});
        config.Write(1, {});
        handle.reset(new NetRunHandle());
        ASSERT_EQ(handle->created, 0U);
        PersistedFiles::Write(PersistedFiles::FacePath(), previous.data(), previous.size());
        // A real detector result of two faces becomes the handle's last face list.
        frame.ae.frameNum = 5;
        frame.AddFace(8, 8, 40, 40);
        frame.AddFace(16, 16, 20, 20);
        (void)handle->Process(frame);
    }

    PersistedFiles files;
    NetRunConfig config;
    FakeNnxHandle fake;
    std::unique_ptr<NetRunHandle> handle;
    NetRunFrame frame{64, 48};
    const std::vector<uint8_t> previous = Bytes(FaceRecord(4));
};

TEST_F(FaceFileReplacement, ReaderOfThePreviousFileKeepsItWhole) {
    const int reader = open(PersistedFiles::FacePath().c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(KorvelDestroy(&handle->handle), 0U);
    std::vector<uint8_t> seen(previous.size() + 1);
    const ssize_t got = pread(reader, seen.data(), seen.size(), 0);
    (void)close(reader);
    seen.resize(got > 0 ? static_cast<size_t>(got) : 0);
    EXPECT_EQ(seen, previous);
    const std::vector<uint8_t> stored = PersistedFiles::Read(PersistedFiles::FacePath());
    ASSERT_EQ(stored.size(), 172U);
    EXPECT_EQ(stored[8], 2U);
    EXPECT_TRUE(PersistedFiles::Strays().empty());
}

// A full disk, made by a file size limit the new record does not fit in.
TEST_F(FaceFileReplacement, FailedWriteLeavesThePreviousFileWhole) {
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 100;
    void (*savedSignal)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const KorvelResult destroyed = KorvelDestroy(&handle->handle);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    (void)signal(SIGXFSZ, savedSignal);
    EXPECT_EQ(destroyed, 0U);
    EXPECT_EQ(PersistedFiles::Read(PersistedFiles::FacePath()), previous);
    EXPECT_TRUE(PersistedFiles::Strays().empty());
}

}  // namespace
