// What every reference network must do with a picture shown at different exposures, measured on
// the curves the library writes out: the brightness ratio (mean output luma over mean input luma,
// the gain curve applied to the frame's luma) rises for an under-exposed picture, stays near 1 for
// a well-exposed one and never rises above 1 for an over-exposed one; a dark face is lifted and a
// well-lit one left alone; a steady clip gives steady curves; and every curve is sound (monotone
// transfer of slope at most 3, white kept at or below white, at most two turns in the gain curve,
// saturation in [0.8, 2.4]).
//
// Pictures: one generated here and photographs that a Debian package ships (scripts/setup.sh
// installs mate-backgrounds); a photograph that is not installed skips its cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "HostDeviceTree.h"
#include "ReferencePicture.h"
#include "ReferenceRun.h"

namespace {

using namespace KorvelE2e;

constexpr uint16_t kWhiteCode = 4096;  // gain 1.0 in the output record
constexpr float kColourLow = 0.8f;
constexpr float kColourHigh = 2.4f;
constexpr float kSlopeMax = 3.0f;

void PaintFrame(const std::vector<float>& luma, FrameBuilder& frame) {
    for (uint16_t y = 0; y < kHeight; ++y) {
        for (uint16_t x = 0; x < kWidth; ++x) {
            frame.SetLuma(x, y, LumaCode(luma[static_cast<size_t>(y) * kWidth + x]));
        }
    }
}

// The curve promises, read from the output record (so within its rounding).
void ExpectSoundCurves(const Curves& curves, const std::string& where) {
    int turns = 0;
    int lastSign = 0;
    for (size_t i = 0; i + 1 < kTmsPoints; ++i) {
        const float t0 = static_cast<float>(i) / 64.0f * curves.gain[i];
        const float t1 = static_cast<float>(i + 1) / 64.0f * curves.gain[i + 1];
        EXPECT_LE(t0, t1) << where << ": transfer falls after point " << i << "; " << Describe(curves);
        EXPECT_LE((t1 - t0) * 64.0f, kSlopeMax) << where << ": slope after point " << i;
        const float step = curves.gain[i + 1] - curves.gain[i];
        const int sign = step > 0.0f ? 1 : (step < 0.0f ? -1 : 0);
        if (sign != 0) {
            turns += lastSign != 0 && sign != lastSign ? 1 : 0;
            lastSign = sign;
        }
    }
    EXPECT_LE(turns, 2) << where << ": " << Describe(curves);
    EXPECT_LE(curves.gain[kTmsPoints - 1], static_cast<float>(kWhiteCode) / kToneScale) << where;
    const float slack = 0.5f / kColourScale;
    for (size_t i = 0; i < kCsPoints; ++i) {
        for (float value : {curves.csp[i], curves.csn[i]}) {
            EXPECT_GE(value, kColourLow - slack) << where << ": saturation point " << i;
            EXPECT_LE(value, kColourHigh + slack) << where << ": saturation point " << i;
        }
    }
}

struct PictureSource {
    const char* name;
    const char* path;  // nullptr: the generated picture
};

void PrintTo(const PictureSource& source, std::ostream* os) { *os << source.name; }

const PictureSource kPictures[] = {
    {"Generated", nullptr},
    {"Aqua", "/usr/share/backgrounds/mate/nature/Aqua.jpg"},
    {"Storm", "/usr/share/backgrounds/mate/nature/Storm.jpg"},
    {"Garden", "/usr/share/backgrounds/mate/nature/Garden.jpg"},
};

bool GetPicture(const PictureSource& source, Picture& picture) {
    if (source.path == nullptr) {
        picture = GeneratedPicture();
        return true;
    }
    return LoadPicture(source.path, picture);
}

std::string NetName(const testing::TestParamInfo<std::tuple<Network, PictureSource>>& param) {
    return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
}

class ExposureSweep : public testing::TestWithParam<std::tuple<Network, PictureSource>> {};

TEST_P(ExposureSweep, BrightnessFollowsExposure) {
    KORVEL_SKIP_WITHOUT_HOST_DEVICE_TREE();
    const Network& net = std::get<0>(GetParam());
    Picture picture;
    if (!GetPicture(std::get<1>(GetParam()), picture)) {
        GTEST_SKIP() << "picture not installed: " << std::get<1>(GetParam()).path;
    }
    const float evs[] = {-3.0f, -2.0f, -1.0f, 0.0f, 1.0f, 1.5f, 2.0f};
    std::vector<double> ratios;
    for (float ev : evs) {
        const std::vector<float> luma = ExposedLuma(picture, ev);
        FrameBuilder frame(kWidth, kHeight);
        PaintFrame(luma, frame);
        Curves curves;
        ASSERT_TRUE(RunNetwork(net, frame, {}, curves));
        ExpectSoundCurves(curves, "EV " + std::to_string(ev));
        ratios.push_back(BrightnessRatio(luma, curves));
    }
    std::string table;
    for (size_t i = 0; i < ratios.size(); ++i) {
        table += " " + std::to_string(evs[i]) + ":" + std::to_string(ratios[i]);
    }
    EXPECT_GE(ratios[1], 1.35) << table;
    EXPECT_GE(ratios[3], 0.95) << table;
    EXPECT_LE(ratios[3], 1.10) << table;
    EXPECT_LE(ratios[5], 1.0) << table;
    for (size_t i = 0; i + 1 < ratios.size(); ++i) {
        EXPECT_LE(ratios[i + 1], ratios[i] + 0.02) << "from EV " << evs[i] << ";" << table;
    }
}

INSTANTIATE_TEST_SUITE_P(AllNetworks, ExposureSweep,
                         testing::Combine(testing::ValuesIn(kNetworks), testing::ValuesIn(kPictures)),
                         NetName);

// A face painted with a textured skin tone into a well-exposed picture and marked in the records.
struct FaceCase {
    const char* name;
    float level;  // mean luma of the painted face
};

void PrintTo(const FaceCase& face, std::ostream* os) { *os << "face at " << face.level; }

const FaceCase kFaces[] = {{"Dark", 0.15f}, {"Dim", 0.35f}, {"Lit", 0.5f}, {"Bright", 0.7f}};

class FaceExposure : public testing::TestWithParam<std::tuple<PictureSource, FaceCase>> {};

TEST_P(FaceExposure, DarkFaceLiftedLitFaceLeftAlone) {
    KORVEL_SKIP_WITHOUT_HOST_DEVICE_TREE();
    const Network& faceNet = kNetworks[1];
    const FaceCase& face = std::get<1>(GetParam());
    Picture picture;
    if (!GetPicture(std::get<0>(GetParam()), picture)) {
        GTEST_SKIP() << "picture not installed: " << std::get<0>(GetParam()).path;
    }
    std::vector<float> luma = ExposedLuma(picture, 0.0f);
    const Rect rect{400, 120, 200, 260};
    std::mt19937 random(7);
    std::uniform_real_distribution<float> grain(0.85f, 1.15f);
    for (uint16_t y = rect.y; y < rect.y + rect.h; ++y) {
        for (uint16_t x = rect.x; x < rect.x + rect.w; ++x) {
            const float shade = 1.0f + 0.08f * std::sin(0.05f * x) * std::cos(0.04f * y);
            luma[static_cast<size_t>(y) * kWidth + x] = face.level * shade * grain(random);
        }
    }
    FrameBuilder frame(kWidth, kHeight);
    PaintFrame(luma, frame);
    Curves curves;
    ASSERT_TRUE(RunNetwork(faceNet, frame, {rect}, curves));
    ExpectSoundCurves(curves, "face");
    double before = 0.0;
    double after = 0.0;
    MeanBeforeAfter(luma, curves, rect, before, after);
    const double ratio = BrightnessRatio(luma, curves);
    if (before < 0.2) {
        EXPECT_GE(after, 0.30) << "face " << before << " -> " << after << "; " << Describe(curves);
    } else {
        EXPECT_LE(after - before, 0.08) << "face " << before << " -> " << after << "; " << Describe(curves);
        EXPECT_LE(ratio, 1.15) << Describe(curves);
    }
}

INSTANTIATE_TEST_SUITE_P(FaceNetwork, FaceExposure,
                         testing::Combine(testing::Values(kPictures[0], kPictures[3]),
                                          testing::ValuesIn(kFaces)),
                         [](const testing::TestParamInfo<FaceExposure::ParamType>& param) {
                             return std::string(std::get<0>(param.param).name) + "_" +
                                    std::get<1>(param.param).name;
                         });

// A steady clip: the same picture with fresh sensor noise on every frame, through one handle (the
// temporal filter included). The gain curve must not wander.
class SteadyClip : public testing::TestWithParam<Network> {};

TEST_P(SteadyClip, GainBarelyMoves) {
    KORVEL_SKIP_WITHOUT_HOST_DEVICE_TREE();
    const Network& net = GetParam();
    const std::vector<float> luma = ExposedLuma(GeneratedPicture(), -1.0f);
    std::mt19937 random(11);
    std::normal_distribution<float> noise(0.0f, 2.0f / 1023.0f);
    constexpr uint32_t kFrames = 12;
    std::vector<Curves> clip;
    // One handle for the clip, the temporal filter included; network 2 on a fresh instance a frame.
    NetworkRun run(net);
    const bool library = net.index != 2;
    if (library) {
        ASSERT_TRUE(run.Open()) << run.Error();
    }
    for (uint32_t n = 0; n < kFrames; ++n) {
        std::vector<float> noisy = luma;
        for (float& value : noisy) {
            value += noise(random);
        }
        FrameBuilder frame(kWidth, kHeight);
        PaintFrame(noisy, frame);
        Curves curves;
        if (library) {
            ASSERT_TRUE(run.Run(frame, {}, n, curves)) << n << ": " << run.Error();
        } else {
            ASSERT_TRUE(RunNetwork(net, frame, {}, curves));
        }
        clip.push_back(curves);
    }
    if (library) {
        EXPECT_TRUE(run.Close()) << run.Error();
    }
    float largest = 0.0f;
    for (size_t n = 1; n < clip.size(); ++n) {
        for (size_t i = 0; i < kTmsPoints; ++i) {
            largest = std::max(largest, std::fabs(clip[n].gain[i] - clip[n - 1].gain[i]));
        }
    }
    EXPECT_LT(largest, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(AllNetworks, SteadyClip, testing::ValuesIn(kNetworks),
                         [](const testing::TestParamInfo<Network>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
