// --image: a photograph becomes a clip by an exposure sweep and runs through the library.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "Packer10Bit.h"
#include "PhotoSweepSource.h"
#include "ScratchDir.h"
#include "SimRun.h"

namespace KorvelSimTest {
namespace {

namespace fs = std::filesystem;

// Nine frames make a symmetric triangle: the turn falls on index 4, so each frame moves by one
// stop, index 2 is at 0 halfway up, and index 8 is back at the start.
TEST(PhotoSweep, GoesFromMinusTwoToPlusTwoStopsAndBack) {
    EXPECT_FLOAT_EQ(KorvelSim::PhotoSweepEv(0, 9), -2.0f);
    EXPECT_FLOAT_EQ(KorvelSim::PhotoSweepEv(4, 9), 2.0f);
    EXPECT_FLOAT_EQ(KorvelSim::PhotoSweepEv(8, 9), -2.0f);
    EXPECT_FLOAT_EQ(KorvelSim::PhotoSweepEv(2, 9), 0.0f);
}

TEST(PhotoSweep, FramesBrightenWithTheSweepAndKeepTheOddWidthOut) {
    const fs::path dir = ScratchDir("sweep");
    const fs::path photo = dir / "sweep.png";
    // 65 columns is odd on purpose, as the source must report 64. The odd height of 31 has to
    // survive.
    cv::Mat image(31, 65, CV_8UC3);
    for (int row = 0; row < image.rows; ++row) {
        for (int col = 0; col < image.cols; ++col) {
            // The largest values are 64 * 3 = 192 and 30 * 8 = 240, so neither cast wraps and both
            // gradients stay smooth.
            image.at<cv::Vec3b>(row, col) =
                cv::Vec3b(static_cast<uint8_t>(col * 3), 90, static_cast<uint8_t>(row * 8));
        }
    }
    ASSERT_TRUE(cv::imwrite(photo.string(), image));
    KorvelSim::PhotoSweepSource source;
    std::string error;
    ASSERT_TRUE(source.Open(photo.string(), 0, 0, 9, error)) << error;
    EXPECT_EQ(source.Width(), 64u);
    EXPECT_EQ(source.Height(), 31u);
    std::vector<uint8_t> packed(KorvelSim::PackedFrameBytes(64, 31));
    // Starting below zero lets frame 0 pass even with an all-black luma sum, while the exposure
    // starts at 0 and so must be positive from the first frame.
    double previousLuma = -1.0;
    uint32_t previousExpo = 0;
    // Stops at index 4, the peak of the nine-frame sweep. From index 5 on the exposure falls and
    // the strict comparisons below would fail.
    for (uint32_t index = 0; index <= 4; ++index) {
        KorvelSim::FrameMeta meta = KorvelSim::DefaultFrameMeta(KorvelSim::MetaDefaults{}, index, 64, 31);
        ASSERT_TRUE(source.ReadFrame(index, packed.data(), meta, error));
        KorvelSim::Yuv422Planes planes;
        KorvelSim::UnpackYuv422From10Bit(packed.data(), 64, 31, planes);
        // At most 64 * 31 samples of 1023 are added, about two million, which a double holds
        // exactly.
        double luma = 0.0;
        for (uint16_t sample : planes.y) {
            luma += sample;
        }
        EXPECT_GT(luma, previousLuma) << "frame " << index;
        EXPECT_GT(meta.input.expo, previousExpo) << "frame " << index;
        previousLuma = luma;
        previousExpo = meta.input.expo;
    }
    fs::remove_all(dir);
}

TEST(PhotoRun, PhotographRunsThroughTheLibrary) {
    KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE();
    const fs::path dir = ScratchDir("photo");
    cv::Mat image(360, 640, CV_8UC3);
    cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(255));
    // With a zero kernel size OpenCV derives the kernel from the sigma of 9, which turns the
    // per-pixel noise into soft patches.
    cv::GaussianBlur(image, image, cv::Size(0, 0), 9.0);
    const fs::path photo = dir / "photo.jpg";
    ASSERT_TRUE(cv::imwrite(photo.string(), image));
    const SimResult result =
        RunSim({"--image", photo.string(), "--frames", "16", "--out", (dir / "out").string()}, dir);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("16 frames from exposure sweep of"), std::string::npos) << result.out;
    // One header row and 16 frame rows.
    EXPECT_EQ(ReadCsv(dir / "out" / "curves.csv").size(), 17u);
    fs::remove_all(dir);
}

// The tone curves of every frame (the time column left out).
std::vector<std::string> ToneCurves(const fs::path& csv) {
    std::vector<std::string> rows;
    for (const std::vector<std::string>& row : ReadCsv(csv)) {
        std::string tms;
        // Columns 6 to 70 are the 65 Tms values. The check against row.size() makes a short row
        // give a shorter string instead of reading past its end.
        for (size_t i = 6; i < row.size() && i < 6 + 65; ++i) {
            tms += row[i] + ",";
        }
        // The header row is kept too, so a clip of 8 frames gives 9 entries.
        rows.push_back(tms);
    }
    return rows;
}

TEST(PhotoRun, WithoutMetadataItIsDaylightAndAelvSetsIt) {
    KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE();
    const fs::path dir = ScratchDir("photo_aelv");
    cv::Mat image(180, 320, CV_8UC3);
    cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(255));
    cv::GaussianBlur(image, image, cv::Size(0, 0), 9.0);
    const fs::path photo = dir / "photo.png";
    ASSERT_TRUE(cv::imwrite(photo.string(), image));
    // Each call writes to a folder of its own, so no run overwrites another's curves. The exit
    // code uses EXPECT because a fatal ASSERT cannot return from a lambda that returns a value.
    auto curvesWith = [&](const std::vector<std::string>& extra, const std::string& name) {
        std::vector<std::string> args = {"--image",        photo.string(), "--frames", "8",
                                         "--single-frame", "--quiet",      "--out",    (dir / name).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const SimResult result = RunSim(args, dir);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return ToneCurves(dir / name / "curves.csv");
    };
    const std::vector<std::string> byDefault = curvesWith({}, "default");
    // Also keeps the equality below from passing on two empty results.
    ASSERT_EQ(byDefault.size(), 9u);
    EXPECT_EQ(byDefault, curvesWith({"--aelv", "250"}, "daylight"));
    // A single differing row is enough here; the header is the same in both and cannot cause the
    // difference.
    EXPECT_NE(byDefault, curvesWith({"--aelv", "20"}, "night"));
    fs::remove_all(dir);
}

TEST(PhotoRun, UnreadableImageIsOneErrorLine) {
    const fs::path dir = ScratchDir("photo_bad");
    // The temporary stream is destroyed at the end of this statement, so the text is on disk
    // before the program opens the file.
    std::ofstream(dir / "not.png") << "not an image";
    const SimResult result =
        RunSim({"--image", (dir / "not.png").string(), "--out", (dir / "out").string()}, dir);
    EXPECT_EQ(result.exitCode, 1);
    // Must stop the test on failure, and prints the whole error output to show which extra lines
    // appeared.
    ASSERT_EQ(SimLines(result.err).size(), 1u) << result.err;
    EXPECT_NE(result.err.find("cannot read image"), std::string::npos) << result.err;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace KorvelSimTest
