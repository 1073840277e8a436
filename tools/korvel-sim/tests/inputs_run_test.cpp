// Videos, picture folders, the tone-mapped output, A/B and batch runs, the report page, and the
// error paths of the new inputs, through the real library.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <regex>
#include <set>

#include "ConfigOverride.h"
#include "ScratchDir.h"
#include "SimRun.h"

namespace KorvelSimTest {
namespace {

namespace fs = std::filesystem;

// Makes small clips, pictures and configuration files, runs the simulator on them through RunSim
// and checks the exit code, the messages and the files it writes. ClipFrame draws the one scene
// they share, and WriteClip encodes 24 frames of it. ExpectReportReferencesEveryFile compares a
// report page with its folder in both directions, for single runs, both halves of an A/B run and
// the members of a batch. The later tests cover refused input, where the run must leave the output
// path as it found it.
constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kClipFrames = 24;

// A moving scene: a gradient with a bright disc crossing it and a dark bar.
cv::Mat ClipFrame(int index) {
    cv::Mat frame(kHeight, kWidth, CV_8UC3);
    for (int row = 0; row < kHeight; ++row) {
        for (int col = 0; col < kWidth; ++col) {
            // The sums stay within 8 bits: at the last row and column they reach 119, 149 and 173,
            // so the gradient never wraps.
            frame.at<cv::Vec3b>(row, col) =
                cv::Vec3b(static_cast<uint8_t>(40 + col / 4), static_cast<uint8_t>(60 + row / 2),
                          static_cast<uint8_t>(90 + (col + row) / 6));
        }
    }
    // The centre moves 10 columns a frame, from 20 in frame 0 to 250 in frame 23. The bar is drawn
    // afterwards and so covers the disc where they meet.
    cv::circle(frame, {20 + index * 10, 90}, 30, cv::Scalar(250, 250, 250), cv::FILLED);
    cv::rectangle(frame, {200, 20}, {260, 160}, cv::Scalar(10, 12, 15), cv::FILLED);
    return frame;
}

bool WriteClip(const fs::path& path, int fourcc) {
    cv::VideoWriter writer(path.string(), cv::CAP_ANY, fourcc, 25.0, cv::Size(kWidth, kHeight), true);
    // Whether a codec can be written depends on the OpenCV build; the caller decides what a false
    // result means.
    if (!writer.isOpened()) {
        return false;
    }
    for (int i = 0; i < kClipFrames; ++i) {
        writer.write(ClipFrame(i));
    }
    // Finishes the file. Its size is read on the next line, so this cannot be left to the
    // destructor.
    writer.release();
    return fs::exists(path) && fs::file_size(path) > 0;
}

// Every file in `dir` is linked or shown by its report.html, and every link points to a file.
void ExpectReportReferencesEveryFile(const fs::path& dir) {
    const std::string html = ReadText(dir / "report.html");
    ASSERT_FALSE(html.empty()) << dir;
    std::set<std::string> referenced;
    // Group 1 is the text between the quotes of an href or src attribute.
    const std::regex reference("(?:href|src)=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), reference); it != std::sregex_iterator();
         ++it) {
        referenced.insert((*it)[1]);
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Subfolders need no link of their own, and neither do the page itself and the two
        // captured output files.
        if (entry.is_regular_file() && name != "report.html" && name != "stdout.txt" &&
            name != "stderr.txt") {
            EXPECT_TRUE(referenced.count(name) == 1) << dir << ": report.html does not reference " << name;
        }
    }
    // Targets are taken as paths relative to `dir`, such as a/report.html. A web address or an
    // anchor in the page would therefore fail here.
    for (const std::string& target : referenced) {
        EXPECT_TRUE(fs::exists(dir / target)) << dir << ": report.html references missing " << target;
    }
}

double MeanLumaOfLeftHalf(const fs::path& preview) {
    const cv::Mat image = cv::imread(preview.string(), cv::IMREAD_GRAYSCALE);
    if (image.empty()) {
        // Below any real mean, which lies between 0 and 255.
        return -1.0;
    }
    // Takes rows 40 to 139 and stops 8 columns before the middle, to stay clear of the border
    // between the halves. A preview with fewer than 140 rows would make OpenCV throw.
    return cv::mean(image(cv::Rect(0, 40, image.cols / 2 - 8, 100)))[0];
}

class SimInputs : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(mDir); }
    fs::path mDir = ScratchDir("inputs");
};

