// The built-in scenario through the real library, host runtime and reference models.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include "MetaKeys.h"
#include "Packer10Bit.h"
#include "ScenarioSource.h"
#include "ScenarioTimeline.h"
#include "ScratchDir.h"
#include "SimRun.h"

namespace KorvelSimTest {
namespace {

namespace fs = std::filesystem;
using KorvelSim::FrameSpan;

// Column indices into a row of curves.csv. The tests address cells by these numbers, so a column
// added or moved in the writer has to be followed here.
constexpr int kFrameColumn = 0;
constexpr int kResultColumn = 1;
constexpr int kNetworkColumn = 2;
constexpr int kRanColumn = 3;
constexpr int kPeriodColumn = 4;
constexpr int kWeightColumn = 5;
constexpr int kTmsColumn = 6;
// Six leading columns, 65 tone points and two runs of 17 points put this one at index 105. It is
// the one column that the raw input test leaves out of its comparison.
constexpr int kMsColumn = 6 + 65 + 17 + 17;   // the time of the call
// 105 + 1 + 16 gives 122 columns, for the header as well as for each frame.
constexpr int kColumns = kMsColumn + 1 + 16;  // then the picture and 15 fields handed in
// The picture sizes below and the 960 and 540 in the raw input test repeat this size and have to
// change with it.
constexpr const char* kSize = "960x540";

// Runs the simulator once for the whole suite and keeps its result and the parsed table in static
// members. The tests only read them, so they can run in whatever order.
class ScenarioRun : public ::testing::Test {
protected:
    // With an empty device root nothing is run and the static members stay empty, which is why
    // SetUp holds the skip macro.
    static void SetUpTestSuite() {
        if (KORVEL_SIM_DEVICE_ROOT[0] == '\0') {
            return;
        }
        sDir = ScratchDir("scenario");
        sResult = RunSim({"--size", kSize, "--out", (Dir() / "out").string()}, Dir());
        sRows = ReadCsv(Dir() / "out" / "curves.csv");
    }
    static void TearDownTestSuite() {
        // The directory path is empty when the suite was set up without a run, and then there is
        // nothing to remove.
        if (!sDir.empty()) {
            fs::remove_all(sDir);
        }
    }
    void SetUp() override { KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE(); }
    static const fs::path& Dir() { return sDir; }

    // Rows of the frames in `span`, checked to be successful.
    static std::vector<std::vector<std::string>> Rows(FrameSpan span) {
        // The span includes both ends, and + 1 steps over the header row. The checked at() throws
        // when the run wrote too few rows, so a short table fails the test instead of being read
        // past its end. A failed frame is reported, but its row is still returned.
        std::vector<std::vector<std::string>> rows;
        for (uint32_t frame = span.first; frame <= span.last; ++frame) {
            EXPECT_EQ(sRows.at(frame + 1).at(kResultColumn), "0") << "frame " << frame;
            rows.push_back(sRows.at(frame + 1));
        }
        return rows;
    }
    // Mean gain of the lower third of the tone curve over `span`.
    static double ShadowGain(FrameSpan span) {
        // Points 0 to 21 of 65 cover input luma from 0 to about 0.33.
        double sum = 0.0;
        int count = 0;
        for (const auto& row : Rows(span)) {
            for (int point = 0; point < 22; ++point) {
                // The cells hold gain codes; dividing by 4095.875 turns them into factors, so 8192
                // is a gain of about 2.
                sum += std::stod(row.at(kTmsColumn + point)) / 4095.875;
                ++count;
            }
        }
        return sum / count;
    }

