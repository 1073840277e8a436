// File faults swept over every file the library reads or writes: the configurations, the model,
// the runtime library, the face file, the curve file and the dump folder, each missing, empty, a
// folder, a FIFO, a link to /dev/zero or /dev/full, a link out of the device tree, oversized (too
// many lines, a line or a file too long), truncated at every line or byte, and for what is
// written a data folder that cannot be written and a full disk. Each must give its result and its
// log line, nothing may hang, nothing stored may be torn and no temporary file may be left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DumpFolder.h"
#include "FakeNnxHandle.h"
#include "Korvel.h"
#include "LogCapture.h"
#include "NetRunConfig.h"
#include "NetRunFrame.h"
#include "PersistedFiles.h"
#include "SweepHandles.h"
#include "TestPaths.h"

namespace {

using KorvelTest::DumpFolder;
using KorvelTest::FakeNnxHandle;
using KorvelTest::HandleKind;
using KorvelTest::LogCapture;
using KorvelTest::LogLine;
using KorvelTest::NetRunConfig;
using KorvelTest::NetRunFrame;
using KorvelTest::PersistedFiles;

constexpr int kError = 6;
// Ten frames leave room for frames without a face result at 2, 5 and 8, and for five automatic
// frames before five manual ones when curves are stored.
constexpr uint32_t kFrames = 10;
// 43 words of 32 bits: two for the time, one for the face count and 40 for the faces at four words
// each.
constexpr size_t kFaceFileBytes = 172;
// 99 floats: 65 tms values and 34 others.
constexpr size_t kCurveFileBytes = 396;
const HandleKind kNormal = KorvelTest::kSweepHandleKinds[0];
const HandleKind kFront = KorvelTest::kSweepHandleKinds[1];
const HandleKind kProfessional = KorvelTest::kSweepHandleKinds[2];

std::string DataDir() { return std::string(KorvelTest::kTestDeviceRoot) + "/data/vendor/camera"; }
std::string ModelPath() {
    return std::string(KorvelTest::kTestDeviceRoot) + "/chip_prod/etc/camera/cnnmodel/korvel/" +
           NetRunConfig::ModelName();
}
std::string OutsidePath(const std::string& name) {
    return ::testing::TempDir() + "korvel_outside_" + std::to_string(getpid()) + "_" + name;
}

std::vector<uint8_t> ReadAll(const std::string& path) { return PersistedFiles::Read(path); }
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    PersistedFiles::Write(path, bytes.data(), bytes.size());
}
// rmdir fails on anything but an empty folder, and unlink then takes files, FIFOs and links. A
// link is removed itself and its target stays. A folder that still holds files survives both.
void RemoveAny(const std::string& path) {
    if (rmdir(path.c_str()) != 0) {
        (void)unlink(path.c_str());
    }
}
// lstat does not follow links, so a link to a sound file counts as not regular and is left out of
// the checks on stored content.
bool IsRegular(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A face record saved just now with two faces.
std::vector<uint8_t> RecentFaceRecord() {
    uint32_t record[kFaceFileBytes / 4] = {};
    const uint64_t now = static_cast<uint64_t>(time(nullptr));
    record[0] = static_cast<uint32_t>(now);
    record[1] = static_cast<uint32_t>(now >> 32);
    record[2] = 2;
    const uint32_t faces[] = {100, 100, 200, 200, 300, 300, 100, 100};
    std::memcpy(&record[3], faces, sizeof(faces));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(record);
    return std::vector<uint8_t>(bytes, bytes + sizeof(record));
}

std::vector<uint8_t> CurveRecord(float tms) {
    std::vector<float> values(kCurveFileBytes / 4, 1.25F);
    for (size_t i = 0; i < 65; ++i) {
        values[i] = tms;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(values.data());
    return std::vector<uint8_t>(bytes, bytes + kCurveFileBytes);
}

// Opens a FIFO's writing end once the library has blocked on it for too long, so that a hang
// becomes a test failure instead of a stuck test.
class FifoWatchdog {
public:
    // The five seconds start here, so build it just before the call that may block.
    explicit FifoWatchdog(std::string path) : path_(std::move(path)), thread_([this] { Watch(); }) {}
    ~FifoWatchdog() {
        // The flag must be set before join, as the thread loops until it sees it.
        done_ = true;
        thread_.join();
    }
    bool Fired() const { return fired_; }

private:
    void Watch() {
        // Polls in short sleeps instead of one long one, so the destructor waits about 10 ms and
        // not the full five seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done_ && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        while (!done_) {
            // A non-blocking open for writing fails as long as no one has the FIFO open for
            // reading, so success proves a reader is there. Closing the descriptor again gives a
            // blocked reader end of file and lets it go on.
            const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                fired_ = true;
                close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    std::string path_;
    std::atomic<bool> done_{false};
    std::atomic<bool> fired_{false};
    // Declared last because members are built in this order and the thread uses the path and both
    // flags as soon as it starts.
    std::thread thread_;
};

// A small memory file system, mounted outside the device tree and filled up, that stands in for
// a full disk; the data or dump folder becomes a link to it. Not available without the right to
// mount.
class FullDisk {
public:
    FullDisk() : mountPoint_(OutsidePath("full")) {
        (void)mkdir(mountPoint_.c_str(), 0755);
        // The folder has to exist before the mount. Mounting fails without the privilege, and
        // mounted_ then tells the test to skip.
        mounted_ = mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    // The folder can be removed only after the unmount, as a mount point is busy.
    ~FullDisk() {
        if (mounted_) {
            (void)umount(mountPoint_.c_str());
        }
        (void)rmdir(mountPoint_.c_str());
    }
    bool Mounted() const { return mounted_; }
    const std::string& Path() const { return mountPoint_; }
    // Flushing each block brings the lack of space to light at once; the failed stream then ends
    // the loop. 64k holds at most 16 blocks of 4096 bytes. Anything the disk must hold has to be
    // written before.
    void Fill() {
        std::ofstream filler(mountPoint_ + "/filler", std::ios::binary);
        const std::vector<char> block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
            filler.flush();
        }
    }

private:
    std::string mountPoint_;
    bool mounted_ = false;
};

enum class Target { CONFIG, MODEL, RUNTIME, FACE, CURVE, DUMPS };
// NO_DATA_FOLDER and FULL act on a folder, by moving it away or linking it to a full disk; the
// others change what stands at the target's own path.
enum class Fault {
    MISSING,
    EMPTY,
    FOLDER,
    FIFO,
    TO_DEV_ZERO,
    TO_DEV_FULL,
    OUTSIDE,
    OVERSIZED,
    HUGE_LINE,
    HUGE_FILE,
    NO_DATA_FOLDER,
    FULL
};

// One row of the sweep: what is spoilt, how, which kind of handle meets it, and the outcome.
// netIndex counts for CONFIG alone. With created 0 and a message, the creation works and at least
// one frame must fail.
struct FileFaultCase {
    const char* name;
    Target target;
    unsigned netIndex;  // configurations
    Fault fault;
    HandleKind kind;
    KorvelResult created;
    const char* message;         // ERROR line of the failing step, or null when every step works
    bool storeScenario = false;  // curve file: automatic frames, then manual ones store the curves
};

// gtest finds this by argument lookup and prints the case name in failure messages instead of the
// struct's bytes.
void PrintTo(const FileFaultCase& c, std::ostream* os) { *os << c.name; }

std::string TargetPath(const FileFaultCase& c) {
    switch (c.target) {
        case Target::CONFIG:
            return NetRunConfig::Path(c.netIndex);
        case Target::MODEL:
            return ModelPath();
        case Target::RUNTIME:
            return FakeNnxHandle::InstalledPath();
        case Target::FACE:
            return PersistedFiles::FacePath();
        case Target::CURVE:
            return PersistedFiles::CurvePath();
        case Target::DUMPS:
            return DumpFolder::Path();
    }
    return "";
}

// What the file holds when it is sound (and what a link out of the tree points at).
std::vector<uint8_t> SoundContent(const FileFaultCase& c, const std::string& path) {
    // Face and curve files are built here because SetUp has removed them. Configurations, the
    // model and the runtime are read from disk, so this must run before the test spoils the path.
    switch (c.target) {
        case Target::FACE:
            return RecentFaceRecord();
        case Target::CURVE:
            return CurveRecord(0.75F);
        case Target::DUMPS:
            return {};
        default:
            return ReadAll(path);
    }
}

class FileFaultSweep : public ::testing::TestWithParam<FileFaultCase> {
protected:
    void SetUp() override {
        PersistedFiles::RemoveAll();
        KorvelTest::WriteSweepConfigs(config);
    }
    void TearDown() override {
        PersistedFiles::RemoveAll();
        (void)std::remove(OutsidePath("target").c_str());
    }

    // Creation, the frames (faces now and then, none from the detector in between) and destroy.
    void Run(const FileFaultCase& c, KorvelResult& created, bool& framesWorked, std::vector<LogLine>& errors);

    NetRunConfig config;
    PersistedFiles files;
    DumpFolder dumps;
};

void FileFaultSweep::Run(const FileFaultCase& c, KorvelResult& created, bool& framesWorked,
                         std::vector<LogLine>& errors) {
    // Opened before the creation and read after the destroy, so lines of every step are included.
    LogCapture log(kError);
    KorvelInitInfo init = {};
    init.cameraType = c.kind.cameraType;
    init.captureMode = c.kind.captureMode;
    init.dumpEnable = c.target == Target::DUMPS ? 1 : 0;
    KorvelHandle handle = nullptr;
    created = KorvelCreate(&handle, &init);
    framesWorked = true;
    if (created == 0) {
        NetRunFrame frame(128, 96);
        KorvelOutput output = {};
        for (uint32_t i = 0; i < kFrames; ++i) {
            KorvelTest::PrepareSweepFrame(frame, c.kind, i);
            if (c.target == Target::FACE && i % 3 == 2) {
                frame.faces.faceNum = KORVEL_FACE_NUM_NO_RESULT;
            }
            if (c.target == Target::CURVE) {
                // Cases that read the curve file are manual in all frames. With storeScenario,
                // frames 0 to 4 are automatic with ratio 0 and frames 5 to 9 manual with 100, and
                // the change makes the handle store its curves.
                frame.ae.manualAERatio = !c.storeScenario || i >= 5 ? 100 : 0;
            }
            // The call stands left of && so that every frame runs even after one has failed.
            framesWorked = KorvelProcess(handle, frame.Yuv(), frame.Input(), &output) == 0 && framesWorked;
        }
        EXPECT_EQ(KorvelDestroy(&handle), 0U);
    } else {
        EXPECT_EQ(handle, nullptr);
    }
    errors = log.Lines();
}

// Notes the sound content, puts the fault in place, runs a handle against it, checks the result,
// the log line and what is left on disk, and then restores the tree. The sound content has to be
// taken first, as it is gone once the path is cleared.
TEST_P(FileFaultSweep, GivesItsResultAndLine) {
    const FileFaultCase& c = GetParam();
    const std::string path = TargetPath(c);
    const std::vector<uint8_t> sound = SoundContent(c, path);
    const std::string outside = OutsidePath("target");
    std::unique_ptr<FullDisk> disk;
    std::unique_ptr<KorvelTest::DataFolderAway> away;
    std::unique_ptr<KorvelTest::ScopedRuntime> runtime;
    const bool persisted = c.target == Target::FACE || c.target == Target::CURVE;
    std::vector<uint8_t> previous;
    if (c.storeScenario || c.fault == Fault::FULL || c.fault == Fault::NO_DATA_FOLDER) {
        // A file from an earlier handle, which a failed store must keep.
        previous = c.target == Target::CURVE ? CurveRecord(0.5F) : RecentFaceRecord();
    }

    if (c.target == Target::RUNTIME) {
        runtime.reset(new KorvelTest::ScopedRuntime(KorvelTest::ScopedRuntime::Kind::kMissing));
    } else if (!persisted && c.fault != Fault::FULL) {
        // mkdir, mkfifo and symlink fail when something already has the name. Face and curve files
        // were removed in SetUp, and a full disk replaces the whole folder instead.
        RemoveAny(path);
    }
    // On a full disk the earlier file is written later, once the folder points there. For the
    // /dev/full case a file would block the link.
    if (!previous.empty() && c.fault != Fault::FULL && c.fault != Fault::TO_DEV_FULL) {
        WriteAll(path, previous);
    }
    switch (c.fault) {
        case Fault::MISSING:
            RemoveAny(path);
            break;
        case Fault::EMPTY:
            WriteAll(path, {});
            break;
        case Fault::FOLDER:
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
            break;
        case Fault::FIFO:
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
            break;
        case Fault::TO_DEV_ZERO:
            ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
            break;
        case Fault::TO_DEV_FULL:
            ASSERT_EQ(symlink("/dev/full", path.c_str()), 0);
            break;
        case Fault::OUTSIDE:
            // The content behind the link is sound, so a refusal can only come from where it lies.
            WriteAll(outside, sound);
            ASSERT_EQ(symlink(outside.c_str(), path.c_str()), 0);
            break;
        case Fault::OVERSIZED: {
            // Configurations: more lines than any real one; persistence files: a megabyte more.
            std::vector<uint8_t> big = sound;
            if (c.target == Target::CONFIG) {
                for (int line = 0; line < 300; ++line) {
                    const std::string comment = "\n// padding";
                    big.insert(big.end(), comment.begin(), comment.end());
                }
            } else {
                big.resize(sound.size() + (size_t{1} << 20), 0);
            }
            WriteAll(path, big);
            break;
        }
        case Fault::HUGE_FILE: {
            // Short comment lines, far more bytes than any real configuration holds.
            std::vector<uint8_t> big;
            const std::string comment = "// padding\n";
            // At 11 bytes a line this takes 190651 lines before the sound text. That is also far
            // above the line limit that 300 extra lines exceed, yet the case expects the message
            // about the file's length.
            while (big.size() < (size_t{2} << 20)) {
                big.insert(big.end(), comment.begin(), comment.end());
            }
            big.insert(big.end(), sound.begin(), sound.end());
            WriteAll(path, big);
            break;
        }
        case Fault::HUGE_LINE: {
            // 65536 bytes in one comment line, 16 times the 4096 named in the expected message;
            // the sound lines follow.
            std::vector<uint8_t> big(size_t{64} << 10, 'x');
            big[0] = '/';
            big[1] = '/';
            big.push_back('\n');
            big.insert(big.end(), sound.begin(), sound.end());
            WriteAll(path, big);
            break;
        }
        case Fault::NO_DATA_FOLDER:
            // An earlier file written above moves away with the folder, so it can be checked once
            // the folder is back.
            away.reset(new KorvelTest::DataFolderAway());
            ASSERT_TRUE(away->Moved());
            break;
        case Fault::FULL: {
            disk.reset(new FullDisk());
            // Skipping here needs no repair, because nothing has been moved yet for this fault;
            // the disk object removes its own folder.
            if (!disk->Mounted()) {
                GTEST_SKIP() << "no right to mount a small file system here";
            }
            const std::string folder = c.target == Target::DUMPS ? DumpFolder::Path() : DataDir();
            const std::string aside = folder + ".aside";
            // The real folder steps aside and a link to the small disk takes its name, so the
            // library's unchanged paths lead there.
            ASSERT_EQ(std::rename(folder.c_str(), aside.c_str()), 0);
            ASSERT_EQ(symlink(disk->Path().c_str(), folder.c_str()), 0);
            if (c.target != Target::DUMPS) {
                // The img folder and the earlier file go in before Fill, since nothing would fit
                // afterwards.
                ASSERT_EQ(mkdir((disk->Path() + "/img").c_str(), 0755), 0);
            }
            if (!previous.empty()) {
                WriteAll(path, previous);
            }
            disk->Fill();
            break;
        }
    }
    // What the library finds; anything it writes instead must be whole.
    const std::vector<uint8_t> placed = IsRegular(path) ? ReadAll(path) : std::vector<uint8_t>();
    std::unique_ptr<FifoWatchdog> watchdog;
    if (c.fault == Fault::FIFO) {
        watchdog.reset(new FifoWatchdog(path));
    }

    KorvelResult created = 1;
    bool framesWorked = false;
    std::vector<LogLine> errors;
    {
        // The fake lives in this inner block so that its counts are read after the handle is
        // destroyed and it is gone before the files are restored. The runtime cases have no fake,
        // as the load itself must fail.
        std::unique_ptr<FakeNnxHandle> fake;
        if (c.target != Target::RUNTIME) {
            fake.reset(new FakeNnxHandle());
            ASSERT_TRUE(fake->Loaded());
            KorvelTest::SetSweepOutput(*fake);
        }
        Run(c, created, framesWorked, errors);
        if (fake != nullptr) {
            EXPECT_EQ(fake->LiveObjects(), 0U);
            EXPECT_EQ(fake->Misuses(), 0U);
        }
    }
    if (watchdog != nullptr) {
        EXPECT_FALSE(watchdog->Fired()) << "the library blocked on the FIFO";
        watchdog.reset();
    }

    std::string errorText;
    for (const LogLine& line : errors) {
        errorText += "\n  " + line.text();
    }
    EXPECT_EQ(created, c.created) << "ERROR lines:" << errorText;
    // A null message means every frame must work. Otherwise the text must appear in some ERROR
    // line, and if the creation succeeded at least one frame must have failed too.
    if (c.message == nullptr) {
        EXPECT_TRUE(framesWorked) << "a frame failed";
    } else {
        if (c.created == 0) {
            EXPECT_FALSE(framesWorked) << "every frame worked";
        }
        bool found = false;
        for (const LogLine& line : errors) {
            found = found || line.text().find(c.message) != std::string::npos;
        }
        EXPECT_TRUE(found) << "no ERROR line with \"" << c.message << "\"";
    }
    // The data folder has to be back before the checks below can see its files.
    away.reset();
    for (const std::string& name : PersistedFiles::Strays()) {
        // rfind from position 0 finds korvel_ only at the very start of the name, so this singles
        // out temporary files by prefix.
        EXPECT_NE(name.rfind("korvel_", 0), 0U) << "a temporary file was left in the data folder: " << name;
    }
    if (persisted && IsRegular(path)) {
        const std::vector<uint8_t> now = ReadAll(path);
        const size_t full = c.target == Target::FACE ? kFaceFileBytes : kCurveFileBytes;
        // A stored file may have the length of a complete record or be exactly what the case
        // placed, such as an oversized one that was left alone. Anything else means a store
        // stopped halfway.
        EXPECT_TRUE(now.size() == full || now == placed)
            << "the stored file is torn (" << now.size() << " bytes)";
        // For these two faults a store could not succeed, so not even a complete new record is
        // accepted.
        if (!previous.empty() && (c.fault == Fault::FULL || c.fault == Fault::NO_DATA_FOLDER)) {
            EXPECT_EQ(now, previous) << "a failed store did not keep the previous file";
        }
    }
    if (c.fault == Fault::OUTSIDE) {
        EXPECT_EQ(ReadAll(outside), sound) << "the file out of the tree was written through the link";
    }

    // Put everything back.
    if (c.fault == Fault::FULL) {
        // unlink takes just the link; the folder set aside then gets its name back.
        const std::string folder = c.target == Target::DUMPS ? DumpFolder::Path() : DataDir();
        (void)unlink(folder.c_str());
        (void)std::rename((folder + ".aside").c_str(), folder.c_str());
    }
    // Unmounted after the link to it is gone and the files on it have been read.
    disk.reset();
    if (c.target == Target::DUMPS) {
        RemoveAny(path);
        (void)mkdir(path.c_str(), 0755);
    } else if (c.target != Target::RUNTIME) {
        // Configurations removed here are written anew by the next SetUp. The runtime's path is
        // left to ScopedRuntime.
        RemoveAny(path);
    }
    runtime.reset();
}

const char* const kNoRealpath = "to gen realpath";
const char* const kConfigOpen = "Failed to ifstream @";
const char* const kConfigLink = "is not the same as configTxt";
const char* const kCurveOpen = "Failed to open curveFile";
const char* const kDumpOpen = "Failed to ofstream @";

// Each row gives name, target, network, fault, handle kind, result of the creation and expected
// message. The oversized curve file is reported as 400 bytes read although it is over a megabyte,
// so the reader stops soon after the 396 it needs.
const FileFaultCase kCases[] = {
    // Configurations of the networks each handle makes, and network 2's, which no table enables.
    {"Config0Missing", Target::CONFIG, 0, Fault::MISSING, kNormal, 1, kNoRealpath},
    {"Config0Empty", Target::CONFIG, 0, Fault::EMPTY, kNormal, 1, "ParseCfgStr error"},
    {"Config0Folder", Target::CONFIG, 0, Fault::FOLDER, kNormal, 1, kConfigOpen},
    {"Config0Fifo", Target::CONFIG, 0, Fault::FIFO, kNormal, 1, kConfigOpen},
    {"Config0ToDevZero", Target::CONFIG, 0, Fault::TO_DEV_ZERO, kNormal, 1, kConfigLink},
    {"Config0OutOfTree", Target::CONFIG, 0, Fault::OUTSIDE, kNormal, 1, kConfigLink},
    {"Config0Oversized", Target::CONFIG, 0, Fault::OVERSIZED, kNormal, 1, "GetNetConfig reached line limit"},
    {"Config0HugeLine", Target::CONFIG, 0, Fault::HUGE_LINE, kNormal, 1,
     "GetNetConfig line longer than 4096 bytes"},
    {"Config4HugeFile", Target::CONFIG, 4, Fault::HUGE_FILE, kProfessional, 1,
     "GetNetConfig file longer than"},
    {"Config1Missing", Target::CONFIG, 1, Fault::MISSING, kNormal, 1, kNoRealpath},
    {"Config1Fifo", Target::CONFIG, 1, Fault::FIFO, kNormal, 1, kConfigOpen},
    {"Config1OutOfTree", Target::CONFIG, 1, Fault::OUTSIDE, kNormal, 1, kConfigLink},
    {"Config2MissingIsNeverRead", Target::CONFIG, 2, Fault::MISSING, kNormal, 0, nullptr},
    {"Config2FifoIsNeverRead", Target::CONFIG, 2, Fault::FIFO, kNormal, 0, nullptr},
    {"Config3Missing", Target::CONFIG, 3, Fault::MISSING, kFront, 1, kNoRealpath},
    {"Config3Folder", Target::CONFIG, 3, Fault::FOLDER, kFront, 1, kConfigOpen},
    {"Config3Fifo", Target::CONFIG, 3, Fault::FIFO, kFront, 1, kConfigOpen},
    {"Config3ToDevZero", Target::CONFIG, 3, Fault::TO_DEV_ZERO, kFront, 1, kConfigLink},
    {"Config4Missing", Target::CONFIG, 4, Fault::MISSING, kProfessional, 1, kNoRealpath},
    {"Config4Empty", Target::CONFIG, 4, Fault::EMPTY, kProfessional, 1, "ParseCfgStr error"},
    {"Config4Fifo", Target::CONFIG, 4, Fault::FIFO, kProfessional, 1, kConfigOpen},
    {"Config4OutOfTree", Target::CONFIG, 4, Fault::OUTSIDE, kProfessional, 1, kConfigLink},
    // The model: a regular file inside the model folder; what it holds is the runtime's.
    {"ModelMissing", Target::MODEL, 0, Fault::MISSING, kNormal, 1, kNoRealpath},
    {"ModelToDevZero", Target::MODEL, 0, Fault::TO_DEV_ZERO, kNormal, 1, "Its realpath is '/dev/zero'"},
    {"ModelOutOfTree", Target::MODEL, 0, Fault::OUTSIDE, kFront, 1, "Its realpath is"},
    {"ModelFolder", Target::MODEL, 0, Fault::FOLDER, kProfessional, 1, "is invalid!"},
    {"ModelFifo", Target::MODEL, 0, Fault::FIFO, kNormal, 1, "is invalid!"},
    {"ModelEmptyIsTheRuntimes", Target::MODEL, 0, Fault::EMPTY, kNormal, 0, nullptr},
    // The runtime library.
    {"RuntimeFifo", Target::RUNTIME, 0, Fault::FIFO, kNormal, 1, "failed to load lib"},
    {"RuntimeToDevZero", Target::RUNTIME, 0, Fault::TO_DEV_ZERO, kNormal, 1, "is not the same as mLibName"},
    {"RuntimeOutOfTree", Target::RUNTIME, 0, Fault::OUTSIDE, kFront, 1, "is not the same as mLibName"},
    // The face file: anything unusable means no stored faces; a store that cannot be made keeps
    // the previous file and says so only at debug level.
    {"FaceMissing", Target::FACE, 0, Fault::MISSING, kNormal, 0, nullptr},
    {"FaceEmpty", Target::FACE, 0, Fault::EMPTY, kNormal, 0, nullptr},
    {"FaceFolder", Target::FACE, 0, Fault::FOLDER, kNormal, 0, nullptr},
    {"FaceFifo", Target::FACE, 0, Fault::FIFO, kFront, 0, nullptr},
    {"FaceToDevZero", Target::FACE, 0, Fault::TO_DEV_ZERO, kNormal, 0, nullptr},
    {"FaceToDevFull", Target::FACE, 0, Fault::TO_DEV_FULL, kNormal, 0, nullptr},
    {"FaceOutOfTree", Target::FACE, 0, Fault::OUTSIDE, kNormal, 0, nullptr},
    {"FaceOversized", Target::FACE, 0, Fault::OVERSIZED, kNormal, 0, nullptr},
    {"FaceNoDataFolder", Target::FACE, 0, Fault::NO_DATA_FOLDER, kNormal, 0, nullptr},
    {"FaceFullDisk", Target::FACE, 0, Fault::FULL, kFront, 0, nullptr},
    // The curve file, read by a professional handle that starts in manual exposure and stored by
    // one that turns manual after automatic frames.
    {"CurveMissing", Target::CURVE, 0, Fault::MISSING, kProfessional, 0, kCurveOpen},
    {"CurveEmpty", Target::CURVE, 0, Fault::EMPTY, kProfessional, 0,
     "curveFile is not 396 bytes long (read 0)"},
    {"CurveFolder", Target::CURVE, 0, Fault::FOLDER, kProfessional, 0, kCurveOpen},
    {"CurveFifo", Target::CURVE, 0, Fault::FIFO, kProfessional, 0, kCurveOpen},
    {"CurveToDevZero", Target::CURVE, 0, Fault::TO_DEV_ZERO, kProfessional, 0, kCurveOpen},
    {"CurveOutOfTree", Target::CURVE, 0, Fault::OUTSIDE, kProfessional, 0, kCurveOpen},
    {"CurveOversized", Target::CURVE, 0, Fault::OVERSIZED, kProfessional, 0,
     "curveFile is not 396 bytes long (read 400)"},
    {"CurveStoreToDevFull", Target::CURVE, 0, Fault::TO_DEV_FULL, kProfessional, 0, nullptr, true},
    {"CurveStoreNoDataFolder", Target::CURVE, 0, Fault::NO_DATA_FOLDER, kProfessional, 0, kCurveOpen, true},
    {"CurveStoreFullDisk", Target::CURVE, 0, Fault::FULL, kProfessional, 0, "Failed to write curveFile",
     true},
    // The dump folder of a handle that writes debug dumps.
    {"DumpsMissing", Target::DUMPS, 0, Fault::MISSING, kNormal, 0, kDumpOpen},
    {"DumpsAFile", Target::DUMPS, 0, Fault::EMPTY, kFront, 0, kDumpOpen},
    {"DumpsFifo", Target::DUMPS, 0, Fault::FIFO, kNormal, 0, kDumpOpen},
    {"DumpsToDevZero", Target::DUMPS, 0, Fault::TO_DEV_ZERO, kProfessional, 0, kDumpOpen},
    {"DumpsFullDisk", Target::DUMPS, 0, Fault::FULL, kNormal, 0, "Failed to write"},
};

// The name of a row becomes part of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, FileFaultSweep, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FileFaultCase>& param) {
                             return param.param.name;
                         });

// Creation, frames and destroy of one handle with the checks every truncated file must pass: a
// refused creation says why, a created handle runs and is destroyed, nothing is left behind.
struct TruncatedRun {
    KorvelResult created = 1;
    std::vector<KorvelResult> frames;
    std::vector<LogLine> errors;
};

TruncatedRun RunTruncated(const HandleKind& kind, bool manualFromStart, const std::string& label) {
    TruncatedRun run;
    FakeNnxHandle fake;
    EXPECT_TRUE(fake.Loaded());
    KorvelTest::SetSweepOutput(fake);
    LogCapture log(kError);
    KorvelInitInfo init = {};
    init.cameraType = kind.cameraType;
    init.captureMode = kind.captureMode;
    KorvelHandle handle = nullptr;
    run.created = KorvelCreate(&handle, &init);
    if (run.created == 0) {
        NetRunFrame frame(64, 48);
        KorvelOutput output = {};
        for (uint32_t i = 0; i < 4; ++i) {
            KorvelTest::PrepareSweepFrame(frame, kind, i);
            frame.faces.faceNum = i % 2 == 0 ? KORVEL_FACE_NUM_NO_RESULT : frame.faces.faceNum;
            frame.ae.manualAERatio = manualFromStart ? 100 : 0;
            run.frames.push_back(KorvelProcess(handle, frame.Yuv(), frame.Input(), &output));
        }
        EXPECT_EQ(KorvelDestroy(&handle), 0U) << label;
    } else {
        EXPECT_FALSE(log.Lines().empty()) << label << ": creation failed without an ERROR line";
    }
    EXPECT_EQ(fake.LiveObjects(), 0U) << label;
    EXPECT_EQ(fake.Misuses(), 0U) << label;
    for (const std::string& name : PersistedFiles::Strays()) {
        EXPECT_NE(name.rfind("korvel_", 0), 0U) << label << ": a temporary file was left: " << name;
    }
    run.errors = log.Lines();
    return run;
}

// Splits at line breaks and keeps an empty last entry when the text ends with one: a, break, b,
// break gives a, b and an empty string. Joining the parts with line breaks thus restores the text
// byte for byte.
std::vector<std::string> LinesOf(const std::vector<uint8_t>& text) {
    std::vector<std::string> lines(1);
    for (uint8_t c : text) {
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += static_cast<char>(c);
        }
    }
    return lines;
}

