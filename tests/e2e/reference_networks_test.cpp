// The five reference networks through the real library and the host runtime: what a tone-curve
// network must do with dark, well-exposed and bright scenes and with a face.
//
// Networks 0, 1, 3 and 4 are reached through KorvelCreate and KorvelProcess (the strategy picks
// them by scene class, camera type and capture mode). No enable table makes network 2, so it is
// driven through its AiTmc instance, given the frame the way the engine prepares it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "FrameBuilder.h"
#include "HostDeviceTree.h"
#include "Korvel.h"
#include "aitmc/AiTmc.h"
#include "core/KorvelPaths.h"

namespace {

using KorvelTest::FrameBuilder;

constexpr uint16_t kWidth = 960;
constexpr uint16_t kHeight = 540;
constexpr int32_t kDaylightLv = 300;  // above every darkening threshold: no darkening
constexpr float kToneScale = 4095.875f;
constexpr float kColourScale = 255.75f;
constexpr size_t kTmsPoints = 65;
constexpr size_t kCsPoints = 17;
constexpr size_t kLowerThirdEnd = 22;  // points 1 to 21 cover x up to 1/3

struct Curves {
    std::array<float, kTmsPoints> gain{};
    std::array<float, kCsPoints> csp{};
    std::array<float, kCsPoints> csn{};
};

struct Rect {
    uint16_t x, y, w, h;
};

// Per-frame records with steady neutral exposure.
class FrameRecords {
public:
    FrameRecords(uint32_t cameraType, int32_t aiType)
    {
        input_->faceInfo = &faces_;
        input_->aeInfo = &ae_;
        input_->expo = 1;
        input_->gain = 1;
        input_->shortExpo = 1;
        input_->shortGain = 1;
        input_->zoomRatio = 1.0f;
        input_->cameraType = cameraType;
        ae_.aiType = aiType;
        ae_.aeLV = kDaylightLv;
        ae_.luxIndex = 100.0f;
    }
    // A face in frame pixels; the detector reports four times the frame size.
    void AddFace(const Rect& r)
    {
        faces_.faceRect[faces_.faceNum++] = KorvelFaceRect{4u * r.x, 4u * r.y, 4u * r.w, 4u * r.h};
    }
    KorvelInputInfo* Input() { return input_.get(); }

private:
    KorvelFaceInfo faces_{};
    KorvelAeInfo ae_{};
    std::unique_ptr<KorvelInputInfo> input_{new KorvelInputInfo()};
};

Curves FromOutput(const KorvelLtmCurves& out)
{
    Curves curves;
    for (size_t i = 0; i < kTmsPoints; ++i) {
        curves.gain[i] = static_cast<float>(out.Tms[i]) / kToneScale;
    }
    for (size_t i = 0; i < kCsPoints; ++i) {
        curves.csp[i] = static_cast<float>(out.Csp[i]) / kColourScale;
        curves.csn[i] = static_cast<float>(out.Csn[i]) / kColourScale;
    }
    return curves;
}

Curves FromCalcCurves(const KorvelSpace::KorvelCalcCurves& calc)
{
    Curves curves;
    std::copy(std::begin(calc.tms), std::end(calc.tms), curves.gain.begin());
    std::copy(std::begin(calc.csp), std::end(calc.csp), curves.csp.begin());
    std::copy(std::begin(calc.csn), std::end(calc.csn), curves.csn.begin());
    return curves;
}

struct Network {
    const char* name;
    unsigned index;
    uint32_t cameraType;
    uint32_t captureMode;
    int32_t aiType;  // scene class 1 selects network 1
};

void PrintTo(const Network& net, std::ostream* os)
{
    *os << "network " << net.index << " (" << net.name << ")";
}

const Network kNetworks[] = {
    {"AiOff", 0, 0, 0, 0},
    {"AiOn", 1, 0, 0, 1},
    {"Vivid", 2, 0, 0, 0},
    {"Front", 3, 4, 0, 0},
    {"Proffesional", 4, 0, 2, 0},
};

// One frame through a fresh handle; false (with the failure recorded) when anything refused it.
bool RunLibrary(const Network& net, FrameBuilder& frame, const std::vector<Rect>& faces, Curves& curves)
{
    KorvelInitInfo init{};
    init.cameraType = net.cameraType;
    init.captureMode = net.captureMode;
    init.rawWidth = 4u * kWidth;
    init.rawHeight = 4u * kHeight;
    KorvelHandle handle = nullptr;
    if (KorvelCreate(&handle, &init) != 0) {
        ADD_FAILURE() << "KorvelCreate refused network " << net.name;
        return false;
    }
    FrameRecords records(net.cameraType, net.aiType);
    for (const Rect& face : faces) {
        records.AddFace(face);
    }
    KorvelOutput output{};
    const KorvelResult result = KorvelProcess(handle, frame.Yuv(), records.Input(), &output);
    EXPECT_EQ(KorvelDestroy(&handle), 0u);
    if (result != 0) {
        ADD_FAILURE() << "KorvelProcess refused the frame for network " << net.name << ": " << result;
        return false;
    }
    curves = FromOutput(output.ltmCurves);
    return true;
}

// Network 2 on its own, prepared as the engine prepares a pre-processed two-channel network: the
// 8-bit semi-planar frame at the width rounded to 16 in the instance's run buffer.
bool RunInstance(const Network& net, FrameBuilder& frame, Curves& curves)
{
    KorvelSpace::AiTmc tmc(KorvelSpace::g_netConfigPaths[net.index]);
    KorvelInitInfo init{};
    init.cameraType = net.cameraType;
    if (tmc.AiTmcCreate(init) != 0) {
        ADD_FAILURE() << "AiTmcCreate refused network " << net.name;
        return false;
    }
    bool aipp = false;
    tmc.GetAippEnable(aipp);
    uint8_t divW = 1;
    uint8_t divH = 1;
    tmc.GetYuv10Bit28BitDiv(divW, divH);
    EXPECT_TRUE(aipp);
    EXPECT_EQ(divW, 1);
    EXPECT_EQ(divH, 1);
    const uint16_t runWidth = static_cast<uint16_t>((kWidth + 8 * divW) / (16 * divW) * 16 * divW);
    uint8_t* runBuffer = tmc.AiTmcGetRunbuffer(runWidth, kHeight, kWidth, 2);
    bool ok = runBuffer != nullptr;
    EXPECT_TRUE(ok);
    if (ok) {
        const std::vector<uint8_t> image = frame.SemiPlanar8(runWidth);
        std::memcpy(runBuffer, image.data(), image.size());
        FrameRecords records(net.cameraType, net.aiType);
        const Frame netFrame{kHeight, runWidth, runBuffer};
        KorvelSpace::KorvelCalcCurves calc;
        ok = tmc.AiTmcProcess(netFrame, records.Input(), calc) == 0;
        EXPECT_TRUE(ok) << "AiTmcProcess refused the frame for network " << net.name;
        curves = FromCalcCurves(calc);
    }
    EXPECT_EQ(tmc.AiTmcDestroy(), 0u);
    return ok;
}

bool RunNetwork(const Network& net, FrameBuilder& frame, const std::vector<Rect>& faces, Curves& curves)
{
    return net.index == 2 ? RunInstance(net, frame, curves) : RunLibrary(net, frame, faces, curves);
}

float LowerThirdMean(const Curves& curves)
{
    float sum = 0.0f;
    for (size_t i = 1; i < kLowerThirdEnd; ++i) {
        sum += curves.gain[i];
    }
    return sum / static_cast<float>(kLowerThirdEnd - 1);
}

float LowerThirdMax(const Curves& curves)
{
    float most = 0.0f;
    for (size_t i = 1; i < kLowerThirdEnd; ++i) {
        most = std::max(most, curves.gain[i]);
    }
    return most;
}

std::string Describe(const Curves& curves)
{
    std::string text = "gain:";
    for (size_t i = 0; i < kTmsPoints; i += 4) {
        text += " " + std::to_string(curves.gain[i]);
    }
    return text;
}

// The transfer x * gain(x) at x = i / 64 must never fall, whatever the scene.
void ExpectMonotoneTransfer(const Curves& curves)
{
    for (size_t i = 0; i + 1 < kTmsPoints; ++i) {
        EXPECT_LE(static_cast<float>(i) * curves.gain[i], static_cast<float>(i + 1) * curves.gain[i + 1])
            << "transfer falls after point " << i << "; " << Describe(curves);
    }
}

void ExpectSensibleSaturation(const Curves& curves)
{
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

void PrintTo(const Scene& scene, std::ostream* os)
{
    *os << scene.name << " scene";
}

const Scene kScenes[] = {
    {"Dark", Exposure::Dark, 20, 154},
    {"WellExposed", Exposure::WellExposed, 0, 1023},
    {"Bright", Exposure::Bright, 768, 993},
};

class ReferenceNetworkScene : public testing::TestWithParam<std::tuple<Network, Scene>> {};

TEST_P(ReferenceNetworkScene, ToneCurveFitsTheScene)
{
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
                             return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
                         });

// A backlit face: a dark region on a brighter background. Marked as a face, the face network
// lifts it far more than the same frame without a face.
TEST(ReferenceFaceNetwork, LiftsAMarkedDarkFace)
{
    KORVEL_SKIP_WITHOUT_HOST_DEVICE_TREE();
    const Network& faceNet = kNetworks[1];
    const Rect face{320, 150, 320, 200};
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
TEST(ReferenceFrontNetwork, OverExposureRaisesSaturationStepByStep)
{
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
