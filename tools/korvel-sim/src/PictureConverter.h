// Turns an 8-bit picture (a video frame or a photograph) into the camera's 10-bit YUV 4:2:2 with
// an exposure gain in linear light. The transfer: the 8-bit values are taken as gamma 2.2 encoded
// and linearised (v / 255)^2.2, multiplied by the gain, clipped to 1, encoded again with 1 / 2.2,
// then converted to YUV with BT.601 full-range weights (chroma averaged over each pixel pair) and
// scaled to 0..1023. With gain 1 the picture keeps its look.
#ifndef KORVEL_SIM_PICTURE_CONVERTER_H
#define KORVEL_SIM_PICTURE_CONVERTER_H

#include <opencv2/core.hpp>
#include <string>

#include "Packer10Bit.h"

namespace KorvelSim {

// Fits `picture` to the run's frame: resized to width x height when they are given, the width cut
// to an even number, both sides at most 65534. False when fewer than 2 columns remain.
bool FitPicture(cv::Mat& picture, uint32_t width, uint32_t height);

// `bgr` is CV_8UC3 with an even width; `planes` is resized to it.
void BgrToPlanes(const cv::Mat& bgr, double gain, Yuv422Planes& planes);

// Reads a picture with the image library's own messages kept off stderr; empty on failure.
cv::Mat ReadPictureQuietly(const std::string& path);

}  // namespace KorvelSim

#endif
