// The reference networks through the real library and the host runtime, shared by the end-to-end
// tests: one frame through a fresh handle for networks 0, 1, 3 and 4 (the strategy picks them by
// scene class, camera type and capture mode), and through its AiTmc instance for network 2, which
// no enable table makes, given the frame the way the engine prepares it.
#ifndef KORVEL_TESTS_E2E_REFERENCE_RUN_H
#define KORVEL_TESTS_E2E_REFERENCE_RUN_H

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "FrameBuilder.h"
#include "Korvel.h"
#include "aitmc/AiTmc.h"
#include "core/KorvelPaths.h"

namespace KorvelE2e {

using KorvelTest::FrameBuilder;

constexpr uint16_t kWidth = 960;
constexpr uint16_t kHeight = 540;
constexpr int32_t kDaylightLv = 300;  // above every darkening threshold: no darkening
constexpr float kToneScale = 4095.875f;
constexpr float kColourScale = 255.75f;
constexpr size_t kTmsPoints = 65;
constexpr size_t kCsPoints = 17;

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

inline Curves FromOutput(const KorvelLtmCurves& out)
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

inline Curves FromCalcCurves(const KorvelSpace::KorvelCalcCurves& calc)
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

inline void PrintTo(const Network& net, std::ostream* os)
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
inline bool RunLibrary(const Network& net, FrameBuilder& frame, const std::vector<Rect>& faces, Curves& curves)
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
inline bool RunInstance(const Network& net, FrameBuilder& frame, Curves& curves)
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

inline bool RunNetwork(const Network& net, FrameBuilder& frame, const std::vector<Rect>& faces, Curves& curves)
{
    return net.index == 2 ? RunInstance(net, frame, curves) : RunLibrary(net, frame, faces, curves);
}

inline std::string Describe(const Curves& curves)
{
    std::string text = "gain:";
    for (size_t i = 0; i < kTmsPoints; i += 4) {
        text += " " + std::to_string(curves.gain[i]);
    }
    return text;
}

}  // namespace KorvelE2e

#endif