TEST_F(SimInputs, VideoClipsRunWithExposureScheduleToneVideoAndChosenPreviews) {
    // The mp4 is scaled up, so that the tone video's halves are scaled down.
    const struct {
        const char* name;
        int fourcc;
        const char* size;
    } clips[] = {{"clip.avi", cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), "320x180"},
                 {"clip.mp4", cv::VideoWriter::fourcc('m', 'p', '4', 'v'), "1280x720"}};
    for (const auto& clip : clips) {
        const fs::path path = mDir / clip.name;
        if (!WriteClip(path, clip.fourcc)) {
            // Records the failure and goes on, so the other format is still tested.
            ADD_FAILURE() << "OpenCV cannot write " << clip.name << " here";
            continue;
        }
        const fs::path out = mDir / (std::string("out-") + clip.name);
        const SimResult result =
            RunSim({"--input", path.string(), "--size", clip.size, "--exposure-schedule", "0:0.25,12:4",
                    "--tone-video", "avi", "--preview-frames", "3,20", "--out", out.string()},
                   mDir / "run");
        ASSERT_EQ(result.exitCode, 0) << clip.name << ": " << result.err;
        EXPECT_NE(result.out.find("24 frames from video " + path.string()), std::string::npos) << result.out;
        // One header row and 24 frames, so 25.
        EXPECT_EQ(ReadCsv(out / "curves.csv").size(), kClipFrames + 1u);
        for (const char* name : {"metadata.png", "tone_map.png", "preview_0003.png", "preview_0020.png"}) {
            EXPECT_TRUE(fs::exists(out / name)) << name;
        }
        // Frame 12 is where the exposure changes, but it was not asked for, so it gets no preview.
        EXPECT_FALSE(fs::exists(out / "preview_0012.png"));
        // Frame 3 at a quarter of the light, frame 20 at four times it.
        EXPECT_LT(MeanLumaOfLeftHalf(out / "preview_0003.png") + 40.0,
                  MeanLumaOfLeftHalf(out / "preview_0020.png"));
        cv::VideoCapture toneVideo((out / "tonemapped.avi").string());
        ASSERT_TRUE(toneVideo.isOpened());
        int frames = 0;
        // Counts the frames by decoding them, which also shows that each can be read and does not
        // rely on a count stored in the file.
        for (cv::Mat frame; toneVideo.read(frame);) {
            ++frames;
        }
        EXPECT_EQ(frames, kClipFrames);
        ExpectReportReferencesEveryFile(out);
        EXPECT_NE(ReadText(out / "report.html").find("--exposure-schedule 0:0.25,12:4"), std::string::npos);
    }
}

TEST_F(SimInputs, PictureFolderGivesOneFrameEachInNameOrderAndPngSequence) {
    const fs::path pictures = mDir / "pictures";
    fs::create_directories(pictures);
    for (int i = 0; i < 5; ++i) {
        cv::Mat frame = ClipFrame(i * 4);
        if (i == 2) {
            cv::resize(frame, frame, cv::Size(2 * kWidth, 2 * kHeight));  // taken to the first one's size
        }
        // Even numbers become PNG and odd ones JPEG, so an order by name has to mix the two types.
        cv::imwrite((pictures / ("shot" + std::to_string(i) + (i % 2 == 0 ? ".png" : ".jpg"))).string(),
                    frame);
    }
    // Must not count as a frame: the summary below still says 5.
    std::ofstream(pictures / "notes.txt") << "not a picture";
    const fs::path out = mDir / "out";
    const SimResult result =
        RunSim({"--input", pictures.string(), "--tone-video", "png", "--out", out.string()}, mDir / "run");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("5 frames from pictures in"), std::string::npos) << result.out;
    for (int i = 0; i < 5; ++i) {
        // The fixed zeros give four digits only while `i` has one digit.
        const cv::Mat frame = cv::imread((out / ("tonemapped_000" + std::to_string(i) + ".png")).string());
        EXPECT_FALSE(frame.empty()) << i;
    }
    ExpectReportReferencesEveryFile(out);
}

TEST_F(SimInputs, AbRunComparesTwoConfigurationSets) {
    const fs::path installed = fs::path(KorvelSim::DeviceConfigDir()) / KorvelSim::NetworkConfigName(0);
    std::string changed = ReadText(installed);
    const size_t at = changed.find("gainCurve = ");
    // Guards the replace below, which would throw if the key were absent.
    ASSERT_NE(at, std::string::npos);
    // Replaces from the key up to its line feed, which stays. Without a later line feed the count
    // runs past the end, and replace stops at the end of the text.
    changed.replace(at, changed.find('\n', at) - at, "gainCurve = 1.5");
    const fs::path configB = mDir / "b.txt";
    std::ofstream(configB, std::ios::binary) << changed;
    const fs::path out = mDir / "ab";
    const SimResult result =
        RunSim({"--size", "320x180", "--frames", "40", "--b-config", "0=" + configB.string(),
                "--preview-frames", "20", "--out", out.string()},
               mDir / "run");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The change of gainCurve has to show in all 40 frames; a B run that silently used the
    // installed file would give none.
    EXPECT_NE(result.out.find("A/B: 40 frames, 40 with curves in both runs, 40 differ"), std::string::npos)
        << result.out;
    for (const char* name : {"ab_curves.png", "ab_summary.txt", "ab_preview_0020.png", "a/report.html",
                             "b/report.html", "a/curves.csv", "b/curves.csv"}) {
        EXPECT_TRUE(fs::exists(out / name)) << name;
    }
    EXPECT_NE(ReadText(out / "ab_summary.txt").find("largest difference"), std::string::npos);
    ExpectReportReferencesEveryFile(out);
    ExpectReportReferencesEveryFile(out / "a");
    ExpectReportReferencesEveryFile(out / "b");
    // The line feed belongs to the search, so that a longer number beginning with 1.5 does not
    // match.
    EXPECT_EQ(ReadText(installed).find("gainCurve = 1.5\n"), std::string::npos)
        << "B's file was left installed";
}

