// What a run writes beside the curves, through the real library: the tone video at the clip's own
// rate, picture folders with each picture's shape and name, and pictures of extreme shape.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "ScratchDir.h"
#include "SimRun.h"

namespace KorvelSimTest {
namespace {

namespace fs = std::filesystem;

// Builds a BGR test picture: blue rises from left to right, green from top to bottom, and red is
// flat and set by the seed, so successive seeds give different frames. At width 320, column 160
// has blue 60 + 160 * 120 / 320 = 120. No pixel is darker than (60, 80, 100), whose norm is about
// 141, which lets a test tell picture from black. Seeds from 0 to 31 keep red within 255.
cv::Mat Scene(int width, int height, int seed) {
    cv::Mat frame(height, width, CV_8UC3);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            frame.at<cv::Vec3b>(row, col) = cv::Vec3b(static_cast<uint8_t>(60 + (col * 120) / width),
                                                      static_cast<uint8_t>(80 + (row * 100) / height),
                                                      static_cast<uint8_t>(100 + seed * 5));
        }
    }
    return frame;
}

class SimOutputs : public ::testing::Test {
protected:
    // gtest calls this even when a fatal assertion ends the test early, so the folder does not
    // outlive a failed run.
    void TearDown() override { fs::remove_all(mDir); }
    fs::path mDir = ScratchDir("outputs");
};

TEST_F(SimOutputs, ToneVideoPlaysAtTheClipsOwnRate) {
    KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE();
    // Two different rates, so that a constant rate in the output could not pass for both.
    for (const double fps : {20.0, 50.0}) {
        const fs::path clip = mDir / "clip.avi";
        {
            // The enclosing block ends the writer's life before the run starts. Its destructor
            // finishes the AVI file, which would otherwise be incomplete when it is read.
            cv::VideoWriter writer(clip.string(), cv::CAP_OPENCV_MJPEG,
                                   cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, cv::Size(320, 180),
                                   true);
            ASSERT_TRUE(writer.isOpened());
            for (int i = 0; i < 6; ++i) {
                writer.write(Scene(320, 180, i));
            }
        }
        const fs::path out = mDir / "out";
        const SimResult result =
            RunSim({"--input", clip.string(), "--tone-video", "avi", "--quiet", "--out", out.string()},
                   mDir / "run");
        ASSERT_EQ(result.exitCode, 0) << result.err;
        cv::VideoCapture video((out / "tonemapped.avi").string(), cv::CAP_OPENCV_MJPEG);
        ASSERT_TRUE(video.isOpened());
        EXPECT_DOUBLE_EQ(video.get(cv::CAP_PROP_FPS), fps);
    }
}

// The page shows a filmstrip of the tone-mapped frames (and plays the .webm), not a list of links.
TEST_F(SimOutputs, ReportShowsAFilmstripAndPlaysTheWebm) {
    KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE();
    for (const std::string kind : {"avi", "webm", "png"}) {
        // One folder per kind, so a report or video left by an earlier round cannot satisfy the
        // checks of a later one.
        const fs::path out = mDir / ("out-" + kind);
        const SimResult result = RunSim(
            {"--size", "320x180", "--frames", "12", "--tone-video", kind, "--quiet", "--out", out.string()},
            mDir / "run");
        ASSERT_EQ(result.exitCode, 0) << kind << ": " << result.err;
        const std::string html = ReadText(out / "report.html");
        const cv::Mat strip = cv::imread((out / "filmstrip.png").string());
        // imread returns an empty picture with zero columns when the file is missing, so this also
        // fails if no filmstrip was written.
        EXPECT_GT(strip.cols, 3 * 400) << kind;  // four frames a row
        EXPECT_NE(html.find("<img src=\"filmstrip.png\""), std::string::npos) << kind;
        // Compares two truth values: the page must have a video element for webm and must not have
        // one for avi or png.
        EXPECT_EQ(html.find("<video") != std::string::npos, kind == "webm") << kind;
        if (kind == "webm") {
            cv::VideoCapture video((out / "tonemapped.webm").string(), cv::CAP_FFMPEG);
            ASSERT_TRUE(video.isOpened());
            int frames = 0;
            // Counts the frames by decoding them, which does not depend on a frame count stored in
            // the container. The total must match the 12 asked for.
            for (cv::Mat frame; video.read(frame);) {
                ++frames;
            }
            EXPECT_EQ(frames, 12);
        }
        if (kind == "png") {
            EXPECT_NE(html.find("<details><summary>every frame (12 pictures)</summary>"), std::string::npos);
        }
    }
}

TEST_F(SimOutputs, PictureFoldersKeepEachPicturesShapeAndName) {
    KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE();
    const fs::path pictures = mDir / "pictures";
    fs::create_directories(pictures);
    // The names put the landscape first, so the portrait is frame 1 and shows up in
    // tonemapped_0001.png. The comma in the second name is there for the CSV check at the end.
    cv::imwrite((pictures / "a landscape.png").string(), Scene(320, 180, 0));
    cv::imwrite((pictures / "b, portrait.png").string(), Scene(90, 160, 1));  // taken into 320 x 180
    const fs::path out = mDir / "out";
    const SimResult result =
        RunSim({"--input", pictures.string(), "--tone-video", "png", "--quiet", "--out", out.string()},
               mDir / "run");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The portrait sits in the middle, between black bars, instead of being stretched.
    const cv::Mat frame = cv::imread((out / "tonemapped_0001.png").string());
    ASSERT_FALSE(frame.empty());
    const int row = 36 + 90;  // the middle of the "before" half, under its label
    // Fitted to a height of 180, the 90 x 160 portrait is about 101 pixels wide and covers roughly
    // columns 109 to 211 of 320. Column 10 is therefore in the left bar and column 160 in the
    // picture.
    EXPECT_LT(cv::norm(frame.at<cv::Vec3b>(row, 10)), 10.0);
    EXPECT_GT(cv::norm(frame.at<cv::Vec3b>(row, 160)), 100.0);
    EXPECT_NE(result.out.find("blends each picture into the next"), std::string::npos) << result.out;
    const std::string csv = ReadText(out / "curves.csv");
    EXPECT_NE(csv.find(",a landscape.png,10000,256,"), std::string::npos) << csv;
    // A name with a comma has to be quoted, or it would split into two CSV fields. The name
    // without one stays unquoted.
    EXPECT_NE(csv.find(",\"b, portrait.png\",10000,256,"), std::string::npos) << csv;
}

TEST_F(SimOutputs, AVeryWideShortPictureRunsToTheEnd) {
    KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE();
    const fs::path pictures = mDir / "strip";
    fs::create_directories(pictures);
    // Scaled to a width of 960, this picture would be 2 * 960 / 4000 = 0.48 pixels high. That
    // truncates to zero, a size OpenCV cannot resize to, so the height has to be kept at one pixel
    // or more.
    cv::imwrite((pictures / "strip.png").string(), Scene(4000, 2, 0));
    const fs::path out = mDir / "out";
    const SimResult result =
        RunSim({"--input", pictures.string(), "--tone-video", "avi", "--quiet", "--out", out.string()},
               mDir / "run");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const cv::Mat preview = cv::imread((out / "preview_0000.png").string());
    ASSERT_FALSE(preview.empty());
    // 1928 pixels in all, twice the 960-pixel width plus 8, so the preview keeps its full width
    // however flat the picture is.
    EXPECT_EQ(preview.cols, 2 * 960 + 8);
}

}  // namespace
}  // namespace KorvelSimTest
