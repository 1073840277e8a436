// The five reference networks through the real library and the host runtime: what a tone-curve
// network must do with dark, well-exposed and bright scenes and with a face.
//
// Networks 0, 1, 3 and 4 are reached through KorvelCreate and KorvelProcess (the strategy picks
// them by scene class, camera type and capture mode). No enable table makes network 2, so it is
// driven through its AiTmc instance, given the frame the way the engine prepares it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "HostDeviceTree.h"
#include "ReferenceRun.h"

namespace {

using namespace KorvelE2e;

constexpr size_t kLowerThirdEnd = 22;  // points 1 to 21 cover x up to 1/3

float LowerThirdMean(const Curves& curves) {
    float sum = 0.0f;
    for (size_t i = 1; i < kLowerThirdEnd; ++i) {
        sum += curves.gain[i];
    }
    return sum / static_cast<float>(kLowerThirdEnd - 1);
}

float LowerThirdMax(const Curves& curves) {
    float most = 0.0f;
    for (size_t i = 1; i < kLowerThirdEnd; ++i) {
        most = std::max(most, curves.gain[i]);
    }
    return most;
}

// The transfer x * gain(x) at x = i / 64 must never fall, whatever the scene.
void ExpectMonotoneTransfer(const Curves& curves) {
    for (size_t i = 0; i + 1 < kTmsPoints; ++i) {
        EXPECT_LE(static_cast<float>(i) * curves.gain[i], static_cast<float>(i + 1) * curves.gain[i + 1])
            << "transfer falls after point " << i << "; " << Describe(curves);
    }
}

void ExpectSensibleSaturation(const Curves& curves) {
    for (size_t i = 0; i < kCsPoints; ++i) {
        EXPECT_GT(curves.csp[i], 0.5f) << i;
        EXPECT_LT(curves.csp[i], 3.0f) << i;
        EXPECT_GT(curves.csn[i], 0.5f) << i;
        EXPECT_LT(curves.csn[i], 3.0f) << i;
    }
}

enum class Exposure { Dark, WellExposed, Bright };

struct Scene {
    const char* name;
    Exposure exposure;
    uint16_t left10;  // luma ramp across the frame
    uint16_t right10;
};

void PrintTo(const Scene& scene, std::ostream* os) { *os << scene.name << " scene"; }

const Scene kScenes[] = {
    {"Dark", Exposure::Dark, 20, 154},
    {"WellExposed", Exposure::WellExposed, 0, 1023},
    {"Bright", Exposure::Bright, 768, 993},
};

class ReferenceNetworkScene : public testing::TestWithParam<std::tuple<Network, Scene>> {};

TEST_P(ReferenceNetworkScene, ToneCurveFitsTheScene) {
    KORVEL_SKIP_WITHOUT_HOST_DEVICE_TREE();
    const Network& net = std::get<0>(GetParam());
    const Scene& scene = std::get<1>(GetParam());
    FrameBuilder frame(kWidth, kHeight);
    frame.HorizontalRamp(scene.left10, scene.right10);
    Curves curves;
    ASSERT_TRUE(RunNetwork(net, frame, {}, curves));
    ExpectMonotoneTransfer(curves);
    ExpectSensibleSaturation(curves);
    switch (scene.exposure) {
        case Exposure::Dark:
            EXPECT_GT(LowerThirdMean(curves), 1.3f) << Describe(curves);
            break;
        case Exposure::WellExposed:
            EXPECT_NEAR(LowerThirdMean(curves), 1.0f, 0.2f) << Describe(curves);
            for (size_t i = 8; i < kTmsPoints; ++i) {
                EXPECT_NEAR(curves.gain[i], 1.0f, 0.25f) << "point " << i << "; " << Describe(curves);
            }
            break;
        case Exposure::Bright:
            EXPECT_LE(LowerThirdMax(curves), 1.1f) << Describe(curves);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(AllNetworks, ReferenceNetworkScene,
                         testing::Combine(testing::ValuesIn(kNetworks), testing::ValuesIn(kScenes)),
                         [](const testing::TestParamInfo<ReferenceNetworkScene::ParamType>& param) {
                             return std::string(std::get<0>(param.param).name) + "_" +
                                    std::get<1>(param.param).name;
                         });

// A backlit face: a dark region on a brighter background. Marked as a face, the face network
// lifts it far more than the same frame without a face.
TEST(ReferenceFaceNetwork, LiftsAMarkedDarkFace) {
    KORVEL_SKIP_WITHOUT_HOST_DEVICE_TREE();
    const Network& faceNet = kNetworks[1];
    const Rect face{160, 75, 160, 100};
    FrameBuilder frame(kWidth, kHeight);
    frame.HorizontalRamp(560, 720).FillRect(face.x, face.y, face.w, face.h, 120);
    Curves withoutFace;
    Curves withFace;
    ASSERT_TRUE(RunNetwork(faceNet, frame, {}, withoutFace));
    ASSERT_TRUE(RunNetwork(faceNet, frame, {face}, withFace));
    ExpectMonotoneTransfer(withFace);
    EXPECT_GT(LowerThirdMean(withFace), LowerThirdMean(withoutFace) + 0.3f)
        << "with face " << Describe(withFace) << "\nwithout " << Describe(withoutFace);
}

// The front network's over-exposure settings: with more than 5 % of the luma blown out, the
// saturation gain steps up by 0.05 per run frame (1.05 on the first frame, 1.20 on the fourth)
// towards its cap of 1.25, while the tone curve stays the network's.
TEST(ReferenceFrontNetwork, OverExposureRaisesSaturationStepByStep) {
    KORVEL_SKIP_WITHOUT_HOST_DEVICE_TREE();
    const Network& front = kNetworks[3];
    FrameBuilder frame(kWidth, kHeight);
    frame.HorizontalRamp(200, 800).FillRect(kWidth * 7 / 10, 0, kWidth, kHeight, 1023);
    KorvelInitInfo init{};
    init.cameraType = front.cameraType;
    KorvelHandle handle = nullptr;
    ASSERT_EQ(KorvelCreate(&handle, &init), 0u);
    FrameRecords records(front.cameraType, front.aiType);
    std::vector<KorvelOutput> outputs(4);
    for (uint32_t frameNum = 0; frameNum < outputs.size(); ++frameNum) {
        records.Input()->aeInfo->frameNum = frameNum;  // below 4: each output is that frame's curves
        EXPECT_EQ(KorvelProcess(handle, frame.Yuv(), records.Input(), &outputs[frameNum]), 0u) << frameNum;
    }
    EXPECT_EQ(KorvelDestroy(&handle), 0u);
    const Curves first = FromOutput(outputs.front().ltmCurves);
    const Curves fourth = FromOutput(outputs.back().ltmCurves);
    for (size_t i = 0; i < kCsPoints; ++i) {
        EXPECT_NEAR(fourth.csp[i] / first.csp[i], 1.20f / 1.05f, 0.01f) << i;
        EXPECT_NEAR(fourth.csn[i] / first.csn[i], 1.20f / 1.05f, 0.01f) << i;
    }
    EXPECT_EQ(first.gain, fourth.gain);
}

}  // namespace
