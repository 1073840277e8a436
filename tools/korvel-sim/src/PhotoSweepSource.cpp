/*
 * Serves one still photograph as a clip whose brightness rises and falls. Open loads the picture
 * once and keeps it as linear light; ReadFrame then applies the frame's gain, encodes, converts to
 * planes and packs. Open must succeed before frames are read, since it sets the picture, sizes and
 * frame count that the other methods use.
 */
#include "PhotoSweepSource.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "PictureConverter.h"
#include "ScenarioSource.h"

namespace KorvelSim {
namespace {

constexpr float kGamma = 2.2f;

}  // namespace

// A triangle over the clip: five frames give -2, 0, 2, 0, -2. Fewer than two frames return 0,
// which also avoids dividing by zero.
float PhotoSweepEv(uint32_t index, uint32_t count) {
    if (count < 2) {
        return 0.0f;
    }
    const float t = static_cast<float>(index) / static_cast<float>(count - 1);
    return -kPhotoSweepStops + 2.0f * kPhotoSweepStops * (1.0f - std::fabs(2.0f * t - 1.0f));
}

bool PhotoSweepSource::Open(const std::string& path, uint32_t width, uint32_t height, uint32_t frameCount,
                            std::string& error) {
    mPath = path;
    cv::Mat photo = ReadPictureQuietly(path);
    if (photo.empty()) {
        error = "cannot read image " + path + " (PNG or JPEG expected)";
        return false;
    }
    if (!FitPicture(photo, width, height)) {
        error = "image " + path + " is too narrow (at least 2 pixels are needed)";
        return false;
    }
    // Scaling to 0..1 comes first, so that the power keeps white at 1.
    photo.convertTo(mLinear, CV_32FC3, 1.0 / 255.0);
    cv::pow(mLinear, kGamma, mLinear);
    mWidth = static_cast<uint32_t>(photo.cols);
    mHeight = static_cast<uint32_t>(photo.rows);
    mFrameCount = frameCount == 0 ? kPhotoSweepDefaultFrames : frameCount;
    mPlanes.Resize(mWidth, mHeight);
    return true;
}

double PhotoSweepSource::ExposureGain(uint32_t index) const {
    return std::exp2(static_cast<double>(PhotoSweepEv(index, mFrameCount))) * ExposureGainAt(mOptions, index);
}

bool PhotoSweepSource::ReadFrame(uint32_t index, uint8_t* packed, FrameMeta& meta, std::string& error) {
    (void)error;
    const float scale = static_cast<float>(ExposureGain(index));
    // One gamma table per frame instead of three powers per pixel; 4096 steps of linear light are
    // finer than the 10-bit output needs.
    constexpr int kSteps = 4096;
    float encode[kSteps];
    for (int step = 0; step < kSteps; ++step) {
        encode[step] = std::pow(static_cast<float>(step) / (kSteps - 1), 1.0f / kGamma);
    }
    const float toStep = scale * (kSteps - 1);
    // The gain can push light past 1; the index is capped at the last step, so 0.5 at gain 4 reads
    // entry 4095, full white.
    auto exposed = [&](float linear) {
        return encode[std::min(kSteps - 1, static_cast<int>(linear * toStep + 0.5f))];
    };
    EncodedBgrToPlanes<float>(mLinear, exposed, mPlanes);
    PackYuv422To10Bit(mPlanes, packed);
    SetExposureRecords(static_cast<uint32_t>(std::lround(kScenarioBaseExpo * scale)), meta);
    return true;
}

}  // namespace KorvelSim
