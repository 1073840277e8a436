// Turns an 8-bit picture (a video frame or a photograph) into the camera's 10-bit YUV 4:2:2 with
// an exposure gain in linear light. The transfer: the 8-bit values are taken as gamma 2.2 encoded
// and linearised (v / 255)^2.2, multiplied by the gain, clipped to 1, encoded again with 1 / 2.2,
// then converted to YUV with BT.601 full-range weights (chroma averaged over each pixel pair) and
// scaled to 0..1023. With gain 1 the picture keeps its look.
#ifndef KORVEL_SIM_PICTURE_CONVERTER_H
#define KORVEL_SIM_PICTURE_CONVERTER_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <string>

#include "Packer10Bit.h"

namespace KorvelSim {

// Fits `picture` to the run's frame: resized to width x height when they are given, the width cut
// to an even number, both sides at most 65534. False when fewer than 2 columns remain.
bool FitPicture(cv::Mat& picture, uint32_t width, uint32_t height);

// `picture` scaled to fit inside width x height with its aspect ratio kept (each side at least one
// pixel), centred on black.
cv::Mat LetterboxPicture(const cv::Mat& picture, int width, int height);

// `bgr` is CV_8UC3 with an even width; `planes` is resized to it.
void BgrToPlanes(const cv::Mat& bgr, double gain, Yuv422Planes& planes);

inline uint16_t To10Bit(float value) {
    // Rounds half up, as lround does for values >= 0, without its call on every sample.
    return static_cast<uint16_t>(1023.0f * std::min(1.0f, std::max(0.0f, value)) + 0.5f);
}

// The YUV step of the transfer: `bgr` holds B, G, R samples of type Sample with an even width,
// `encode(sample)` gives a sample's exposed, encoded value in 0..1; `planes` is resized to it.
template <typename Sample, typename Encode>
void EncodedBgrToPlanes(const cv::Mat& bgr, const Encode& encode, Yuv422Planes& planes) {
    const uint32_t width = static_cast<uint32_t>(bgr.cols);
    const uint32_t height = static_cast<uint32_t>(bgr.rows);
    planes.Resize(width, height);
    const uint32_t pairs = width / 2;
    // Rows are independent: they are converted side by side on OpenCV's threads.
    cv::parallel_for_(cv::Range(0, static_cast<int>(height)), [&](const cv::Range& rows) {
        for (uint32_t row = static_cast<uint32_t>(rows.start); row < static_cast<uint32_t>(rows.end); ++row) {
            const cv::Vec<Sample, 3>* pixels = bgr.ptr<cv::Vec<Sample, 3>>(static_cast<int>(row));
            for (uint32_t pair = 0; pair < pairs; ++pair) {
                float sumU = 0.0f;
                float sumV = 0.0f;
                for (uint32_t side = 0; side < 2; ++side) {
                    const uint32_t col = 2 * pair + side;
                    const float b = encode(pixels[col][0]);
                    const float g = encode(pixels[col][1]);
                    const float r = encode(pixels[col][2]);
                    const float y = 0.299f * r + 0.587f * g + 0.114f * b;
                    planes.y[static_cast<size_t>(row) * width + col] = To10Bit(y);
                    sumU += 0.5f + 0.564f * (b - y);
                    sumV += 0.5f + 0.713f * (r - y);
                }
                planes.u[static_cast<size_t>(row) * pairs + pair] = To10Bit(0.5f * sumU);
                planes.v[static_cast<size_t>(row) * pairs + pair] = To10Bit(0.5f * sumV);
            }
        }
    });
}

// Reads a picture with the image library's own messages kept off stderr; empty on failure.
cv::Mat ReadPictureQuietly(const std::string& path);

}  // namespace KorvelSim

#endif
