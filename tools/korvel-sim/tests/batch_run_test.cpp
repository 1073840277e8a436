// Batch runs through the real library: inputs side by side, the index's refusals and errors,
// folder names, batch A/B with its validation, and the provenance of every run folder.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "ConfigOverride.h"
#include "Provenance.h"
#include "ScratchDir.h"
#include "SimRun.h"

namespace KorvelSimTest {
namespace {

namespace fs = std::filesystem;

// The tests draw small synthetic inputs in a scratch folder, start the built program on them
// through RunSim and judge it by its exit code, its printed text and the files it leaves in the
// output folder. Scene turns a seed into a picture, so inputs with different seeds can be told
// apart by their curves, and CurvesWithoutTime makes curves of separate runs comparable for exact
// equality. SimBatch lays out the inputs afresh before each of its tests and deletes the whole
// scratch folder afterwards. Tests that run the program first skip themselves where there is no
// host device tree; the checksum test calls its function directly.
constexpr int kWidth = 320;
constexpr int kHeight = 180;

// A gradient with a bright disc at a place that depends on `seed` and a dark bar.
cv::Mat Scene(int seed) {
    // The matrix starts with undefined content; the two loops must reach every pixel before
    // anything is drawn on it.
    cv::Mat frame(kHeight, kWidth, CV_8UC3);
    for (int row = 0; row < kHeight; ++row) {
        for (int col = 0; col < kWidth; ++col) {
            // The casts lose nothing: at column 319, row 179 the channels reach 30 + 106 = 136, 50
            // + 89 = 139 and 80 + 99 = 179, which also stays well below the disc's 250.
            frame.at<cv::Vec3b>(row, col) =
                cv::Vec3b(static_cast<uint8_t>(30 + col / 3), static_cast<uint8_t>(50 + row / 2),
                          static_cast<uint8_t>(80 + (col + row) / 5));
        }
    }
    // The centre moves 9 pixels per seed: seed 0 puts it at x = 30, seed 11 at 129, seed 20 at
    // 210. At seed 20 the disc spans 180 to 240 and meets the bar, which starts at 200.
    cv::circle(frame, {30 + seed * 9, 90}, 30, cv::Scalar(250, 250, 250), cv::FILLED);
    // Drawn after the disc, so where the two overlap the bar wins and the visible bright area
    // shrinks.
    cv::rectangle(frame, {200, 20}, {260, 160}, cv::Scalar(10, 12, 15), cv::FILLED);
    return frame;
}

void WriteClip(const fs::path& path, int frames, double fps) {
    // OpenCV's built-in Motion JPEG writer is named explicitly, so the clip does not depend on
    // which external codecs a machine has.
    cv::VideoWriter writer(path.string(), cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'),
                           fps, cv::Size(kWidth, kHeight), true);
    // A failure leaves only this function, and SetUp goes on with its pictures; googletest then
    // does not enter the test body, because a fatal failure was recorded during SetUp.
    ASSERT_TRUE(writer.isOpened());
    for (int i = 0; i < frames; ++i) {
        // The frame number is the seed, so the disc travels 9 pixels per frame and no two frames
        // of the clip are alike.
        writer.write(Scene(i));
    }
}

std::string InstalledConfig() {
    // Read anew on every call, so the result is the file as it is at that moment. A file that
    // cannot be opened gives an empty string, not an error.
    return ReadText(fs::path(KorvelSim::DeviceConfigDir()) / KorvelSim::NetworkConfigName(0));
}

// The installed configuration of network 0 with `gainCurve` set to `value`, and the line it is on.
std::string WithGainCurve(const std::string& value, size_t* line = nullptr) {
    std::string text = InstalledConfig();
    const size_t at = text.find("gainCurve = ");
    // Without the key the text comes back unchanged and `line` is not written. A caller that
    // relies on the change has to compare the result with the installed text.
    if (at == std::string::npos) {
        return text;
    }
    if (line != nullptr) {
        *line = static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + 1;
    }
    // The replaced span ends before the line feed, so later lines keep their numbers. If the key
    // is on a last line without a line feed, the length becomes larger than what is left and
    // replace stops at the end of the text.
    text.replace(at, text.find('\n', at) - at, "gainCurve = " + value);
    return text;
}

// The rows of curves.csv without the time column, which differs from run to run.
std::vector<std::vector<std::string>> CurvesWithoutTime(const fs::path& csv) {
    std::vector<std::vector<std::string>> rows = ReadCsv(csv);
    // The header row is read next, so an empty list must leave here. A missing file also ends up
    // here, which means that two missing files compare as equal.
    if (rows.empty()) {
        return rows;
    }
    // The column is found by its header name and not by a fixed position. The header row loses its
    // entry too, so headers and values stay aligned.
    const auto ms = std::find(rows[0].begin(), rows[0].end(), "ms") - rows[0].begin();
    for (auto& row : rows) {
        // A row that ends before the time column is kept whole; erasing there would go past its
        // end. With the column at index 2, a row of five fields loses its third and a row of two
        // is left alone.
        if (static_cast<size_t>(ms) < row.size()) {
            row.erase(row.begin() + ms);
        }
    }
    return rows;
}

class SimBatch : public ::testing::Test {
protected:
    void SetUp() override {
        // Creates the batch folder and the picture folder in one call; neither the video writer
        // nor imwrite makes missing folders.
        fs::create_directories(mBatch / "pictures");
        // Twelve frames are more than any --frames limit used below, so the limit decides how many
        // frames of the clip are run.
        WriteClip(mBatch / "clip.avi", 12, 25.0);
        // Seeds 0, 5 and 10 put the disc at x = 30, 75 and 120, clear of the bar.
        for (int i = 0; i < 3; ++i) {
            cv::imwrite((mBatch / "pictures" / ("p" + std::to_string(i) + ".png")).string(), Scene(i * 5));
        }
        cv::imwrite((mBatch / "photo.png").string(), Scene(20));
    }
    // Runs after failed and skipped tests as well. The scratch name depends only on the process,
    // so the next test gets the same path and must find it empty.
    void TearDown() override { fs::remove_all(mDir); }

