#include "Previews.h"

#include <algorithm>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "Chart.h"
#include "Packer10Bit.h"
#include "Plots.h"

namespace KorvelSim {
namespace {

// Pixel of the frame as RGB 0..1 and its luma, in BT.601 full range.
struct PixelRgb {
    float r;
    float g;
    float b;
    float luma;
};

template <typename PerPixel>
cv::Mat Render(const uint8_t* packed, uint32_t width, uint32_t height, PerPixel perPixel) {
    Yuv422Planes planes;
    UnpackYuv422From10Bit(packed, width, height, planes);
    cv::Mat image(static_cast<int>(height), static_cast<int>(width), CV_8UC3);
    const uint32_t pairs = width / 2;
    for (uint32_t row = 0; row < height; ++row) {
        cv::Vec3b* out = image.ptr<cv::Vec3b>(static_cast<int>(row));
        for (uint32_t col = 0; col < width; ++col) {
            const float y = planes.y[static_cast<size_t>(row) * width + col] / 1023.0f;
            const float u = planes.u[static_cast<size_t>(row) * pairs + col / 2] / 1023.0f - 0.5f;
            const float v = planes.v[static_cast<size_t>(row) * pairs + col / 2] / 1023.0f - 0.5f;
            PixelRgb pixel{y + 1.402f * v, y - 0.344136f * u - 0.714136f * v, y + 1.772f * u, y};
            perPixel(pixel);
            out[col] = cv::Vec3b(cv::saturate_cast<uint8_t>(255.0f * pixel.b),
                                 cv::saturate_cast<uint8_t>(255.0f * pixel.g),
                                 cv::saturate_cast<uint8_t>(255.0f * pixel.r));
        }
    }
    return image;
}

cv::Mat ScaleForPreview(const cv::Mat& image) {
    if (image.cols <= static_cast<int>(kPreviewWidth)) {
        return image;
    }
    const double scale = static_cast<double>(kPreviewWidth) / image.cols;
    cv::Mat scaled;
    cv::resize(image, scaled, cv::Size(), scale, scale, cv::INTER_AREA);
    return scaled;
}

}  // namespace

double ToneGainAt(const uint32_t (&tms)[65], double level) {
    const double position = std::min(1.0, std::max(0.0, level)) * 64.0;
    const int below = std::min(63, static_cast<int>(position));
    const double t = position - below;
    return ((1.0 - t) * tms[below] + t * tms[below + 1]) / kTmsScale;
}

cv::Mat PackedToBgr(const uint8_t* packed, uint32_t width, uint32_t height) {
    return Render(packed, width, height, [](PixelRgb&) {});
}

cv::Mat ApplyToneCurve(const uint8_t* packed, uint32_t width, uint32_t height, const uint32_t (&tms)[65]) {
    // Gain per 10-bit luma code, so the per-pixel work is one lookup.
    std::vector<float> gains(1024);
    for (int code = 0; code < 1024; ++code) {
        gains[code] = static_cast<float>(ToneGainAt(tms, code / 1023.0));
    }
    return Render(packed, width, height, [&gains](PixelRgb& pixel) {
        const int code = std::min(1023, std::max(0, static_cast<int>(pixel.luma * 1023.0f + 0.5f)));
        const float gain = gains[code];
        pixel.r *= gain;
        pixel.g *= gain;
        pixel.b *= gain;
    });
}

bool WritePreview(const std::string& path, const uint8_t* packed, uint32_t width, uint32_t height,
                  uint32_t frame, const KorvelLtmCurves* curves, const std::string& note,
                  std::string& error) {
    const cv::Mat before = ScaleForPreview(PackedToBgr(packed, width, height));
    cv::Mat after;
    if (curves != nullptr) {
        after = ScaleForPreview(ApplyToneCurve(packed, width, height, curves->Tms));
    } else {
        after = cv::Mat(before.size(), CV_8UC3, cv::Scalar(160, 160, 160));
    }
    const int banner = 36;
    cv::Mat canvas(before.rows + banner, before.cols * 2 + 8, CV_8UC3, cv::Scalar(255, 255, 255));
    before.copyTo(canvas(cv::Rect(0, banner, before.cols, before.rows)));
    after.copyTo(canvas(cv::Rect(before.cols + 8, banner, after.cols, after.rows)));
    PutLabel(canvas, "frame " + std::to_string(frame) + ": before", {8, 24}, 0.6);
    PutLabel(canvas, "after (" + note + ")", {before.cols + 16, 24}, 0.6);
    bool ok = false;
    try {
        ok = cv::imwrite(path, canvas);
    } catch (const cv::Exception&) {
        ok = false;
    }
    if (!ok) {
        error = "cannot write " + path;
    }
    return ok;
}

}  // namespace KorvelSim