// A cut configuration may be refused or accepted, so the checks inside RunTruncated are all that
// is asked. A file of n lines gives 2n + 1 cases: 0 to n whole lines, and each line cut in half
// after the lines before it.
TEST(FileTruncation, ConfigurationsAtEveryLineAndInsideIt) {
    PersistedFiles files;
    NetRunConfig config;
    KorvelTest::WriteSweepConfigs(config);
    const struct {
        unsigned net;
        HandleKind kind;
    } reads[] = {{0, kNormal}, {1, kNormal}, {3, kFront}, {4, kProfessional}};
    size_t cases = 0;
    for (const auto& read : reads) {
        const std::string path = NetRunConfig::Path(read.net);
        const std::vector<uint8_t> whole = ReadAll(path);
        const std::vector<std::string> lines = LinesOf(whole);
        for (size_t count = 0; count <= lines.size(); ++count) {
            for (bool halfLine : {false, true}) {
                if (halfLine && count == lines.size()) {
                    continue;
                }
                std::string text;
                for (size_t i = 0; i < count; ++i) {
                    // The break goes before a line, not after it, so a cut after whole lines has
                    // no trailing break and the full count gives the original text.
                    text += (i == 0 ? "" : "\n") + lines[i];
                }
                if (halfLine) {
                    text += (count == 0 ? "" : "\n") + lines[count].substr(0, lines[count].size() / 2);
                }
                // The temporary stream is destroyed at the end of the statement, which flushes and
                // closes the file before the handle reads it.
                std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
                const std::string label = "network " + std::to_string(read.net) + ", " +
                                          std::to_string(count) + (halfLine ? " lines and a half" : " lines");
                (void)RunTruncated(read.kind, false, label);
                ++cases;
            }
        }
        // Sound again before the next network, as networks 0 and 1 are read by one kind of handle
        // and a leftover cut would spoil the next cases.
        WriteAll(path, whole);
    }
    std::printf("configurations truncated: %zu cases\n", cases);
}