    fs::path mDir = ScratchDir("batch");
    // The inputs sit one level down, so that outputs, configurations and captured streams placed
    // directly in mDir are not picked up as inputs. It is built from mDir and must stay declared
    // after it.
    fs::path mBatch = mDir / "batch";
};

TEST_F(SimBatch, InputsSideBySideGiveTheCurvesOfOneAtATime) {
    KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE();
    const SimResult serial = RunSim({"--batch", mBatch.string(), "--frames", "8", "--jobs", "1", "--quiet",
                                     "--out", (mDir / "one").string()},
                                    mDir / "run");
    ASSERT_EQ(serial.exitCode, 0) << serial.err;
    // Reusing the "run" folder is fine because RunSim has read both streams before it returns. It
    // also puts the stored curves back, so this run starts from the same device data as the serial
    // one.
    const SimResult parallel = RunSim({"--batch", mBatch.string(), "--frames", "8", "--jobs", "3", "--quiet",
                                       "--out", (mDir / "three").string()},
                                      mDir / "run");
    ASSERT_EQ(parallel.exitCode, 0) << parallel.err;
    for (const char* name : {"clip.avi", "pictures", "photo.png"}) {
        const auto rows = CurvesWithoutTime(mDir / "one" / name / "curves.csv");
        // Two missing files would compare as equal below; more than one row proves that there is a
        // header and at least one data row.
        EXPECT_GT(rows.size(), 1u) << name;
        EXPECT_EQ(rows, CurvesWithoutTime(mDir / "three" / name / "curves.csv")) << name;
    }
}

// The index names every input's refusals and errors itself: the runs' own lines scroll by on
// stderr, side by side, and are gone when the page is read.
TEST_F(SimBatch, IndexShowsRefusedCountsAndErrorTexts) {
    KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE();
    fs::create_directories(mBatch / "broken");
    // The file opens with the PNG signature but has no valid chunks after it, so it looks like a
    // picture and fails only when decoded.
    std::ofstream(mBatch / "broken" / "a.png") << "\x89PNG\r\n\x1a\n broken";
    const fs::path out = mDir / "out";
    const SimResult result = RunSim(
        {"--batch", mBatch.string(), "--frames", "6", "--camera", "3", "--quiet", "--out", out.string()},
        mDir / "run");
    EXPECT_EQ(result.exitCode, 1) << result.err;
    // With this camera type the library refuses all 6 frames, starting at frame 0, so the network
    // never runs.
    EXPECT_NE(result.out.find("clip.avi: 6 frames, 0 network runs, 6 refused (first frame 0, result 1: "),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("broken: failed: cannot decode picture"), std::string::npos) << result.out;
    const std::string index = ReadText(out / "index.html");
    // The four are the three inputs from SetUp, which count as failed because their frames were
    // refused, and the folder that cannot be decoded.
    EXPECT_NE(index.find("<p class=\"banner\">4 of 4 inputs failed"), std::string::npos) << index;
    EXPECT_NE(index.find("<td class=\"bad\">6</td>"), std::string::npos) << index;
    EXPECT_NE(index.find("cameraType=3"), std::string::npos) << index;
    EXPECT_NE(index.find("cannot decode picture"), std::string::npos) << index;
    // A pointer to the error line on stderr would be no use to someone who has only the page.
    EXPECT_EQ(index.find("the error line above"), std::string::npos) << index;
    // The refused runs' own pages are written, with their banner; the broken folder has none.
    EXPECT_NE(ReadText(out / "clip.avi" / "report.html").find("class=\"banner\""), std::string::npos);
    EXPECT_FALSE(fs::exists(out / "broken"));
}

TEST_F(SimBatch, OwnOutputFolderInsideTheInputsIsLeftOutAndCollidingNamesKeptApart) {
    KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE();
    // "a b.png" and "a_b.png" both make the folder name a_b.png.
    cv::imwrite((mBatch / "a b.png").string(), Scene(2));
    // Seeds 2 and 12 put the discs at x = 48 and 138, so the curves tell which picture went into
    // which folder.
    cv::imwrite((mBatch / "a_b.png").string(), Scene(12));
    const fs::path out = mBatch / "runs";
    // The first pass creates the output folder among the inputs. Only the second pass finds it
    // there, and it must still count 5: the clip, the picture folder, the photo and the two
    // colliding names.
    for (int pass = 0; pass < 2; ++pass) {
        const SimResult result = RunSim(
            {"--batch", mBatch.string(), "--frames", "4", "--quiet", "--out", out.string()}, mDir / "run");
        ASSERT_EQ(result.exitCode, 0) << "pass " << pass << ": " << result.out << result.err;
        EXPECT_NE(result.out.find("batch of 5 inputs"), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("runs:"), std::string::npos) << result.out;
    }
    const std::string first = ReadText(out / "a_b.png" / "report.html");
    const std::string second = ReadText(out / "a_b.png-2" / "report.html");
    EXPECT_NE(first.find("<h1>korvel-sim: a b.png</h1>"), std::string::npos);
    EXPECT_NE(second.find("<h1>korvel-sim: a_b.png</h1>"), std::string::npos);
    // Different curves show that the second run did not overwrite the first or copy its result.
    EXPECT_NE(CurvesWithoutTime(out / "a_b.png" / "curves.csv"),
              CurvesWithoutTime(out / "a_b.png-2" / "curves.csv"));
    const std::string index = ReadText(out / "index.html");
    EXPECT_NE(index.find("href=\"a_b.png/report.html\">a b.png<"), std::string::npos) << index;
    EXPECT_NE(index.find("href=\"a_b.png-2/report.html\">a_b.png<"), std::string::npos) << index;
}

TEST_F(SimBatch, AbOverABatchTabulatesEveryInputAndOpensWithTheConfigurationDiff) {
    KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE();
    size_t line = 0;
    const std::string changed = WithGainCurve("1.25", &line);
    // If the key were missing or already had this value, both sides would be the same and the
    // comparisons below would mean nothing.
    ASSERT_NE(changed, InstalledConfig());
    const fs::path configB = mDir / "b.txt";
    std::ofstream(configB, std::ios::binary) << changed;
    const fs::path out = mDir / "ab";
    const SimResult result = RunSim({"--batch", mBatch.string(), "--frames", "8", "--b-config",
                                     "0=" + configB.string(), "--quiet", "--out", out.string()},
                                    mDir / "run");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string diffLine = "NetConfigLtmAiOff.txt  gainCurve  line " + std::to_string(line) + "  A: ";
    // Searching backwards from position 0 can match only at the very start, so this demands that
    // the output begins with the diff.
    EXPECT_EQ(result.out.rfind("configuration diff (file, key, line, A value, B value):\n  " + diffLine, 0),
              0u)
        << result.out;
    const std::string index = ReadText(out / "index.html");
    // A missing diff heading gives npos, the largest value, and so fails here as well.
    EXPECT_LT(index.find("<h2>Configuration diff</h2>"), index.find("<h2>Command line</h2>"));
    EXPECT_NE(index.find("<td>gainCurve</td><td>" + std::to_string(line) + "</td>"), std::string::npos)
        << index;
    EXPECT_NE(index.find("<th>frames that differ</th><th>largest gain difference</th>"), std::string::npos);
    for (const char* name : {"clip.avi", "pictures", "photo.png"}) {
        const fs::path dir = out / name;
        EXPECT_EQ(ReadText(dir / "ab_summary.txt")
                      .rfind("configuration diff (file, key, line, A value, B value):\n  " + diffLine, 0),
                  0u)
            << name;
        for (const char* file :
             {"a/curves.csv", "b/curves.csv", "ab_curves.png", "ab_thumb_a.png", "ab_thumb_b.png"}) {
            EXPECT_TRUE(fs::exists(dir / file)) << name << "/" << file;
        }
        EXPECT_NE(index.find("<img src=\"" + std::string(name) + "/ab_thumb_b.png\""), std::string::npos)
            << name;
        // The gain is the one setting that differs between the sides, and it has to show in the
        // curves of every input.
        EXPECT_NE(CurvesWithoutTime(dir / "a/curves.csv"), CurvesWithoutTime(dir / "b/curves.csv")) << name;
    }
    // The clip's row: 8 frames, all of them differ.
    EXPECT_NE(index.find(">clip.avi</a></td><td>8</td><td>8</td>"), std::string::npos) << index;
}

TEST_F(SimBatch, AbBatchWithABadBSideWritesNothingAndNamesTheBOption) {
    KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE();
    const fs::path configB = mDir / "b.txt";
    std::ofstream(configB, std::ios::binary) << "bogusKey = 1";
    const fs::path out = mDir / "ab";
    const SimResult result = RunSim({"--batch", mBatch.string(), "--frames", "8", "--b-config",
                                     "0=" + configB.string(), "--out", out.string()},
                                    mDir / "run");
    EXPECT_EQ(result.exitCode, 1);
    // The ":1:" after the path is the line of the unknown key, here the only line of the file.
    EXPECT_NE(
        result.err.find("korvel-sim: error: --b-config 0=" + configB.string() + ":1: the library refuses"),
        std::string::npos)
        << result.err;
    // The B side has to be refused before the output folder is created.
    EXPECT_FALSE(fs::exists(out));
    // Nothing ran: no runtime lines of a created handle.
    EXPECT_EQ(result.err.find("nnx:"), std::string::npos) << result.err;
}

TEST_F(SimBatch, EveryRunFolderHoldsTheConfigurationsItUsedWithChecksums) {
    KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE();
    const std::string changed = WithGainCurve("1.4");
    const fs::path given = mDir / "tuned.txt";
    std::ofstream(given, std::ios::binary) << changed;
    const fs::path out = mDir / "out";
    const SimResult result = RunSim({"--input", (mBatch / "clip.avi").string(), "--frames", "4", "--config",
                                     "0=" + given.string(), "--quiet", "--out", out.string()},
                                    mDir / "run");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The copy must equal the given file byte for byte, since the checksum below is taken over
    // that same text.
    EXPECT_EQ(ReadText(out / "config_NetConfigLtmAiOff.txt"), changed);
    EXPECT_EQ(ReadText(out / "config_NetConfigLtmAiOn.txt"),
              ReadText(fs::path(KorvelSim::DeviceConfigDir()) / KorvelSim::NetworkConfigName(1)));
    const std::string provenance = ReadText(out / "provenance.txt");
    EXPECT_EQ(provenance.rfind("korvel-sim ", 0), 0u) << provenance;
    EXPECT_NE(provenance.find("(commit "), std::string::npos) << provenance;
    // A row holds checksum, copied file name and source path with two spaces between them; the
    // test computes the checksum itself from the text it wrote.
    EXPECT_NE(provenance.find(KorvelSim::Sha256Hex(changed) + "  config_NetConfigLtmAiOff.txt  " +
                              given.string() + "\n"),
              std::string::npos)
        << provenance;
    // Network 1 was not overridden, so its source is the installed path with a mark. The searched
    // text starts after the checksum, which is therefore not compared here.
    EXPECT_NE(provenance.find("  config_NetConfigLtmAiOn.txt  " + KorvelSim::DeviceConfigDir() + "/" +
                              KorvelSim::NetworkConfigName(1) + " (installed)\n"),
              std::string::npos)
        << provenance;
    EXPECT_NE(ReadText(out / "report.html").find("href=\"provenance.txt\""), std::string::npos);
    // The installed file is back once the handle exists.
    EXPECT_NE(ReadText(fs::path(KorvelSim::DeviceConfigDir()) / KorvelSim::NetworkConfigName(0)), changed);
}

// Needs no device tree and so has no skip. Both messages fit with their padding into a single
// 64-byte block.
TEST(SimProvenance, Sha256MatchesTheStandardVectors) {
    EXPECT_EQ(KorvelSim::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(KorvelSim::Sha256Hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace KorvelSimTest
