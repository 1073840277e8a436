// Paints the built-in scenario (ScenarioTimeline.h) into packed 10-bit frames with its metadata.
#ifndef KORVEL_SIM_SCENARIO_SOURCE_H
#define KORVEL_SIM_SCENARIO_SOURCE_H

#include <vector>

#include "FrameSource.h"
#include "Packer10Bit.h"

namespace KorvelSim {

constexpr uint32_t kScenarioDefaultWidth = 1920;
constexpr uint32_t kScenarioDefaultHeight = 1080;

// Expo and gain of the scenario's first frame; later frames scale expo by the story's exposure.
constexpr uint32_t kScenarioBaseExpo = 10000;
constexpr uint32_t kScenarioBaseGain = 256;

// A frame's exposure records for `expo`: the base sensor gain, the short exposure a quarter of expo.
void SetExposureRecords(uint32_t expo, FrameMeta& meta);

class ScenarioSource : public FrameSource {
public:
    // width even, frameCount at most kScenarioFrames.
    ScenarioSource(uint32_t width, uint32_t height, uint32_t frameCount);

    uint32_t Width() const override { return mWidth; }
    uint32_t Height() const override { return mHeight; }
    uint32_t FrameCount() const override { return mFrameCount; }
    std::string Description() const override { return "built-in scenario"; }
    bool ReadFrame(uint32_t index, uint8_t* packed, FrameMeta& meta, std::string& error) override;

private:
    void PaintScene(float brightness, float zoom);
    void PaintFace(float brightness, uint32_t left, uint32_t top, uint32_t width, uint32_t height);

    uint32_t mWidth;
    uint32_t mHeight;
    uint32_t mFrameCount;
    std::vector<uint16_t> mReflectance;  // luma 0..1023 at brightness 1, one per pixel
    std::vector<int16_t> mChromaU;       // offsets from 512, one per pixel pair
    std::vector<int16_t> mChromaV;
    std::vector<uint32_t> mZoomColumns;  // source column of each output column for the frame's zoom
    Yuv422Planes mPlanes;
};

}  // namespace KorvelSim

#endif