TEST_F(SimInputs, BatchRunsEveryClipFolderAndPictureIntoItsOwnFolder) {
    const fs::path batch = mDir / "batch";
    fs::create_directories(batch / "pictures");
    ASSERT_TRUE(WriteClip(batch / "clip.avi", cv::VideoWriter::fourcc('M', 'J', 'P', 'G')));
    for (int i = 0; i < 3; ++i) {
        cv::imwrite((batch / "pictures" / ("p" + std::to_string(i) + ".png")).string(), ClipFrame(i));
    }
    cv::imwrite((batch / "photo.png").string(), ClipFrame(5));
    // Neither clip nor picture, so the batch below still has 3 inputs.
    std::ofstream(batch / "readme.txt") << "skipped";
    const fs::path out = mDir / "out";
    const SimResult result =
        RunSim({"--batch", batch.string(), "--frames", "10", "--quiet", "--out", out.string()}, mDir / "run");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;
    EXPECT_NE(result.out.find("batch of 3 inputs"), std::string::npos) << result.out;
    const std::string index = ReadText(out / "index.html");
    for (const char* name : {"clip.avi", "pictures", "photo.png"}) {
        EXPECT_TRUE(fs::exists(out / name / "curves.csv")) << name;
        ExpectReportReferencesEveryFile(out / name);
        EXPECT_NE(index.find(std::string("href=\"") + name + "/report.html\""), std::string::npos) << name;
    }
    // The folder holds 3 pictures, so --frames 10 only limits and does not repeat: 3 rows and a
    // header.
    EXPECT_EQ(ReadCsv(out / "pictures" / "curves.csv").size(), 4u);
    // A single picture is repeated for as many frames as asked: 10 rows and a header.
    EXPECT_EQ(ReadCsv(out / "photo.png" / "curves.csv").size(), 11u);
    ExpectReportReferencesEveryFile(out);
}

