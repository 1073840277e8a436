// Bad input gives one clear error line, a non-zero exit and no outputs; refused frames are counted
// and the run goes on; a configuration the library rejects is reported with its own error line.
#include <gtest/gtest.h>

#include "ConfigOverride.h"
#include "MetaKeys.h"
#include "Packer10Bit.h"
#include "ScenarioSource.h"
#include "ScratchDir.h"
#include "SimRun.h"

namespace KorvelSimTest {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kWidth = 320;
constexpr uint32_t kHeight = 180;
constexpr uint32_t kFrames = 12;
const std::string kSize = "320x180";

class SimErrors : public ::testing::Test {
protected:
    void SetUp() override {
        // A small clip of the scenario's first frames with its metadata.
        KorvelSim::ScenarioSource scenario(kWidth, kHeight, kFrames);
        std::vector<uint8_t> packed(KorvelSim::PackedFrameBytes(kWidth, kHeight));
        std::ofstream raw(mRaw, std::ios::binary);
        for (uint32_t index = 0; index < kFrames; ++index) {
            KorvelSim::FrameMeta meta =
                KorvelSim::DefaultFrameMeta(KorvelSim::MetaDefaults{}, index, kWidth, kHeight);
            std::string error;
            ASSERT_TRUE(scenario.ReadFrame(index, packed.data(), meta, error));
            raw.write(reinterpret_cast<const char*>(packed.data()),
                      static_cast<std::streamsize>(packed.size()));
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
            if (line.rfind("korvel-sim: warning: ", 0) != 0) {
                lines.push_back(line);
            }
        }
        ASSERT_EQ(lines.size(), 1u) << result.err;
        EXPECT_EQ(lines[0].rfind("korvel-sim: error: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(expected), std::string::npos) << lines[0];
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_FALSE(fs::exists(mOut)) << "a run that failed before its first frame made " << mOut;
    }
    std::vector<std::string> RawArgs(const fs::path& raw) const {
        return {"--input", raw.string(), "--size", kSize, "--out", mOut.string()};
    }

    fs::path mDir = ScratchDir("errors");
    fs::path mRaw = mDir / "clip.raw";
    fs::path mOut = mDir / "out";
    std::vector<std::string> mMetaLines;
};

TEST_F(SimErrors, UnknownOptionListsTheValidOnes) {
    ExpectOneErrorLine(RunSim({"--colour", "red", "--out", mOut.string()}, mDir), 2,
                       "unknown option '--colour'; valid options: --input FILE|DIR, --size WxH, --meta FILE");
}

TEST_F(SimErrors, ShortFileSaysWhichFrameIsShort) {
    const size_t frame = KorvelSim::PackedFrameBytes(kWidth, kHeight);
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
    args.insert(args.end(), {"--meta", WriteFile("short.jsonl", mMetaLines[0] + "\n").string()});
    ExpectOneErrorLine(RunSim(args, mDir), 1, "has 1 lines for 12 frames");
}

TEST_F(SimErrors, RejectedConfigurationShowsTheLibrarysLineAndIsRestored) {
    KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE();
    const fs::path installed = fs::path(KorvelSim::DeviceConfigDir()) / KorvelSim::NetworkConfigName(0);
    const std::string original = ReadText(installed);
    ASSERT_FALSE(original.empty()) << installed;
    const fs::path bad = WriteFile("bad.txt", "bogusKey = 1\n");
    std::vector<std::string> args = RawArgs(mRaw);
    args.insert(args.end(), {"--config", "0=" + bad.string()});
    const SimResult result = RunSim(args, mDir);
    ExpectOneErrorLine(result, 1, "ParseCfgStr error: <bogusKey = 1>!");
    // Warned before the run, with line numbers.
    EXPECT_NE(result.err.find("bad.txt:1: the library refuses this line"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("bad.txt:2: the file ends with a line feed"), std::string::npos) << result.err;
    EXPECT_EQ(ReadText(installed), original);
    EXPECT_FALSE(fs::exists(KorvelSim::SavedConfigPath(installed.string())));
}

TEST_F(SimErrors, AcceptedConfigurationRunsAndIsRestoredAfter) {
    KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE();
    const fs::path installed = fs::path(KorvelSim::DeviceConfigDir()) / KorvelSim::NetworkConfigName(0);
    const std::string original = ReadText(installed);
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
        text += line + "\n";
    }
    std::vector<std::string> args = RawArgs(mRaw);
    args.insert(args.end(), {"--meta", WriteFile("refused.jsonl", text).string()});
    const SimResult result = RunSim(args, mDir);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("result 1: 3 frames, first 5"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("cameraType=3"), std::string::npos) << result.out;
    const auto rows = ReadCsv(mOut / "curves.csv");
    ASSERT_EQ(rows.size(), kFrames + 1);
    for (uint32_t frame = 0; frame < kFrames; ++frame) {
        const auto& row = rows[frame + 1];
        const bool refused = frame >= 5 && frame <= 7;
        EXPECT_EQ(row[1], refused ? "1" : "0") << "frame " << frame;
        EXPECT_EQ(row[6].empty(), refused) << "frame " << frame;  // no curves for refused frames
    }
}

// A run without a single curve, or with any refusal under --strict, exits 1 but keeps its outputs,
// and its page opens with a red banner quoting the library's words for the first refused frame.
TEST_F(SimErrors, EveryFrameRefusedOrStrictFailsWithABannerOnThePage) {
    KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE();
    const struct {
        uint32_t firstRefused;
        bool strict;
        int exitCode;
        std::string message;
    } cases[] = {
        {0, false, 1, "error: every frame (12) was refused; first frame 0, result 1: "},
        {9, true, 1, "error: 3 of 12 frames were refused; first frame 9, result 1: "},
        {9, false, 0, ""},
    };
    for (const auto& c : cases) {
        std::string text;
        for (uint32_t i = 0; i < kFrames; ++i) {
            text += (i >= c.firstRefused ? std::string("{\"cameraType\": 3}") : mMetaLines[i]) + "\n";
        }
        std::vector<std::string> args = RawArgs(mRaw);
        args.insert(args.end(), {"--meta", WriteFile("refused.jsonl", text).string()});
        if (c.strict) {
            args.push_back("--strict");
        }
        const SimResult result = RunSim(args, mDir);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        if (!c.message.empty()) {
            EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
            EXPECT_NE(result.err.find("cameraType=3"), std::string::npos) << result.err;
        }
        EXPECT_NE(result.out.find("failures:"), std::string::npos) << "no summary: " << result.out;
        const std::string html = ReadText(mOut / "report.html");
        const size_t banner = html.find("<p class=\"banner\">");
        ASSERT_NE(banner, std::string::npos) << "first refused " << c.firstRefused;
        EXPECT_NE(html.find("first frame " + std::to_string(c.firstRefused) + ", result 1: ", banner),
                  std::string::npos);
        EXPECT_NE(html.find("cameraType=3", banner), std::string::npos);
        EXPECT_EQ(ReadCsv(mOut / "curves.csv").size(), kFrames + 1);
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
    EXPECT_EQ(plain.err.find('\r'), std::string::npos) << "progress bar drawn into a file";
    EXPECT_NE(plain.out.find("3 frames from raw file"), std::string::npos) << plain.out;

    args.push_back("--verbose");
    const SimResult verbose = RunSim(args, mDir);
    ASSERT_EQ(verbose.exitCode, 0) << verbose.err;
    EXPECT_NE(verbose.err.find("D KORVEL_V20240307: "), std::string::npos) << verbose.err;
    EXPECT_NE(verbose.err.find("I KORVEL_V20240307: "), std::string::npos) << verbose.err;
}

}  // namespace
}  // namespace KorvelSimTest
