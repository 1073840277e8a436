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
constexpr uint32_t kMaxSide = 65534;  // the frame record holds 16-bit sizes

uint16_t To10Bit(float value) {
    return static_cast<uint16_t>(std::lround(1023.0f * std::min(1.0f, std::max(0.0f, value))));
}

}  // namespace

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
    if (width != 0) {
        cv::resize(photo, photo, cv::Size(static_cast<int>(width), static_cast<int>(height)), 0, 0,
                   cv::INTER_AREA);
    }
    const uint32_t usableWidth = std::min<uint32_t>(static_cast<uint32_t>(photo.cols) & ~1u, kMaxSide);
    const uint32_t usableHeight = std::min<uint32_t>(static_cast<uint32_t>(photo.rows), kMaxSide);
    if (usableWidth < 2) {
        error = "image " + path + " is too narrow (at least 2 pixels are needed)";
        return false;
    }
    photo = photo(cv::Rect(0, 0, static_cast<int>(usableWidth), static_cast<int>(usableHeight)));
    photo.convertTo(mLinear, CV_32FC3, 1.0 / 255.0);
    cv::pow(mLinear, kGamma, mLinear);
    mWidth = usableWidth;
    mHeight = usableHeight;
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
    auto exposed = [&](float linear) {
        return encode[std::min(kSteps - 1, static_cast<int>(linear * toStep + 0.5f))];
    };
    const uint32_t pairs = mWidth / 2;
    for (uint32_t row = 0; row < mHeight; ++row) {
        const cv::Vec3f* pixels = mLinear.ptr<cv::Vec3f>(static_cast<int>(row));
        for (uint32_t pair = 0; pair < pairs; ++pair) {
            float sumU = 0.0f;
            float sumV = 0.0f;
            for (uint32_t side = 0; side < 2; ++side) {
                const uint32_t col = 2 * pair + side;
                const cv::Vec3f& bgr = pixels[col];
                const float b = exposed(bgr[0]);
                const float g = exposed(bgr[1]);
                const float r = exposed(bgr[2]);
                const float y = 0.299f * r + 0.587f * g + 0.114f * b;
                mPlanes.y[static_cast<size_t>(row) * mWidth + col] = To10Bit(y);
                sumU += 0.5f + 0.564f * (b - y);
                sumV += 0.5f + 0.713f * (r - y);
            }
            mPlanes.u[static_cast<size_t>(row) * pairs + pair] = To10Bit(0.5f * sumU);
            mPlanes.v[static_cast<size_t>(row) * pairs + pair] = To10Bit(0.5f * sumV);
        }
    }
    PackYuv422To10Bit(mPlanes, packed);
    meta.input.expo = static_cast<uint32_t>(std::lround(kScenarioBaseExpo * scale));
    meta.input.gain = kScenarioBaseGain;
    meta.input.shortExpo = meta.input.expo / 4;
    meta.input.shortGain = kScenarioBaseGain;
    return true;
}

}  // namespace KorvelSim
