#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/ExposureStability.h"

namespace {

using KorvelSpace::ExposureStability;

struct Step {
    uint32_t expoGain;       // expo, with gain 1
    uint32_t shortExpoGain;  // shortExpo, with shortGain 1
    uint32_t cameraType;
    // Signed and 32 bits wide so that rows can go past one byte: 257 has low byte 1 and acts like
    // 1, while -1 has low byte 255 and stays at period 4.
    int32_t stable;
    int32_t motion;
    uint16_t period;
    float alpha;
    // Settling frames still to go: 5 after an unsteady frame, then one less on each steady frame.
    // The frame that reaches 0 still expects period 1; the longer periods start with the next one.
    uint16_t holdCount;
};

struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

class StabilitySequence : public ::testing::TestWithParam<Sequence> {};

TEST_P(StabilitySequence, PeriodWeightAndHoldFollowEachFrame) {
    ExposureStability stability;
    auto input = std::make_unique<KorvelInputInfo>();
    input->gain = 1;
    input->shortGain = 1;
    int frame = 0;
    for (const Step& step : GetParam().steps) {
        input->expo = step.expoGain;
        input->shortExpo = step.shortExpoGain;
        input->cameraType = step.cameraType;
        input->stable = step.stable;
        input->motion = step.motion;
        stability.StabilityMeasure(*input);
        EXPECT_EQ(stability.GetPeriod(), step.period) << "frame " << frame;
        EXPECT_EQ(stability.GetIirAlpha(), step.alpha) << "frame " << frame;
        EXPECT_EQ(stability.GetHoldCount(), step.holdCount) << "frame " << frame;
        ++frame;
    }
}

// Settled is period 4 / 0.25, held period 8 / 0.0625, settling period 1 / 0.25, unsteady 1 / 1.0.
const Sequence kSequences[] = {
    {"FirstSteadyFrameSettlesButIsNeverHeld", {{1, 1, 0, 1, 0, 4, 0.25F, 0}, {1, 1, 0, 1, 0, 8, 0.0625F, 0}}},
    {"FirstFrameOfAnotherCameraTypeIsUnsteady", {{1, 1, 2, 0, 0, 1, 1.0F, 5}}},
    {"UnsteadyThenFiveSettlingFramesThenSettledThenHeld",
     {{100, 1, 0, 1, 0, 1, 1.0F, 5},
      {100, 1, 0, 1, 0, 1, 0.25F, 4},
      {100, 1, 0, 1, 0, 1, 0.25F, 3},
      {100, 1, 0, 1, 0, 1, 0.25F, 2},
      {100, 1, 0, 1, 0, 1, 0.25F, 1},
      {100, 1, 0, 1, 0, 1, 0.25F, 0},
      {100, 1, 0, 1, 0, 8, 0.0625F, 0},
      {100, 1, 0, 0, 0, 4, 0.25F, 0},
      {100, 1, 0, 2, 0, 8, 0.0625F, 0}}},
    {"SettledWithoutHeldFlagsStaysAtFour",
     {{1, 1, 0, 0, 0, 4, 0.25F, 0},
      {1, 1, 0, 3, 0, 4, 0.25F, 0},
      {1, 1, 0, 1, 1, 4, 0.25F, 0},
      {1, 1, 0, -1, 0, 4, 0.25F, 0}}},
    {"OnlyTheLowByteOfStableAndMotionCounts",
     {{1, 1, 0, 257, 256, 4, 0.25F, 0},
      {1, 1, 0, 257, 256, 8, 0.0625F, 0},
      {1, 1, 0, 0x102, 0x300, 8, 0.0625F, 0},
      {1, 1, 0, 0x101, 0x1, 4, 0.25F, 0}}},
    {"ExactlyFifteenPercentIsUnsteadyJustBelowIsSteady",
     {{100, 100, 0, 0, 0, 1, 1.0F, 5},
      {114, 100, 0, 0, 0, 1, 0.25F, 4},
      {114, 100, 0, 0, 0, 1, 0.25F, 3},
      {100, 100, 0, 0, 0, 1, 0.25F, 2},
      {115, 100, 0, 0, 0, 1, 1.0F, 5},
      {115, 115, 0, 0, 0, 1, 1.0F, 5},
      {115, 97, 0, 0, 0, 1, 1.0F, 5}}},
    {"CameraTypeChangeWithIdenticalExposureIsUnsteady",
     {{1, 1, 0, 1, 0, 4, 0.25F, 0}, {1, 1, 1, 1, 0, 1, 1.0F, 5}, {1, 1, 1, 1, 0, 1, 0.25F, 4}}},
    {"ZeroProductsNeverCountAsSteady",
     {{0, 1, 0, 0, 0, 1, 1.0F, 5},
      {0, 1, 0, 0, 0, 1, 1.0F, 5},
      {1, 1, 0, 0, 0, 1, 1.0F, 5},
      {1, 0, 0, 0, 0, 1, 1.0F, 5},
      {1, 0, 0, 0, 0, 1, 1.0F, 5}}},
    {"AnUnsteadyFrameDuringHeldRestartsSettling",
     {{1, 1, 0, 1, 0, 4, 0.25F, 0},
      {1, 1, 0, 1, 0, 8, 0.0625F, 0},
      {2, 1, 0, 1, 0, 1, 1.0F, 5},
      {2, 1, 0, 1, 0, 1, 0.25F, 4}}},
};

INSTANTIATE_TEST_SUITE_P(Frames, StabilitySequence, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<Sequence>& param) { return param.param.name; });

TEST(StabilityMeasure, ProductsAreTakenInSinglePrecisionFromBothFactors) {
    // 4096 x 4097 and 4097 x 4096 are the same product; 4096 x 4800 is 17 % more.
    ExposureStability stability;
    auto input = std::make_unique<KorvelInputInfo>();
    input->shortExpo = 1;
    input->shortGain = 1;
    const uint32_t frames[][2] = {{4096, 4097}, {4097, 4096}, {4096, 4800}};
    const uint16_t holds[] = {5, 4, 5};
    for (size_t i = 0; i < 3; ++i) {
        input->expo = frames[i][0];
        input->gain = frames[i][1];
        stability.StabilityMeasure(*input);
        EXPECT_EQ(stability.GetHoldCount(), holds[i]) << i;
    }
}

}  // namespace