    static fs::path sDir;
    static SimResult sResult;
    static std::vector<std::vector<std::string>> sRows;
};

fs::path ScenarioRun::sDir;
SimResult ScenarioRun::sResult;
std::vector<std::vector<std::string>> ScenarioRun::sRows;

TEST_F(ScenarioRun, WritesEveryOutputWithPlausibleContent) {
    // These checks are fatal because the code below indexes the rows without bounds checks.
    ASSERT_EQ(sResult.exitCode, 0) << sResult.err;
    ASSERT_EQ(sRows.size(), KorvelSim::kScenarioFrames + 1);
    EXPECT_EQ(sRows[0].size(), static_cast<size_t>(kColumns));
    EXPECT_EQ(sRows[0][kTmsColumn], "tms0");
    for (size_t frame = 0; frame < KorvelSim::kScenarioFrames; ++frame) {
        const auto& row = sRows[frame + 1];
        ASSERT_EQ(row.size(), static_cast<size_t>(kColumns)) << "frame " << frame;
        EXPECT_EQ(row[kFrameColumn], std::to_string(frame));
        EXPECT_EQ(row[kResultColumn], "0") << "frame " << frame;
        // Covers the 99 curve values and the time, both ends included. A frame that the library
        // refused would leave the curve cells blank.
        for (int column = kTmsColumn; column <= kMsColumn; ++column) {
            ASSERT_FALSE(row[column].empty()) << "frame " << frame << " column " << column;
        }
    }
    // The preview width of 1928 is two halves of 960 with a gap of 8 between them.
    const struct {
        const char* name;
        int width;
        int height;
    } pictures[] = {{"tone_curves.png", 1600, 720},       {"tone_map.png", 1600, 560},
                    {"saturation_curves.png", 1600, 720}, {"period_network.png", 1600, 900},
                    {"metadata.png", 1600, 1200},         {"preview_0020.png", 1928, 694},
                    {"preview_0130.png", 1928, 694},      {"preview_0170.png", 1928, 694},
                    {"preview_0295.png", 1928, 694}};  // 36 banner + 540 frame + 8 + 110 histogram
    for (const auto& picture : pictures) {
        const cv::Mat image = cv::imread((Dir() / "out" / picture.name).string());
        // cv::imread returns an empty image for a missing or undecodable file instead of throwing,
        // so this is the check that the file is there and readable.
        ASSERT_FALSE(image.empty()) << picture.name;
        EXPECT_EQ(image.cols, picture.width) << picture.name;
        EXPECT_EQ(image.rows, picture.height) << picture.name;
    }
    // A preview's "after" half differs from its "before" half: the curve was applied.
    const cv::Mat preview = cv::imread((Dir() / "out" / "preview_0020.png").string());
    // Both halves start below the banner of 36 rows; the second begins at column 960 + 8 = 968.
    const cv::Mat before = preview(cv::Rect(0, 36, 960, 540));
    const cv::Mat after = preview(cv::Rect(968, 36, 960, 540));
    // Channel 1 is green in OpenCV's BGR order. The margin is 3 levels of 255.
    EXPECT_GT(cv::mean(after)[1], cv::mean(before)[1] + 3.0) << "the dark frame's preview is not lifted";

    // The pieces of text stop short of the measured times and run counts, so the check does not
    // depend on the speed of the machine.
    for (const char* expected : {"300 frames from built-in scenario", "network runs: net0 ", " net1 ",
                                 "run frames    median ", "other frames  median ", "p95", "time per network",
                                 "failures: none", "curves.csv", "report.html"}) {
        EXPECT_NE(sResult.out.find(expected), std::string::npos) << expected << " in:\n" << sResult.out;
    }
    // rfind with position 0 can match only at the start of the name, so a result of 0 means that a
    // partial file was left behind in the output folder.
    for (const auto& entry : fs::directory_iterator(Dir() / "out")) {
        EXPECT_NE(entry.path().filename().string().rfind(".partial-", 0), 0u) << entry.path();
    }
}

TEST_F(ScenarioRun, DarkPartLiftsTheShadows) {
    const double dark = ShadowGain(FrameSpan{10, KorvelSim::kScenarioDark.last});
    const double bright = ShadowGain(KorvelSim::kScenarioHeldStill);
    // Both checks are needed: a lift of 1.3 in the dark and the bright part alike would pass the
    // first and fail the second.
    EXPECT_GT(dark, 1.1);
    EXPECT_GT(dark, bright + 0.2);
}

TEST_F(ScenarioRun, HeldStillStretchRunsEveryEighthFrameWithWeight1Over16) {
    for (const auto& row : Rows(KorvelSim::kScenarioHeldStill)) {
        const int frame = std::stoi(row[kFrameColumn]);
        EXPECT_EQ(row[kPeriodColumn], "8") << "frame " << frame;
        EXPECT_EQ(row[kWeightColumn], "0.0625") << "frame " << frame;
        // The run flag follows the absolute frame number, not the position in the stretch: a frame
        // 168 has to run and a frame 169 has not.
        EXPECT_EQ(row[kRanColumn], frame % 8 == 0 ? "1" : "0") << "frame " << frame;
    }
}

TEST_F(ScenarioRun, ExposureJumpRunsTheNetworkOnSixFramesInARow) {
    const uint32_t jump = KorvelSim::kScenarioExposureJump;
    // Seven rows: the loop checks the first six, and the last one shows the period going back to
    // 4.
    const auto rows = Rows(FrameSpan{jump, jump + 6});
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rows[i][kPeriodColumn], "1") << "frame " << jump + i;
        EXPECT_EQ(rows[i][kRanColumn], "1") << "frame " << jump + i;
        // Only the jump frame itself has the full weight; the five runs after it have a quarter.
        EXPECT_EQ(rows[i][kWeightColumn], i == 0 ? "1" : "0.25") << "frame " << jump + i;
    }
    EXPECT_EQ(rows[6][kPeriodColumn], "4");
}

