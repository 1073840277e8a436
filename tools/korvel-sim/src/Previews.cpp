/*
 * Turns packed 10-bit frames into 8-bit BGR pictures, with or without a tone curve, and writes
 * them side by side with luma histograms. Decoding runs through Render, which unpacks the frame
 * and hands each pixel to a callback before clipping; the plain picture passes one that does
 * nothing, the tone curve one that multiplies by a gain. Curves are applied at full size and the
 * result is scaled afterwards. Missing curves give a grey picture of the same size, so the layout
 * does not change.
 */
#include "Previews.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "Chart.h"
#include "Packer10Bit.h"
#include "Plots.h"

namespace KorvelSim {
namespace {

// Pixel of the frame as RGB 0..1 and its luma, in BT.601 full range.
struct PixelRgb {
    // These may lie outside 0..1, since not every Y, U, V combination is a displayable colour;
    // clipping is left to Render.
    float r;
    float g;
    float b;
    float luma;
};

// `perPixel` receives the pixel by reference and may change r, g and b. Changing luma has no
// effect on the output.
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
            // Both pixels of a pair read the same chroma sample. Subtracting 0.5 centres it, so
            // that grey has values near 0.
            const float u = planes.u[static_cast<size_t>(row) * pairs + col / 2] / 1023.0f - 0.5f;
            const float v = planes.v[static_cast<size_t>(row) * pairs + col / 2] / 1023.0f - 0.5f;
            PixelRgb pixel{y + 1.402f * v, y - 0.344136f * u - 0.714136f * v, y + 1.772f * u, y};
            perPixel(pixel);
            // OpenCV stores B, G, R. The cast rounds and clips, so 1.2 becomes 255 instead of
            // wrapping round.
            out[col] = cv::Vec3b(cv::saturate_cast<uint8_t>(255.0f * pixel.b),
                                 cv::saturate_cast<uint8_t>(255.0f * pixel.g),
                                 cv::saturate_cast<uint8_t>(255.0f * pixel.r));
        }
    }
    return image;
}

}  // namespace

// Only shrinks, keeping the aspect ratio. A picture that already fits is returned as it is, and
// the result then shares its pixels with the input.
cv::Mat ScaleForPreview(const cv::Mat& image, uint32_t maxWidth) {
    if (image.cols <= static_cast<int>(maxWidth)) {
        return image;
    }
    const double scale = static_cast<double>(maxWidth) / image.cols;
    cv::Mat scaled;
    cv::resize(image, scaled, cv::Size(), scale, scale, cv::INTER_AREA);
    return scaled;
}

double ToneGainAt(const uint32_t (&tms)[65], double level) {
    const double position = std::min(1.0, std::max(0.0, level)) * 64.0;
    // Capping at 63 keeps below + 1 inside the table: level 1 gives position 64, entry 63 and t =
    // 1, which is exactly entry 64. Level 0.5 reads entry 32 alone.
    const int below = std::min(63, static_cast<int>(position));
    const double t = position - below;
    return ((1.0 - t) * tms[below] + t * tms[below + 1]) / kTmsScale;
}

cv::Mat PackedToBgr(const uint8_t* packed, uint32_t width, uint32_t height) {
    return Render(packed, width, height, [](PixelRgb&) {});
}

// The gain is looked up by luma and applied equally to r, g and b, so their proportions hold until
// a channel clips.
cv::Mat ApplyToneCurve(const uint8_t* packed, uint32_t width, uint32_t height, const uint32_t (&tms)[65]) {
    // Gain per 10-bit luma code, so the per-pixel work is one lookup.
    std::vector<float> gains(1024);
    for (int code = 0; code < 1024; ++code) {
        gains[code] = static_cast<float>(ToneGainAt(tms, code / 1023.0));
    }
    return Render(packed, width, height, [&gains](PixelRgb& pixel) {
        // Adding a half before truncating recovers the luma code despite float rounding.
        const int code = std::min(1023, std::max(0, static_cast<int>(pixel.luma * 1023.0f + 0.5f)));
        const float gain = gains[code];
        pixel.r *= gain;
        pixel.g *= gain;
        pixel.b *= gain;
    });
}

// Both halves are laid out from the size of `left`, so `right` must have the same size, and both
// must be 8-bit BGR like the canvas. Two 960 x 540 pictures without histograms give a canvas of
// 1928 x 576.
cv::Mat ComposeSideBySide(const cv::Mat& left, const cv::Mat& right, const std::string& leftLabel,
                          const std::string& rightLabel, bool histograms) {
    const int banner = 36;
    const int histogram = histograms ? kHistogramHeight + 8 : 0;
    cv::Mat canvas(left.rows + banner + histogram, left.cols * 2 + 8, CV_8UC3, cv::Scalar(255, 255, 255));
    left.copyTo(canvas(cv::Rect(0, banner, left.cols, left.rows)));
    right.copyTo(canvas(cv::Rect(left.cols + 8, banner, right.cols, right.rows)));
    PutLabel(canvas, leftLabel, {8, 24}, 0.6);
    PutLabel(canvas, rightLabel, {left.cols + 16, 24}, 0.6);
    if (histograms) {
        const int top = banner + left.rows + 8;
        DrawLumaHistogram(canvas, cv::Rect(0, top, left.cols, kHistogramHeight), left);
        DrawLumaHistogram(canvas, cv::Rect(left.cols + 8, top, right.cols, kHistogramHeight), right);
    }
    return canvas;
}