TEST_F(SimInputs, EveryNewErrorGivesOneLineNoLibraryNoiseAndLeavesTheFolderAsFound) {
    const fs::path junk = mDir / "junk.mp4";
    std::ofstream(junk) << "this is no video";
    const fs::path fakePng = mDir / "fake.png";
    std::ofstream(fakePng) << "this is no picture";
    fs::create_directories(mDir / "empty");
    fs::create_directories(mDir / "broken");
    // Starts with the genuine PNG signature, so looking at the name or the first bytes is not
    // enough and the failure comes only from decoding.
    std::ofstream(mDir / "broken" / "a.png") << "\x89PNG\r\n\x1a\n broken";
    // A PNG whose image data fails its checksum: libpng reports it on its own.
    cv::imwrite((mDir / "whole.png").string(), ClipFrame(1));
    std::string png = ReadText(mDir / "whole.png");
    // An exclusive or with a value other than zero always changes the byte, and the middle of the
    // file lies in the image data, away from the header.
    png[png.size() / 2] = static_cast<char>(png[png.size() / 2] ^ 0x55);
    std::ofstream(mDir / "corrupt.png", std::ios::binary) << png;
    const fs::path fileInTheWay = mDir / "taken";
    std::ofstream(fileInTheWay) << "x";
    const fs::path raw = mDir / "clip.raw";
    // Empty, and yet its case expects exit code 2 and the message about --exposure: the options
    // have to be judged before the content of the clip.
    std::ofstream(raw) << "";

    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string expected;
    } cases[] = {
        {{"--input", junk.string()}, 1, "cannot decode video " + junk.string() + " (not a format"},
        {{"--input", (mDir / "none.mp4").string()}, 1, "none.mp4 does not exist"},
        {{"--input", (mDir / "empty").string()}, 1, "holds no pictures"},
        {{"--input", (mDir / "broken").string()}, 1, "cannot decode picture"},
        {{"--image", fakePng.string()}, 1, "cannot read image"},
        {{"--image", (mDir / "corrupt.png").string()}, 1, "cannot read image"},
        {{"--config-dir", (mDir / "empty").string()}, 1, "holds no NetConfigLtm*.txt"},
        {{"--config-dir", (mDir / "nowhere").string()}, 1, "does not exist"},
        {{"--batch", (mDir / "empty").string()}, 1, "holds no clips, picture folders or pictures"},
        {{"--input", raw.string(), "--size", "320x180", "--exposure", "2"},
         2,
         "raw frames are used as they are"},
        {{"--check-config", (mDir / "nowhere.txt").string()}, 1, "nowhere.txt does not exist"},
    };
    for (const auto& c : cases) {
        const fs::path out = mDir / "out";
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--out", out.string()});
        const SimResult result = RunSim(args, mDir / "run");
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args[1] << ": " << result.err;
        EXPECT_EQ(result.err.rfind("korvel-sim: error: ", 0), 0u) << result.err;
        // Exactly one line feed, so a message printed by an image or video library next to the
        // program's own would be noticed.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1)
            << "not one line: " << result.err;
        EXPECT_NE(result.err.find(c.expected), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(out)) << c.args[1] << " made the output folder";
    }

    // A folder that was there keeps what it held; a file in the way is named.
    const fs::path kept = mDir / "kept";
    fs::create_directories(kept);
    // Has the name of a file that a successful run writes, so a run that cleared or overwrote
    // outputs before failing would show here.
    std::ofstream(kept / "curves.csv") << "an earlier run";
    const SimResult failed = RunSim({"--input", junk.string(), "--out", kept.string()}, mDir / "run");
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(ReadText(kept / "curves.csv"), "an earlier run");
    const SimResult inTheWay =
        RunSim({"--frames", "2", "--size", "320x180", "--out", fileInTheWay.string()}, mDir / "run");
    EXPECT_EQ(inTheWay.exitCode, 1);
    EXPECT_NE(inTheWay.err.find("a file of that name is in the way"), std::string::npos) << inTheWay.err;
}

TEST_F(SimInputs, DamagedJpegRunsWithoutTheDecodersWarnings) {
    cv::imwrite((mDir / "whole.jpg").string(), ClipFrame(3));
    std::string bytes = ReadText(mDir / "whole.jpg");
    // The first half keeps the header and the start of the picture. The decoder can still return
    // an image from it, so the run succeeds, unlike the damaged PNG above.
    std::ofstream(mDir / "cut.jpg", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    const SimResult result = RunSim({"--image", (mDir / "cut.jpg").string(), "--frames", "3", "--quiet",
                                     "--out", (mDir / "out").string()},
                                    mDir / "run");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;  // no "Premature end of JPEG file"
}

TEST_F(SimInputs, CheckConfigReportsLinesAndExitCode) {
    const fs::path installed = fs::path(KorvelSim::DeviceConfigDir()) / KorvelSim::NetworkConfigName(0);
    const SimResult clean = RunSim({"--check-config", installed.string()}, mDir / "run");
    EXPECT_EQ(clean.exitCode, 0) << clean.out << clean.err;
    EXPECT_NE(clean.out.find("0 errors, 0 warnings ("), std::string::npos) << clean.out;
    // A file without errors is also tried out: the check creates the network and runs 3 frames
    // with it.
    EXPECT_NE(clean.out.find("; network 0 created and ran 3 frames: curves in range"), std::string::npos)
        << clean.out;

    const fs::path bad = mDir / "bad.txt";
    // With N line feeds in the installed text, the one added in front puts gainCurve on line N +
    // 2, and the one behind it leaves an empty line N + 3. For 20 line feeds that is 22 and 23,
    // the sums used below.
    std::ofstream(bad, std::ios::binary) << ReadText(installed) << "\ngainCurve = abc\n";
    const SimResult dirty = RunSim({"--check-config", bad.string()}, mDir / "run");
    // Findings are the result asked for, so they are read from standard output, while the exit
    // code still reports the failure.
    EXPECT_EQ(dirty.exitCode, 1);
    const std::string text = ReadText(installed);
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    EXPECT_NE(dirty.out.find(bad.string() + ":" + std::to_string(lines + 2) +
                             ": warning: gainCurve: 'abc' is not a number; the library reads 0"),
              std::string::npos)
        << dirty.out;
    EXPECT_NE(dirty.out.find(":" + std::to_string(lines + 3) + ": error: the file ends with a line feed"),
              std::string::npos)
        << dirty.out;
    EXPECT_NE(dirty.out.find("the library refuses it: "), std::string::npos) << dirty.out;
}

}  // namespace
}  // namespace KorvelSimTest
