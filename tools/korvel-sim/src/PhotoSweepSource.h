// A clip made from one photograph (PNG or JPEG): an exposure sweep from -2 EV up to +2 EV and back,
// converted to packed 10-bit YUV 4:2:2 (BT.601 full range). The metadata follows the sweep: expo
// scales with 2^EV, so the library sees a steady, slowly changing exposure.
#ifndef KORVEL_SIM_PHOTO_SWEEP_SOURCE_H
#define KORVEL_SIM_PHOTO_SWEEP_SOURCE_H

#include <opencv2/core.hpp>

#include "FrameSource.h"
#include "Packer10Bit.h"
#include "SimOptions.h"

namespace KorvelSim {

constexpr uint32_t kPhotoSweepDefaultFrames = 90;
constexpr float kPhotoSweepStops = 2.0f;

// EV of frame `index` of `count`: -2 at both ends, +2 in the middle.
float PhotoSweepEv(uint32_t index, uint32_t count);

class PhotoSweepSource : public FrameSource {
public:
    // width/height 0 keep the photograph's size (the width cut to an even number).
    bool Open(const std::string& path, uint32_t width, uint32_t height, uint32_t frameCount,
              std::string& error);

    uint32_t Width() const override { return mWidth; }
    uint32_t Height() const override { return mHeight; }
    uint32_t FrameCount() const override { return mFrameCount; }
    std::string Description() const override { return "exposure sweep of " + mPath; }
    bool ReadFrame(uint32_t index, uint8_t* packed, FrameMeta& meta, std::string& error) override;
    double ExposureGain(uint32_t index) const override;

    // --exposure and its schedule, applied on top of the sweep.
    void SetExposure(const SimOptions& options) { mOptions = options; }

private:
    SimOptions mOptions;
    std::string mPath;
    cv::Mat mLinear;  // CV_32FC3, linear light in B, G, R order
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mFrameCount = 0;
    Yuv422Planes mPlanes;
};

}  // namespace KorvelSim

#endif