// An unusable face file just means no stored faces, so every length must let the handle start and
// all frames work. Lengths 0 to 172 make 173 cases, the last being the whole record.
TEST(FileTruncation, FaceFileAtEveryByte) {
    PersistedFiles files;
    NetRunConfig config;
    KorvelTest::WriteSweepConfigs(config);
    const std::vector<uint8_t> record = RecentFaceRecord();
    for (size_t size = 0; size <= record.size(); ++size) {
        const std::vector<uint8_t> cut(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(size));
        WriteAll(PersistedFiles::FacePath(), cut);
        const std::string label = "face file of " + std::to_string(size) + " bytes";
        const TruncatedRun run = RunTruncated(kNormal, false, label);
        EXPECT_EQ(run.created, 0U) << label;
        for (KorvelResult result : run.frames) {
            EXPECT_EQ(result, 0U) << label;
        }
        // The destroy may have stored new faces, so the file is either untouched or a complete
        // record.
        const std::vector<uint8_t> now = ReadAll(PersistedFiles::FacePath());
        EXPECT_TRUE(now == cut || now.size() == kFaceFileBytes) << label << ": torn after destroy";
    }
    std::printf("face file truncated: %zu cases\n", record.size() + 1);
}

// Here a short file must fail the first frame, because a handle that is manual from the start
// takes its curves from the file. The loop ends at 395 bytes, as 396 is the full length.
TEST(FileTruncation, CurveFileAtEveryByte) {
    PersistedFiles files;
    NetRunConfig config;
    KorvelTest::WriteSweepConfigs(config);
    const std::vector<uint8_t> record = CurveRecord(0.75F);
    for (size_t size = 0; size < record.size(); ++size) {
        const std::vector<uint8_t> cut(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(size));
        WriteAll(PersistedFiles::CurvePath(), cut);
        const std::string label = "curve file of " + std::to_string(size) + " bytes";
        const TruncatedRun run = RunTruncated(kProfessional, true, label);
        ASSERT_EQ(run.created, 0U) << label;
        ASSERT_FALSE(run.frames.empty());
        EXPECT_EQ(run.frames[0], 1U) << label << ": a torn curve file was taken";
        const std::string expected = "curveFile is not 396 bytes long (read " + std::to_string(size) + ")";
        bool found = false;
        for (const LogLine& line : run.errors) {
            found = found || line.text().find(expected) != std::string::npos;
        }
        EXPECT_TRUE(found) << label;
        // The refused file must not be replaced, even after four manual frames and the destroy.
        EXPECT_EQ(ReadAll(PersistedFiles::CurvePath()), cut) << label << ": the file was changed";
    }
    std::printf("curve file truncated: %zu cases\n", record.size());
}

}  // namespace
