/*
 * Turns a packed 10-bit 4:2:2 frame into preview pictures. The frame is unpacked into planes,
 * resized to the shown size and made float; it then goes to BGR either directly or after the tone
 * and saturation curves have been applied. The two writers pair two such pictures under labels
 * with histograms and save the result, with a flat grey half standing in where there are no
 * curves. No state is kept between calls, and a failed save comes back as false plus an error
 * text.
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

// Linear interpolation of `points` evenly spaced values over 0..1, divided by `scale`.
template <size_t N>
float CurveAt(const uint32_t (&curve)[N], float level, float scale) {
    // N points span N - 1 segments. Capping the index at N - 2 keeps the read of the next point
    // inside the array: with 65 points, level 1.0 gives position 64, index 63 and t = 1, which is
    // exactly the last point.
    const float position = std::min(1.0f, std::max(0.0f, level)) * static_cast<float>(N - 1);
    const int below = std::min(static_cast<int>(N) - 2, static_cast<int>(position));
    const float t = position - static_cast<float>(below);
    return ((1.0f - t) * static_cast<float>(curve[below]) + t * static_cast<float>(curve[below + 1])) / scale;
}

// RGB of (Y, Cb, Cr), BT.601 full range, into an 8-bit BGR pixel.
cv::Vec3b ToBgr(float y, float cb, float cr) {
    // Expects cb and cr centred on zero. The cast rounds and clamps, so a colour outside the cube
    // sticks at 0 or 255 instead of wrapping round.
    return cv::Vec3b(cv::saturate_cast<uint8_t>(255.0f * (y + 1.772f * cb)),
                     cv::saturate_cast<uint8_t>(255.0f * (y - 0.344136f * cb - 0.714136f * cr)),
                     cv::saturate_cast<uint8_t>(255.0f * (y + 1.402f * cr)));
}

// The largest k in 0..1 for which Y + k * d stays in 0..1 for each channel's chroma part d.
float GamutFactor(float y, float cb, float cr) {
    float k = 1.0f;
    // The three values are the B, G and R chroma parts from ToBgr, and the tightest one decides.
    // For y = 0.8, cb = 0, cr = 0.4 red would reach 1.36, so k = 0.2 / 0.561 = 0.36. Sharing one k
    // between both components keeps the hue.
    for (const float d : {1.772f * cb, -0.344136f * cb - 0.714136f * cr, 1.402f * cr}) {
        if (d > 0.0f && y + d > 1.0f) {
            k = std::min(k, (1.0f - y) / d);
        } else if (d < 0.0f && y + d < 0.0f) {
            k = std::min(k, y / -d);
        }
    }
    // With y outside 0..1 the quotients above can turn negative, which would flip the hue; zero
    // gives plain grey instead.
    return std::max(0.0f, k);
}

}  // namespace

cv::Size PreviewSize(uint32_t width, uint32_t height, uint32_t maxWidth) {
    // Narrow frames are never enlarged. Returning here also means width is above zero at the
    // division below.
    if (width <= maxWidth) {
        return cv::Size(static_cast<int>(width), static_cast<int>(height));
    }
    // At least one row: a 4000 x 2 picture is 960 x 1, not 960 x 0.
    const long rows = std::lround(static_cast<double>(height) * maxWidth / width);
    return cv::Size(static_cast<int>(maxWidth), static_cast<int>(std::max(1L, rows)));
}

cv::Mat ScaleForPreview(const cv::Mat& image, uint32_t maxWidth) {
    const cv::Size size =
        PreviewSize(static_cast<uint32_t>(image.cols), static_cast<uint32_t>(image.rows), maxWidth);
    // The returned Mat shares its pixels with the input, so drawing on it would alter the original
    // too.
    if (size == image.size()) {
        return image;
    }
    cv::Mat scaled;
    cv::resize(image, scaled, size, 0, 0, cv::INTER_AREA);
    return scaled;
}

ScaledYuv UnpackScaled(const uint8_t* packed, uint32_t width, uint32_t height, cv::Size size) {
    Yuv422Planes planes;
    UnpackYuv422From10Bit(packed, width, height, planes);
    const int rows = static_cast<int>(height);
    // These headers only wrap the unpacked buffers without copying, so `planes` has to outlive
    // them. Chroma has half the columns but all the rows.
    const cv::Mat y16(rows, static_cast<int>(width), CV_16U, planes.y.data());
    const cv::Mat u16(rows, static_cast<int>(width / 2), CV_16U, planes.u.data());
    const cv::Mat v16(rows, static_cast<int>(width / 2), CV_16U, planes.v.data());
    ScaledYuv yuv;
    // Shrunk while still 16-bit codes, then made real: the full-size planes are never converted.
    auto scale = [&size](const cv::Mat& plane, double offset, cv::Mat& out) {
        cv::Mat shrunk = plane;
        if (plane.size() != size) {
            // Averaging is used when the plane has more columns than the target, so fine detail
            // does not alias. Otherwise linear interpolation is used, as when the 320 chroma
            // columns of a 640-wide frame are widened to match its luma.
            cv::resize(plane, shrunk, size, 0, 0,
                       plane.cols > size.width ? cv::INTER_AREA : cv::INTER_LINEAR);
        }
        shrunk.convertTo(out, CV_32F, 1.0 / 1023.0, offset);
    };
    // All three planes end up at the same size, which the per-pixel loops below rely on. Code 1023
    // becomes 1.0 in luma; the chroma offset puts code 512 at about 0.0005, practically grey.
    scale(y16, 0.0, yuv.y);
    scale(u16, -0.5, yuv.cb);
    scale(v16, -0.5, yuv.cr);
    return yuv;
}

cv::Mat YuvToBgr(const ScaledYuv& yuv) {
    cv::Mat image(yuv.y.size(), CV_8UC3);
    for (int row = 0; row < image.rows; ++row) {
        const float* y = yuv.y.ptr<float>(row);
        const float* cb = yuv.cb.ptr<float>(row);
        const float* cr = yuv.cr.ptr<float>(row);
        cv::Vec3b* out = image.ptr<cv::Vec3b>(row);
        for (int col = 0; col < image.cols; ++col) {
            out[col] = ToBgr(y[col], cb[col], cr[col]);
        }
    }
    return image;
}

cv::Mat ApplyCurves(const ScaledYuv& yuv, const KorvelLtmCurves& curves) {
    // The pipeline reads the curves at a local luma: here the luma smoothed over about 1/64 of the
    // picture's width, at whatever size the picture is shown.
    cv::Mat local;
    // A 960-wide picture gets a sigma of 15. The floor of 1 takes over below 64 columns, so that
    // small pictures are still smoothed.
    const double sigma = std::max(1.0, yuv.y.cols / 64.0);
    // A zero kernel size lets OpenCV derive it from sigma, and mirroring at the border keeps the
    // edges from being pulled towards black.
    cv::GaussianBlur(yuv.y, local, cv::Size(0, 0), sigma, sigma, cv::BORDER_REFLECT);
    cv::Mat image(yuv.y.size(), CV_8UC3);
    for (int row = 0; row < image.rows; ++row) {
        const float* y = yuv.y.ptr<float>(row);
        const float* level = local.ptr<float>(row);
        const float* cb = yuv.cb.ptr<float>(row);
        const float* cr = yuv.cr.ptr<float>(row);
        cv::Vec3b* out = image.ptr<cv::Vec3b>(row);
        for (int col = 0; col < image.cols; ++col) {
            // The curves are indexed by the smoothed luma, but the gain multiplies the pixel's own
            // luma. Neighbouring pixels therefore get nearly the same gain and fine contrast
            // survives.
            const float gain = CurveAt(curves.Tms, level[col], static_cast<float>(kTmsScale));
            const float positive = CurveAt(curves.Csp, level[col], static_cast<float>(kColourScale));
            const float negative = CurveAt(curves.Csn, level[col], static_cast<float>(kColourScale));
            const float toned = std::min(1.0f, std::max(0.0f, y[col]) * gain);
            // 1.5 is neutral: chroma follows the tone gain, so colourfulness keeps its relation to luma.
            float cbOut = cb[col] * gain * (cb[col] >= 0.0f ? positive : negative) / 1.5f;
            // Each component picks its curve by its own sign, so one pixel can use both. With gain
            // 2 and a Csn value of 1.2, a component of -0.1 becomes -0.1 * 2 * 1.2 / 1.5 = -0.16.
            float crOut = cr[col] * gain * (cr[col] >= 0.0f ? positive : negative) / 1.5f;
            // Has to follow the clamp of luma, since the room left for chroma depends on it. At a
            // toned luma of 1.0 the factor is 0 for any colour, so blown highlights turn white.
            const float fit = GamutFactor(toned, cbOut, crOut);
            cbOut *= fit;
            crOut *= fit;
            out[col] = ToBgr(toned, cbOut, crOut);
        }
    }
    return image;
}

// The same interpolation as CurveAt, in double and for Tms alone. Level 0.25 lands on point 16,
// and a stored 8192 reads as a gain of about 2.
double ToneGainAt(const uint32_t (&tms)[65], double level) {
    const double position = std::min(1.0, std::max(0.0, level)) * 64.0;
    const int below = std::min(63, static_cast<int>(position));
    const double t = position - below;
    return ((1.0 - t) * tms[below] + t * tms[below + 1]) / kTmsScale;
}

cv::Mat PackedToBgr(const uint8_t* packed, uint32_t width, uint32_t height) {
    // Asking for the frame's own size leaves luma unresized; only chroma is widened.
    return YuvToBgr(
        UnpackScaled(packed, width, height, cv::Size(static_cast<int>(width), static_cast<int>(height))));
}

cv::Mat ComposeSideBySide(const cv::Mat& left, const cv::Mat& right, const std::string& leftLabel,
                          const std::string& rightLabel, bool histograms) {
    const int banner = 36;
    const int histogram = histograms ? kHistogramHeight + 8 : 0;
    // The canvas is sized from `left` alone, so `right` must have the same size. Two 960 x 540
    // halves with histograms give 1928 x 694: an 8-pixel gutter, a 36-pixel banner and 118 rows
    // for the gap and histogram.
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
            // Each bin covers four grey levels: 0 to 3 fall in bin 0, and 255 * 64 / 256 gives bin
            // 63.
            counts[pixels[col] * kBins / 256] += 1.0;
        }
    }
    // Bars are relative to the fullest bin of this image, so two histograms side by side compare
    // in shape, not in absolute counts.
    const double most = std::max(1.0, *std::max_element(counts.begin(), counts.end()));
    cv::rectangle(canvas, area, cv::Scalar(245, 245, 245), cv::FILLED);
    const int labelHeight = 16;
    const int barsHeight = area.height - labelHeight;
    for (int bin = 0; bin < kBins; ++bin) {
        // Both edges are computed from the bin index rather than by adding up a bar width, so
        // rounding does not accumulate and the last bar ends at the area's right edge.
        const int x0 = area.x + bin * area.width / kBins;
        const int x1 = area.x + (bin + 1) * area.width / kBins - 1;
        const int height = static_cast<int>(std::lround(counts[bin] / most * (barsHeight - 4)));
        // Runs from 40 to 229, so even the brightest bar stays darker than the 245 background.
        const int shade = 40 + bin * 3;
        cv::rectangle(canvas, {x0, area.y + barsHeight - height}, {x1, area.y + barsHeight},
                      cv::Scalar(shade, shade, shade), cv::FILLED);
    }
    // Share of pixels at the ends of the range, where detail is lost.
    const double total = static_cast<double>(std::max(1, gray.rows * gray.cols));
    char text[96];
    // Black and clipped mean the end bins, so luma 0 to 3 and 252 to 255, not just the exact
    // extremes.
    std::snprintf(text, sizeof(text), "luma histogram: %.1f%% black, %.1f%% clipped",
                  100.0 * counts.front() / total, 100.0 * counts.back() / total);
    PutLabel(canvas, text, {area.x + 4, area.y + area.height - 3}, 0.42);
}

bool SavePicture(const std::string& path, const cv::Mat& picture, std::string& error) {
    bool ok = false;
    // imwrite can fail by returning false or by throwing, for example on an unknown file
    // extension. Both end in the same message, and `error` is left untouched on success.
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

cv::Mat AfterImage(const uint8_t* packed, uint32_t width, uint32_t height, const KorvelLtmCurves* curves,
                   cv::Size size) {
    if (curves == nullptr) {
        return cv::Mat(size, CV_8UC3, cv::Scalar(160, 160, 160));
    }
    return ApplyCurves(UnpackScaled(packed, width, height, size), *curves);
}

bool WritePreview(const std::string& path, const uint8_t* packed, uint32_t width, uint32_t height,
                  uint32_t frame, const KorvelLtmCurves* curves, const std::string& note,
                  std::string& error) {
    // Unpacked once and used for both halves, which also guarantees that they match in size.
    const ScaledYuv yuv = UnpackScaled(packed, width, height, PreviewSize(width, height, kPreviewWidth));
    const cv::Mat before = YuvToBgr(yuv);
    const cv::Mat after = curves != nullptr ? ApplyCurves(yuv, *curves)
                                            : cv::Mat(before.size(), CV_8UC3, cv::Scalar(160, 160, 160));
    return SavePicture(path,
                       ComposeSideBySide(before, after, "frame " + std::to_string(frame) + ": before",
                                         "after (" + note + ")", true),
                       error);
}

bool WriteAbPreview(const std::string& path, const uint8_t* packed, uint32_t width, uint32_t height,
                    uint32_t frame, const KorvelLtmCurves* curvesA, const KorvelLtmCurves* curvesB,
                    const std::string& noteA, const std::string& noteB, std::string& error) {
    // One size serves both runs, as the composition needs equal halves. Either run may lack curves
    // independently of the other.
    const cv::Size size = PreviewSize(width, height, kPreviewWidth);
    const cv::Mat a = AfterImage(packed, width, height, curvesA, size);
    const cv::Mat b = AfterImage(packed, width, height, curvesB, size);
    return SavePicture(path,
                       ComposeSideBySide(a, b, "frame " + std::to_string(frame) + " A (" + noteA + ")",
                                         "B (" + noteB + ")", true),
                       error);
}

}  // namespace KorvelSim
