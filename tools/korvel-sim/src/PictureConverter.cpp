/*
 * Prepares 8-bit pictures for the simulator: reading, fitting to an even-width frame,
 * letterboxing, and conversion to 10-bit planes with an exposure gain. FitPicture gives the even
 * width that BgrToPlanes relies on, and the per-pixel YUV work is left to the EncodedBgrToPlanes
 * template.
 */
#include "PictureConverter.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "QuietStderr.h"

namespace KorvelSim {
namespace {

constexpr double kGamma = 2.2;
constexpr int kMaxSide = 65534;  // the frame record holds 16-bit sizes

}  // namespace

bool FitPicture(cv::Mat& picture, uint32_t width, uint32_t height) {
    if (width != 0 && (picture.cols != static_cast<int>(width) || picture.rows != static_cast<int>(height))) {
        cv::resize(picture, picture, cv::Size(static_cast<int>(width), static_cast<int>(height)), 0, 0,
                   cv::INTER_AREA);
    }
    // The limit is itself even, so the width stays even after min: 4001 columns become 4000, 70001
    // become 65534.
    const int usableWidth = std::min(picture.cols & ~1, kMaxSide);
    const int usableHeight = std::min(picture.rows, kMaxSide);
    if (usableWidth < 2 || usableHeight < 1) {
        return false;
    }
    if (usableWidth != picture.cols || usableHeight != picture.rows) {
        // The crop keeps the top left part; clone gives it its own memory instead of a view into
        // the larger picture.
        picture = picture(cv::Rect(0, 0, usableWidth, usableHeight)).clone();
    }
    return true;
}

cv::Mat LetterboxPicture(const cv::Mat& picture, int width, int height) {
    if (picture.cols == width && picture.rows == height) {
        // No copy of the pixels is made here: the result shares them with the argument.
        return picture;
    }
    // The tighter side decides: 4000 x 3000 into 1920 x 1080 gives min(0.48, 0.36), so 1440 x 1080
    // with 240 black columns left and right.
    const double scale =
        std::min(static_cast<double>(width) / picture.cols, static_cast<double>(height) / picture.rows);
    const int fitWidth = std::min(width, std::max(1, static_cast<int>(std::lround(picture.cols * scale))));
    const int fitHeight = std::min(height, std::max(1, static_cast<int>(std::lround(picture.rows * scale))));
    cv::Mat canvas(height, width, picture.type(), cv::Scalar::all(0));
    cv::Mat fitted;
    cv::resize(picture, fitted, cv::Size(fitWidth, fitHeight), 0, 0, cv::INTER_AREA);
    fitted.copyTo(canvas(cv::Rect((width - fitWidth) / 2, (height - fitHeight) / 2, fitWidth, fitHeight)));
    return canvas;
}

void BgrToPlanes(const cv::Mat& bgr, double gain, Yuv422Planes& planes) {
    // One table per call: 8-bit code -> exposed, re-encoded value in 0..1.
    float encoded[256];
    for (int code = 0; code < 256; ++code) {
        // The table limits pow to 512 calls per picture. Code 128 with gain 2 is about 0.220 in
        // linear light, 0.439 after the gain and 0.688 encoded.
        const double linear = std::pow(code / 255.0, kGamma) * gain;
        encoded[code] = static_cast<float>(std::pow(std::min(1.0, linear), 1.0 / kGamma));
    }
    EncodedBgrToPlanes<uint8_t>(
        bgr, [&encoded](uint8_t code) { return encoded[code]; }, planes);
}

cv::Mat ReadPictureQuietly(const std::string& path) {
    const QuietStderr quiet;
    cv::Mat picture;
    try {
        picture = cv::imread(path, cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
        // A decoder exception ends like an ordinary failed read, with an empty picture.
        picture.release();
    }
    return picture;
}

}  // namespace KorvelSim
