// Bad input gives one clear error line, a non-zero exit and no outputs; refused frames are counted
// and the run goes on; a configuration the library rejects is reported with its own error line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ConfigOverride.h"
#include "MetaKeys.h"
#include "Packer10Bit.h"
#include "ScenarioSource.h"
#include "ScratchDir.h"
#include "SimRun.h"

namespace KorvelSimTest {
namespace {

namespace fs = std::filesystem;

// Gives the simulator bad or unusual input through RunSim and checks its exit code, its messages
// and what it leaves on disk. SetUp writes a raw clip of 12 frames and keeps the JSON metadata
// line of each, which the tests alter or shorten and pass back with --meta. ExpectOneErrorLine
// holds what is common to the failing runs. Tests that let the run replace an installed
// configuration also check that the old one is back afterwards. The interrupt test starts the
// program itself, because it needs the process id to send a signal.
constexpr uint32_t kWidth = 320;
constexpr uint32_t kHeight = 180;
constexpr uint32_t kFrames = 12;
// Must agree with kWidth and kHeight. The raw clip is bare frames without a header, so a different
// size would move the frame boundaries.
const std::string kSize = "320x180";

class SimErrors : public ::testing::Test {
protected:
    void SetUp() override {
        // A small clip of the scenario's first frames with its metadata.
        KorvelSim::ScenarioSource scenario(kWidth, kHeight, kFrames);
        std::vector<uint8_t> packed(KorvelSim::PackedFrameBytes(kWidth, kHeight));
        // Local to SetUp, so the clip is flushed and closed before a test body reads or shortens
        // it.
        std::ofstream raw(mRaw, std::ios::binary);
        for (uint32_t index = 0; index < kFrames; ++index) {
            KorvelSim::FrameMeta meta =
                KorvelSim::DefaultFrameMeta(KorvelSim::MetaDefaults{}, index, kWidth, kHeight);
            std::string error;
            ASSERT_TRUE(scenario.ReadFrame(index, packed.data(), meta, error));
            raw.write(reinterpret_cast<const char*>(packed.data()),
                      static_cast<std::streamsize>(packed.size()));
            // Serialized after ReadFrame, which is handed `meta` too, so that what the scenario
            // sets there is part of the line.
            mMetaLines.push_back(KorvelSim::MetaToJson(meta).dump());
        }
    }
    void TearDown() override { fs::remove_all(mDir); }

