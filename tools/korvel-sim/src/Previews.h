// Before/after previews of single frames with the frame's output curves applied.
//
// "After" follows the image pipeline's rule for the three curves: at each pixel the tone gain g
// (Tms / 4095.875) and the saturation s (Csp / 255.75 for a chroma component >= 0, Csn / 255.75
// for one < 0) are read at the smoothed local luma; Y' = min(1, Y g), C' = C g s / 1.5 for Cb and
// Cr (1.5 neutral), and a colour that leaves the RGB cube has both chroma components scaled down
// together until it fits. Pictures are shrunk first and tone-mapped at the size they are shown.
#ifndef KORVEL_SIM_PREVIEWS_H
#define KORVEL_SIM_PREVIEWS_H

#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "Korvel.h"

namespace KorvelSim {

constexpr uint32_t kPreviewWidth = 960;  // each half of a preview is scaled to at most this width
constexpr int kHistogramHeight = 110;    // the luma histogram under each half

// A frame unpacked and scaled: luma in 0..1 and Cb, Cr as signed offsets from grey, CV_32F each.
struct ScaledYuv {
    cv::Mat y;
    cv::Mat cb;
    cv::Mat cr;
};

// The size of a width x height frame shown at most `maxWidth` wide: the aspect kept, at least 1 row.
cv::Size PreviewSize(uint32_t width, uint32_t height, uint32_t maxWidth);
ScaledYuv UnpackScaled(const uint8_t* packed, uint32_t width, uint32_t height, cv::Size size);
cv::Mat YuvToBgr(const ScaledYuv& yuv);
// `yuv` with the three curves applied as described above, in 8-bit BGR.
cv::Mat ApplyCurves(const ScaledYuv& yuv, const KorvelLtmCurves& curves);

// `image` scaled down to at most `maxWidth` columns (kept as it is when narrower).
cv::Mat ScaleForPreview(const cv::Mat& image, uint32_t maxWidth = kPreviewWidth);
// Two equally sized images side by side under their labels, with a luma histogram under each.
cv::Mat ComposeSideBySide(const cv::Mat& left, const cv::Mat& right, const std::string& leftLabel,
                          const std::string& rightLabel, bool histograms);
// A 64-bin luma histogram of `image` in `area` of `canvas`, with the shares of black and clipped pixels.
void DrawLumaHistogram(cv::Mat& canvas, cv::Rect area, const cv::Mat& image);
// The tone-mapped image scaled to `size`; grey for a refused frame (curves null).
cv::Mat AfterImage(const uint8_t* packed, uint32_t width, uint32_t height, const KorvelLtmCurves* curves,
                   cv::Size size);
bool SavePicture(const std::string& path, const cv::Mat& picture, std::string& error);

// BGR 8-bit of the packed frame.
cv::Mat PackedToBgr(const uint8_t* packed, uint32_t width, uint32_t height);
// Gain of the Tms curve at `level` in 0..1.
double ToneGainAt(const uint32_t (&tms)[65], double level);

// Writes before | after side by side; `curves` null marks a frame the library refused.
bool WritePreview(const std::string& path, const uint8_t* packed, uint32_t width, uint32_t height,
                  uint32_t frame, const KorvelLtmCurves* curves, const std::string& note, std::string& error);
// The same frame tone-mapped with the curves of run A and of run B, side by side.
bool WriteAbPreview(const std::string& path, const uint8_t* packed, uint32_t width, uint32_t height,
                    uint32_t frame, const KorvelLtmCurves* curvesA, const KorvelLtmCurves* curvesB,
                    const std::string& noteA, const std::string& noteB, std::string& error);

}  // namespace KorvelSim

#endif