TEST_F(ScenarioRun, FaceStretchSelectsNetwork1AndNetwork0RunsBefore) {
    for (const auto& row : Rows(FrameSpan{10, KorvelSim::kScenarioFace.first - 1})) {
        EXPECT_EQ(row[kNetworkColumn], "0") << "frame " << row[kFrameColumn];
    }
    for (const auto& row : Rows(KorvelSim::kScenarioFace)) {
        EXPECT_EQ(row[kNetworkColumn], "1") << "frame " << row[kFrameColumn];
    }
}

TEST_F(ScenarioRun, RawInputWithMetadataGivesTheSameCurves) {
    // Checked again because GoogleTest goes on to this test when another one failed, and the rows
    // of the shared run are the reference here.
    ASSERT_EQ(sResult.exitCode, 0);
    constexpr uint32_t kFrames = 40;
    const fs::path raw = Dir() / "clip.raw";
    const fs::path meta = Dir() / "clip.jsonl";
    {
        // The enclosing braces close both streams, which flushes the files before the simulator
        // reads them.
        KorvelSim::ScenarioSource scenario(960, 540, kFrames);
        std::vector<uint8_t> packed(KorvelSim::PackedFrameBytes(960, 540));
        std::ofstream rawOut(raw, std::ios::binary);
        std::ofstream metaOut(meta);
        for (uint32_t index = 0; index < kFrames; ++index) {
            KorvelSim::FrameMeta frameMeta =
                KorvelSim::DefaultFrameMeta(KorvelSim::MetaDefaults{}, index, 960, 540);
            std::string error;
            ASSERT_TRUE(scenario.ReadFrame(index, packed.data(), frameMeta, error)) << error;
            rawOut.write(reinterpret_cast<const char*>(packed.data()),
                         static_cast<std::streamsize>(packed.size()));
            // Written after ReadFrame, so the line holds whatever that call put into the metadata.
            // Line n describes frame n of the raw file.
            metaOut << KorvelSim::MetaToJson(frameMeta).dump() << '\n';
        }
    }
    const SimResult result = RunSim({"--input", raw.string(), "--size", kSize, "--meta", meta.string(),
                                     "--out", (Dir() / "raw").string()},
                                    Dir() / "raw-run");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto rows = ReadCsv(Dir() / "raw" / "curves.csv");
    ASSERT_EQ(rows.size(), kFrames + 1);
    // Row 0 is the header, so 41 rows are compared with the first 41 of the shared run.
    for (uint32_t i = 0; i <= kFrames; ++i) {
        // Everything but the time of the call.
        ASSERT_EQ(rows[i].size(), sRows[i].size()) << "row " << i;
        std::vector<std::string> fromRaw = rows[i];
        std::vector<std::string> scenario = sRows[i];
        // The same index is erased from copies of both rows; the cells left are compared as text,
        // the picture and the handed fields included.
        fromRaw.erase(fromRaw.begin() + kMsColumn);
        scenario.erase(scenario.begin() + kMsColumn);
        EXPECT_EQ(fromRaw, scenario) << "row " << i;
    }
    EXPECT_NE(result.out.find("40 frames from raw file"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace KorvelSimTest