    fs::path WriteFile(const std::string& name, const std::string& text) {
        std::ofstream(mDir / name, std::ios::binary) << text;
        return mDir / name;
    }
    // Expects a failed run: the exit code, exactly one error line of the program naming `expected`
    // (configuration warnings may come before it), no outputs and no output folder.
    void ExpectOneErrorLine(const SimResult& result, int exitCode, const std::string& expected) {
        EXPECT_EQ(result.exitCode, exitCode) << result.err;
        std::vector<std::string> lines;
        for (const std::string& line : SimLines(result.err)) {
            // Only lines with the warning prefix are dropped. Anything else on standard error,
            // such as a stray library message, still counts and breaks the limit of one line
            // below.
            if (line.rfind("korvel-sim: warning: ", 0) != 0) {
                lines.push_back(line);
            }
        }
        // Has to be an ASSERT, because lines[0] is read next and would not exist in an empty list.
        ASSERT_EQ(lines.size(), 1u) << result.err;
        EXPECT_EQ(lines[0].rfind("korvel-sim: error: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(expected), std::string::npos) << lines[0];
        EXPECT_TRUE(result.out.empty()) << result.out;
        // Means something only if the run was given mOut as its --out.
        EXPECT_FALSE(fs::exists(mOut)) << "a run that failed before its first frame made " << mOut;
    }
    std::vector<std::string> RawArgs(const fs::path& raw) const {
        return {"--input", raw.string(), "--size", kSize, "--out", mOut.string()};
    }

    // Declared before mRaw and mOut, whose initializers use it; members are initialized in the
    // order of their declaration.
    fs::path mDir = ScratchDir("errors");
    fs::path mRaw = mDir / "clip.raw";
    fs::path mOut = mDir / "out";
    std::vector<std::string> mMetaLines;
};

TEST_F(SimErrors, UnknownOptionListsTheValidOnes) {
    // Exit code 2 for a wrong command line, where the bad files and paths in the tests below give
    // 1.
    ExpectOneErrorLine(RunSim({"--colour", "red", "--out", mOut.string()}, mDir), 2,
                       "unknown option '--colour'; valid options: --input FILE|DIR, --size WxH, --meta FILE");
}

TEST_F(SimErrors, ShortFileSaysWhichFrameIsShort) {
    const size_t frame = KorvelSim::PackedFrameBytes(kWidth, kHeight);
    // Leaves frames 0 and 1 whole and 1000 bytes of the third, which is frame 2 because frames
    // count from 0.
    fs::resize_file(mRaw, 2 * frame + 1000);
    ExpectOneErrorLine(RunSim(RawArgs(mRaw), mDir), 1,
                       "frame 2 is short: it holds 1000 of " + std::to_string(frame) + " bytes");
}

TEST_F(SimErrors, BadMetadataLineGivesLineNumberAndKey) {
    std::string text;
    for (uint32_t i = 0; i < kFrames; ++i) {
        text += (i == 4 ? std::string("{\"expo\": 1000, \"gain\": -3}") : mMetaLines[i]) + "\n";
    }
    std::vector<std::string> args = RawArgs(mRaw);
    const fs::path meta = WriteFile("bad.jsonl", text);
    args.insert(args.end(), {"--meta", meta.string()});
    ExpectOneErrorLine(RunSim(args, mDir), 1, meta.string() + " line 5: key \"gain\"");
}

TEST_F(SimErrors, MetadataWithFewerLinesThanFramesIsRefused) {
    std::vector<std::string> args = RawArgs(mRaw);
    // A single line for the 12 frames of the clip. The count is compared before any frame runs, as
    // no output folder may appear.
    args.insert(args.end(), {"--meta", WriteFile("short.jsonl", mMetaLines[0] + "\n").string()});
    ExpectOneErrorLine(RunSim(args, mDir), 1, "has 1 lines for 12 frames");
}

TEST_F(SimErrors, RejectedConfigurationShowsTheLibrarysLineAndIsRestored) {
    KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE();
    const fs::path installed = fs::path(KorvelSim::DeviceConfigDir()) / KorvelSim::NetworkConfigName(0);
    const std::string original = ReadText(installed);
    // An empty text would let the comparison after the run pass without proving anything.
    ASSERT_FALSE(original.empty()) << installed;
    const fs::path bad = WriteFile("bad.txt", "bogusKey = 1\n");
    std::vector<std::string> args = RawArgs(mRaw);
    // The value is the network number, an equals sign and the file that takes the place of the
    // installed one.
    args.insert(args.end(), {"--config", "0=" + bad.string()});
    const SimResult result = RunSim(args, mDir);
    ExpectOneErrorLine(result, 1, "ParseCfgStr error: <bogusKey = 1>!");
    // Warned before the run, with line numbers.
    EXPECT_NE(result.err.find("bad.txt:1: the library refuses this line"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("bad.txt:2: the file ends with a line feed"), std::string::npos) << result.err;
    EXPECT_EQ(ReadText(installed), original);
    // Restoring has two halves: the installed file has its old bytes, and the saved copy is gone.
    EXPECT_FALSE(fs::exists(KorvelSim::SavedConfigPath(installed.string())));
}

TEST_F(SimErrors, AcceptedConfigurationRunsAndIsRestoredAfter) {
    KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE();
    const fs::path installed = fs::path(KorvelSim::DeviceConfigDir()) / KorvelSim::NetworkConfigName(0);
    const std::string original = ReadText(installed);
    // The same bytes as the installed file, so the library must accept them and only the replacing
    // and restoring is under test.
    const fs::path copy = WriteFile("same.txt", original);
    std::vector<std::string> args = RawArgs(mRaw);
    args.insert(args.end(), {"--config", "0=" + copy.string(), "--quiet"});
    const SimResult result = RunSim(args, mDir);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(mOut / "curves.csv"));
    EXPECT_EQ(ReadText(installed), original);
    EXPECT_FALSE(fs::exists(KorvelSim::SavedConfigPath(installed.string())));
    // --quiet: the summary and nothing else, not even the runtime's lines.
    EXPECT_EQ(result.out.rfind("korvel-sim: 12 frames from raw file", 0), 0u) << result.out;
    EXPECT_TRUE(result.err.empty()) << "--quiet printed: " << result.err;
}

TEST_F(SimErrors, RefusedFramesAreCountedAndTheRunGoesOn) {
    KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE();
    std::string text;
    for (uint32_t i = 0; i < kFrames; ++i) {
        std::string line = mMetaLines[i];
        if (i >= 5 && i <= 7) {
            line = "{\"cameraType\": 3}";  // the library refuses camera type 3
        }
        // Every frame still gets a line, refused or not, because too few lines would stop the run
        // before it starts.
        text += line + "\n";
    }
    std::vector<std::string> args = RawArgs(mRaw);
    args.insert(args.end(), {"--meta", WriteFile("refused.jsonl", text).string()});
    const SimResult result = RunSim(args, mDir);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Frames 5, 6 and 7 fail with the same result, and the summary folds them into one entry with
    // a count and the first frame.
    EXPECT_NE(result.out.find("result 1: 3 frames, first 5"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("cameraType=3"), std::string::npos) << result.out;
    const auto rows = ReadCsv(mOut / "curves.csv");
    // A header and 12 frames, so 13 rows. Refused frames keep their row, which is why frame 0 is
    // at index 1 and the frame number stays usable as an index.
    ASSERT_EQ(rows.size(), kFrames + 1);
    for (uint32_t frame = 0; frame < kFrames; ++frame) {
        const auto& row = rows[frame + 1];
        const bool refused = frame >= 5 && frame <= 7;
        EXPECT_EQ(row[1], refused ? "1" : "0") << "frame " << frame;
        EXPECT_EQ(row[6].empty(), refused) << "frame " << frame;  // no curves for refused frames
    }
}

}  // namespace
}  // namespace KorvelSimTest

namespace KorvelSimTest {
namespace {

TEST_F(SimErrors, LibraryLogShowsOnlyWithVerboseAndNoBarOffATerminal) {
    KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE();
    std::vector<std::string> args = RawArgs(mRaw);
    args.insert(args.end(), {"--frames", "3"});
    const SimResult plain = RunSim(args, mDir);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.err.find("KORVEL_V20240307"), std::string::npos) << plain.err;
    // A progress bar goes back to the start of its line with a carriage return, so one such
    // character would show that it was drawn.
    EXPECT_EQ(plain.err.find('\r'), std::string::npos) << "progress bar drawn into a file";
    EXPECT_NE(plain.out.find("3 frames from raw file"), std::string::npos) << plain.out;

