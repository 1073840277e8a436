// Before/after previews of single frames with the frame's output tone curve applied.
//
// The preview approximates the image pipeline: the frame is unpacked to 10-bit YUV and converted
// to RGB (BT.601, full range); "after" multiplies all three channels of each pixel by the gain
// that the 65-point Tms curve gives at that pixel's own luma (linear interpolation between the
// points, gain = Tms / 4095.875), then clips. The pipeline instead applies the curve to a local
// luma estimate and the saturation curves Csp/Csn to the chroma; neither is modelled here, so
// fine local contrast and saturation changes will differ from the device.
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
// BGR 8-bit of the packed frame with the luma gain of `tms` applied.
cv::Mat ApplyToneCurve(const uint8_t* packed, uint32_t width, uint32_t height, const uint32_t (&tms)[65]);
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
