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
    const int usableWidth = std::min(picture.cols & ~1, kMaxSide);
    const int usableHeight = std::min(picture.rows, kMaxSide);
    if (usableWidth < 2 || usableHeight < 1) {
        return false;
    }
    if (usableWidth != picture.cols || usableHeight != picture.rows) {
        picture = picture(cv::Rect(0, 0, usableWidth, usableHeight)).clone();
    }
    return true;
}

void BgrToPlanes(const cv::Mat& bgr, double gain, Yuv422Planes& planes) {
    // One table per call: 8-bit code -> exposed, re-encoded value in 0..1.
    float encoded[256];
    for (int code = 0; code < 256; ++code) {
        const double linear = std::pow(code / 255.0, kGamma) * gain;
        encoded[code] = static_cast<float>(std::pow(std::min(1.0, linear), 1.0 / kGamma));
    }
    const uint32_t width = static_cast<uint32_t>(bgr.cols);
    const uint32_t height = static_cast<uint32_t>(bgr.rows);
    planes.Resize(width, height);
    const uint32_t pairs = width / 2;
    auto to10Bit = [](float value) {
        return static_cast<uint16_t>(std::lround(1023.0f * std::min(1.0f, std::max(0.0f, value))));
    };
    for (uint32_t row = 0; row < height; ++row) {
        const cv::Vec3b* pixels = bgr.ptr<cv::Vec3b>(static_cast<int>(row));
        for (uint32_t pair = 0; pair < pairs; ++pair) {
            float sumU = 0.0f;
            float sumV = 0.0f;
            for (uint32_t side = 0; side < 2; ++side) {
                const uint32_t col = 2 * pair + side;
                const float b = encoded[pixels[col][0]];
                const float g = encoded[pixels[col][1]];
                const float r = encoded[pixels[col][2]];
                const float y = 0.299f * r + 0.587f * g + 0.114f * b;
                planes.y[static_cast<size_t>(row) * width + col] = to10Bit(y);
                sumU += 0.5f + 0.564f * (b - y);
                sumV += 0.5f + 0.713f * (r - y);
            }
            planes.u[static_cast<size_t>(row) * pairs + pair] = to10Bit(0.5f * sumU);
            planes.v[static_cast<size_t>(row) * pairs + pair] = to10Bit(0.5f * sumV);
        }
    }
}

cv::Mat ReadPictureQuietly(const std::string& path) {
    const QuietStderr quiet;
    cv::Mat picture;
    try {
        picture = cv::imread(path, cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
        picture.release();
    }
    return picture;
}

}  // namespace KorvelSim