    // Adds to the arguments of the first run, so --verbose is the only difference between the two.
    args.push_back("--verbose");
    const SimResult verbose = RunSim(args, mDir);
    ASSERT_EQ(verbose.exitCode, 0) << verbose.err;
    EXPECT_NE(verbose.err.find("D KORVEL_V20240307: "), std::string::npos) << verbose.err;
    EXPECT_NE(verbose.err.find("I KORVEL_V20240307: "), std::string::npos) << verbose.err;
}

TEST_F(SimErrors, FifosAndWrongKindsOfPathAreRefusedInsteadOfRead) {
    const fs::path fifo = mDir / "f";
    // Nothing ever opens this FIFO for writing, so a program that opened it for reading in the
    // usual way would block for good. It has to look at the type of the path first.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string file = WriteFile("plain.txt", "x").string();
    const std::string raw = mRaw.string();
    const struct {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{"--input", fifo.string(), "--size", kSize},
         "--input " + fifo.string() + " is a FIFO, not a regular file"},
        {{"--input", raw, "--size", kSize, "--meta", fifo.string()},
         "--meta " + fifo.string() + " is a FIFO"},
        {{"--check-config", fifo.string()}, "--check-config " + fifo.string() + " is a FIFO"},
        {{"--config", "0=" + fifo.string()}, "--config 0=" + fifo.string() + " is a FIFO"},
        {{"--config-dir", file}, "--config-dir " + file + " is a file, not a folder"},
        {{"--batch", file}, "--batch " + file + " is a file, not a folder"},
        {{"--meta", (mDir / "none.jsonl").string()},
         "--meta " + (mDir / "none.jsonl").string() + " does not exist"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // Added last so that mOut is the output folder in each case, as ExpectOneErrorLine
        // requires.
        args.insert(args.end(), {"--out", mOut.string()});
        const SimResult result = RunSim(args, mDir);
        SCOPED_TRACE(c.args[0]);
        ExpectOneErrorLine(result, 1, c.expected);
    }
    // Root reads every file whatever its mode; the case needs an ordinary user.
    if (geteuid() != 0) {
        const fs::path locked = WriteFile("locked.mp4", "x");
        // Removing a file needs rights on its folder, not on the file, so TearDown can still
        // delete it.
        fs::permissions(locked, fs::perms::none);
        ExpectOneErrorLine(RunSim({"--input", locked.string(), "--out", mOut.string()}, mDir), 1,
                           "cannot read --input " + locked.string() + ": Permission denied");
    }
}

TEST_F(SimErrors, SettingsThatTakeNoEffectAreWarned) {
    const std::string front =
        std::string(KORVEL_SIM_DEVICE_ROOT) + "/chip_prod/etc/camera/cnnmodel/korvel/NetConfigLtmFront.txt";
    const fs::path frontCopy = mDir / "front.txt";
    fs::copy_file(front, frontCopy);
    const struct {
        std::vector<std::string> args;
        const char* expected;
    } cases[] = {
        {{"--config", "3=" + frontCopy.string()}, "configuration of network 3 ("},
        {{"--camera", "999"}, "--camera 999: no camera type the library knows"},
        {{"--mode", "99999"}, "--mode 99999: no capture mode the library treats apart"},
        {{"--aelv", "40"}, "--aelv takes no effect: the built-in scenario sets its own aeLV"},
        {{"--check-config", frontCopy.string()}, "--check-config checks the file and exits"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // A tiny picture and two frames keep the cases quick.
        args.insert(args.end(), {"--size", "64x36", "--frames", "2", "--out", mOut.string()});
        const SimResult result = RunSim(args, mDir);
        // Only the warning is looked for. The exit code is left open, since the cases include one
        // that checks a file and exits as well as ordinary runs.
        EXPECT_NE(result.err.find(std::string("korvel-sim: warning: ") + c.expected), std::string::npos)
            << c.args[0] << "\n"
            << result.err;
        // Each case starts without an output folder from the one before.
        fs::remove_all(mOut);
    }
}

TEST_F(SimErrors, ABrokenBConfigurationIsNamedAndStopsTheRunBeforeRunA) {
    // An unsigned 16-bit field ends at 65535, so 70000 cannot fit. There is no final line feed,
    // which would be an error of its own.
    const fs::path broken = WriteFile("broken.txt", "netInW = 70000");
    std::vector<std::string> args = RawArgs(mRaw);
    args.insert(args.end(), {"--b-config", "0=" + broken.string()});
    ExpectOneErrorLine(
        RunSim(args, mDir), 1,
        "--b-config 0=" + broken.string() + ":1: netInW: 70000 does not fit the library's 16-bit field");
}

TEST_F(SimErrors, InterruptRemovesWhatTheRunMadeAndSaysSo) {
    KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE();
    const DeviceDataSnapshot keepDeviceData;
    // Neither of the two folders exists yet, so the run has to create both and, when interrupted,
    // remove both.
    const fs::path out = mDir / "deep/interrupted";
    const fs::path err = mDir / "interrupted.err";
    const std::vector<std::string> args = {KORVEL_SIM_EXE, "--size", "960x540", "--frames", "300",
                                           "--tone-video", "avi",    "--quiet", "--out",    out.string()};
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        // The pointers lead into the strings of `args`, which must therefore outlive the spawn and
        // stay unchanged. posix_spawn takes a null pointer as the end of the list.
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Standard error goes to a file that is read after the process has ended, so no pipe can fill
    // up and stall it.
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, KORVEL_SIM_EXE, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Interrupted once the hidden partial video is being written.
    const fs::path partial = out / ".partial-tonemapped.avi";
    // Waits at most 2000 * 10 ms, about 20 seconds, and goes on in either case.
    for (int wait = 0; wait < 2000 && !fs::exists(partial); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Not an ASSERT: leaving the test here would skip the signal and the waitpid below, and the
    // process would run on.
    EXPECT_TRUE(fs::exists(partial));
    kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The program has to catch SIGINT and exit on its own. Under the default action it would be
    // ended by the signal and WIFEXITED would be false.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    // The shell's convention for a signal: SIGINT is 2, so 130.
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
    EXPECT_NE(ReadText(err).find("korvel-sim: interrupted by SIGINT after "), std::string::npos)
        << ReadText(err);
    EXPECT_NE(ReadText(err).find("no outputs written"), std::string::npos) << ReadText(err);
    EXPECT_FALSE(fs::exists(mDir / "deep")) << "the folders the run made are still there";
}

}  // namespace
}  // namespace KorvelSimTest