void DrawLumaHistogram(cv::Mat& canvas, cv::Rect area, const cv::Mat& image) {
    constexpr int kBins = 64;
    cv::Mat gray;
    cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
    std::vector<double> counts(kBins, 0.0);
    for (int row = 0; row < gray.rows; ++row) {
        const uint8_t* pixels = gray.ptr<uint8_t>(row);
        for (int col = 0; col < gray.cols; ++col) {
            // Each bin covers four grey codes: 0 to 3 go to bin 0, 252 to 255 to bin 63.
            counts[pixels[col] * kBins / 256] += 1.0;
        }
    }
    // The tallest bin sets the scale, so bar heights cannot be compared between two histograms.
    // The minimum of 1 avoids dividing by zero.
    const double most = std::max(1.0, *std::max_element(counts.begin(), counts.end()));
    cv::rectangle(canvas, area, cv::Scalar(245, 245, 245), cv::FILLED);
    const int labelHeight = 16;
    const int barsHeight = area.height - labelHeight;
    for (int bin = 0; bin < kBins; ++bin) {
        const int x0 = area.x + bin * area.width / kBins;
        const int x1 = area.x + (bin + 1) * area.width / kBins - 1;
        const int height = static_cast<int>(std::lround(counts[bin] / most * (barsHeight - 4)));
        const int shade = 40 + bin * 3;
        cv::rectangle(canvas, {x0, area.y + barsHeight - height}, {x1, area.y + barsHeight},
                      cv::Scalar(shade, shade, shade), cv::FILLED);
    }
    // Share of pixels at the ends of the range, where detail is lost.
    const double total = static_cast<double>(std::max(1, gray.rows * gray.cols));
    char text[96];
    // Black and clipped are the first and last bins, thus codes up to 3 and from 252.
    std::snprintf(text, sizeof(text), "luma histogram: %.1f%% black, %.1f%% clipped",
                  100.0 * counts.front() / total, 100.0 * counts.back() / total);
    PutLabel(canvas, text, {area.x + 4, area.y + area.height - 3}, 0.42);
}

bool SavePicture(const std::string& path, const cv::Mat& picture, std::string& error) {
    bool ok = false;
    try {
        ok = cv::imwrite(path, picture);
    } catch (const cv::Exception&) {
        ok = false;
    }
    if (!ok) {
        error = "cannot write " + path;
    }
    return ok;
}

// Null curves stand for a frame without a result and give plain grey. `size` fixes the output
// size, so that it matches the picture beside it.
cv::Mat AfterImage(const uint8_t* packed, uint32_t width, uint32_t height, const KorvelLtmCurves* curves,
                   cv::Size size) {
    if (curves == nullptr) {
        return cv::Mat(size, CV_8UC3, cv::Scalar(160, 160, 160));
    }
    const cv::Mat after = ApplyToneCurve(packed, width, height, curves->Tms);
    if (after.size() == size) {
        return after;
    }
    cv::Mat scaled;
    cv::resize(after, scaled, size, 0, 0, cv::INTER_AREA);
    return scaled;
}

bool WritePreview(const std::string& path, const uint8_t* packed, uint32_t width, uint32_t height,
                  uint32_t frame, const KorvelLtmCurves* curves, const std::string& note,
                  std::string& error) {
    const cv::Mat before = ScaleForPreview(PackedToBgr(packed, width, height));
    // Taking the size from `before` meets the equal-size rule of ComposeSideBySide.
    const cv::Mat after = AfterImage(packed, width, height, curves, before.size());
    return SavePicture(path,
                       ComposeSideBySide(before, after, "frame " + std::to_string(frame) + ": before",
                                         "after (" + note + ")", true),
                       error);
}

bool WriteAbPreview(const std::string& path, const uint8_t* packed, uint32_t width, uint32_t height,
                    uint32_t frame, const KorvelLtmCurves* curvesA, const KorvelLtmCurves* curvesB,
                    const std::string& noteA, const std::string& noteB, std::string& error) {
    // The plain picture is rendered only for its scaled size, which both sides then share even if
    // one or both have no curves.
    const cv::Size size = ScaleForPreview(PackedToBgr(packed, width, height)).size();
    const cv::Mat a = AfterImage(packed, width, height, curvesA, size);
    const cv::Mat b = AfterImage(packed, width, height, curvesB, size);
    return SavePicture(path,
                       ComposeSideBySide(a, b, "frame " + std::to_string(frame) + " A (" + noteA + ")",
                                         "B (" + noteB + ")", true),
                       error);
}

}  // namespace KorvelSim
