// What every reference network must do with a picture swept through exposure, measured on the
// picture rendered with the curves the library writes out, the way an image pipeline applies them
// (tone gain on luma, chroma times gain * s / 1.5, gamut kept): the output brightness never falls
// as exposure rises and never rises faster than the input; an under-exposed daylight picture is
// brought most of the way back, a normal one is left alone, an over-exposed one is darkened (a
// backlit figure not); dusk and night stay dark; a bright page is not greyed; colour stays in
// proportion to luma (vivid adds some); faces add to the lift on the networks with a face input
// (1 and 3); steady clips and slow ramps give steady curves; and every curve is sound (monotone
// transfer of slope at most 3 and at least 0.5 at white, white kept at or below white, at most two
// turns in the gain curve, saturation in [0.8, 2.4]).
//
// Frames carry the picture's colour (CaptureFrame): the networks with a two-channel input tell
// colourless high-key content (a page, a backlit figure's sky) from a colourful over-exposed scene
// by it. Each picture carries one light level (aeLV) over its sweep: daylight scenes 250 (the top
// of the darkening tables), dusk 40, night 10. Pictures: generated here and photographs that a
// Debian package ships (scripts/setup.sh installs mate-backgrounds); a photograph that is not
// installed skips its cases. The full sweep at 0.1 EV, with plots, is the models' evaluation
// program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "CaptureFrame.h"
#include "HostDeviceTree.h"
#include "ReferencePicture.h"
#include "ReferenceRendering.h"
#include "ReferenceRun.h"

namespace {

using namespace KorvelE2e;

constexpr uint16_t kWhiteCode = 4096;  // gain 1.0 in the output record
constexpr float kColourLow = 0.8f;
constexpr float kColourHigh = 2.4f;
constexpr float kSlopeMax = 3.0f;
constexpr float kWhiteSlopeMin = 0.5f;
constexpr int32_t kDuskLv = 40;
constexpr int32_t kNightLv = 10;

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
    EXPECT_GE(SlopeAtWhite(curves), kWhiteSlopeMin) << where << ": flat highlights; " << Describe(curves);
    const float slack = 0.5f / kColourScale;
    for (size_t i = 0; i < kCsPoints; ++i) {
        for (float value : {curves.csp[i], curves.csn[i]}) {
            EXPECT_GE(value, kColourLow - slack) << where << ": saturation point " << i;
            EXPECT_LE(value, kColourHigh + slack) << where << ": saturation point " << i;
        }
    }
}

// What a picture is, which decides the targets it is held to.
enum class Kind {
    kDaylight,  // a normally exposed daylight picture
    kLowKey,    // dark on purpose, in daylight
    kLowLight,  // correctly exposed dusk or night
    kHighKey,   // a bright page: nothing clipped, no colour
    kBacklit,   // a dark subject against a bright sky
};

// What brings a daylight picture down at +1.5 EV, if anything can.
enum class Over {
    kNone,   // nothing a curve could use: its highlights already clip and stay white, or its key at
             // +1.5 EV is no brighter than that of a normally exposed photograph
    kClips,  // enough of it clips
    kKey,    // its mean luma rises above any normal exposure's, and it has colour (not high-key)
};

struct SweepPicture {
    const char* name;
    const char* path;  // nullptr: a generated scene
    Scene scene;
    int32_t aeLV;
    Kind kind;
    Over over;
};

void PrintTo(const SweepPicture& picture, std::ostream* os) { *os << picture.name; }

constexpr const char* kNature = "/usr/share/backgrounds/mate/nature/";
// Inside the dark figure of the generated backlit scene (its body: 0.35 to 0.65 of the width, from
// 0.3 of the height down).
const Rect kBacklitFigure{180, 100, 120, 150};

const SweepPicture kPictures[] = {
    {"Generated", nullptr, Scene::kDaylight, kDaylightLv, Kind::kDaylight, Over::kClips},
    // Nearly half of its pixels clip at +1.5 EV and stay white: 0.95 is as far as it comes down.
    {"Aqua", "Aqua.jpg", Scene::kDaylight, kDaylightLv, Kind::kDaylight, Over::kNone},
    {"Storm", "Storm.jpg", Scene::kDaylight, kDaylightLv, Kind::kDaylight, Over::kClips},
    {"Garden", "Garden.jpg", Scene::kDaylight, kDaylightLv, Kind::kDaylight, Over::kKey},
    {"LowKey", nullptr, Scene::kLowKey, kDaylightLv, Kind::kLowKey, Over::kNone},
    {"Dusk", nullptr, Scene::kDusk, kDuskLv, Kind::kLowLight, Over::kNone},
    {"Night", nullptr, Scene::kNight, kNightLv, Kind::kLowLight, Over::kNone},
    {"Paper", nullptr, Scene::kPaper, kDaylightLv, Kind::kHighKey, Over::kNone},
    {"Backlit", nullptr, Scene::kBacklit, kDaylightLv, Kind::kBacklit, Over::kNone},
    {"Colours", nullptr, Scene::kColours, kDaylightLv, Kind::kDaylight, Over::kKey},
};

bool GetPicture(const SweepPicture& source, Picture& picture) {
    if (source.path == nullptr) {
        picture = GeneratedScene(source.scene);
        return true;
    }
    return LoadPicture(std::string(kNature) + source.path, picture);
}

double Stops(double light, double reference) { return std::log2(light / reference); }

// The sweep of the tests: -3 to 0 EV in quarter stops, where the lift moves slowly, then to +2 EV
// in tenths, where highlights reach white: a large flat sky clips within a few tenths of a stop,
// and a darkening that follows it too fast shows as a fall between tenths that a quarter-stop step
// averages away.
constexpr int kUnderSteps = 12;  // -3 to -0.25 EV
constexpr int kSweepSteps = kUnderSteps + 21;
float SweepEv(int step) {
    return step < kUnderSteps ? -3.0f + 0.25f * static_cast<float>(step)
                              : 0.1f * static_cast<float>(step - kUnderSteps);
}
constexpr int kStepAt(float ev) {
    return ev < 0.0f ? static_cast<int>((ev + 3.0f) * 4.0f + 0.5f)
                     : kUnderSteps + static_cast<int>(ev * 10.0f + 0.5f);
}

struct SweepPoint {
    float ev;
    Rendering input;   // the picture as captured
    Rendering output;  // rendered with the network's curves
    Curves curves;
};

// One frame of the capture, colour included, through a fresh handle; false (failure recorded) if
// refused.
bool RunAt(const Network& net, const Capture& capture, int32_t aeLV, const std::vector<Rect>& faces,
           Curves& curves) {
    CaptureFrame frame(capture);
    return RunNetwork(net, frame, faces, curves, aeLV);
}

std::string NetName(const testing::TestParamInfo<std::tuple<Network, SweepPicture>>& param) {
    return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
}

class ExposureSweep : public testing::TestWithParam<std::tuple<Network, SweepPicture>> {};

TEST_P(ExposureSweep, OutputFollowsExposureTowardTheNormalKey) {
    KORVEL_SKIP_WITHOUT_HOST_DEVICE_TREE();
    const Network& net = std::get<0>(GetParam());
    const SweepPicture& source = std::get<1>(GetParam());
    Picture picture;
    if (!GetPicture(source, picture)) {
        GTEST_SKIP() << "picture not installed: " << source.path;
    }
    const Capture normalCapture = CaptureAt(picture, 0.0f);
    const Rendering original = Render(normalCapture, NeutralCurves());
    std::vector<SweepPoint> sweep;
    std::string table;
    // One handle for the sweep (loading the network is most of a frame's cost); every frame is
    // numbered 0, which the filter gives its full weight, so each point is its capture's own curve,
    // exactly as through a fresh handle. Not on the front camera: there a handle's later frames get
    // other saturation curves than its first (1.50 against 1.42 at the same capture), so each of
    // its frames still goes through a fresh handle.
    const bool oneHandle = net.index != 3;
    NetworkRun run(net);
    run.SetLightLevel(source.aeLV);
    ASSERT_TRUE(!oneHandle || run.Open()) << run.Error();
    for (int step = 0; step < kSweepSteps; ++step) {
        const float ev = SweepEv(step);
        const Capture capture = CaptureAt(picture, ev);
        Curves curves;
        if (oneHandle) {
            CaptureFrame frame(capture);
            ASSERT_TRUE(run.Run(frame, {}, 0, curves)) << run.Error();
        } else {
            ASSERT_TRUE(RunAt(net, capture, source.aeLV, {}, curves));
        }
        ExpectSoundCurves(curves, "EV " + std::to_string(ev));
        sweep.push_back({ev, Render(capture, NeutralCurves(), normalCapture),
                         Render(capture, curves, normalCapture), curves});
        char cell[64];
        std::snprintf(cell, sizeof(cell), " %+.2f:%.3f/%+.2f", static_cast<double>(ev),
                      sweep.back().output.meanLuma,
                      Stops(sweep.back().output.linearLight, original.linearLight));
        table += cell;
    }
    EXPECT_TRUE(!oneHandle || run.Close()) << run.Error();
    for (size_t i = 0; i + 1 < sweep.size(); ++i) {
        const SweepPoint& a = sweep[i];
        const SweepPoint& b = sweep[i + 1];
        EXPECT_GE(b.output.meanLuma, a.output.meanLuma - 0.005) << "falls after EV " << a.ev << ";" << table;
        // Up to the normal exposure, where the lift acts. Above it the over-exposure correction
        // steepens the top of the transfer (white stays white), and on a picture whose colour
        // clips away (Aqua) the correction moves from the darkening to the gentler shoulder, so
        // the output may gain a few hundredths of a stop more than the capture does. The front
        // network darkens only what has clipped, so on it this holds over the whole sweep.
        if (b.ev <= 0.0f || net.index == 3) {
            EXPECT_LE(Stops(b.output.linearLight, a.output.linearLight),
                      Stops(b.input.linearLight, a.input.linearLight) + 0.01)
                << "rises faster than the input after EV " << a.ev << ";" << table;
        }
    }
    const SweepPoint& under = sweep[kStepAt(-2.0f)];
    const SweepPoint& normal = sweep[kStepAt(0.0f)];
    const SweepPoint& over = sweep[kStepAt(1.5f)];
    const bool professional = net.index == 4;
    switch (source.kind) {
        case Kind::kDaylight: {
            const double residual = Stops(under.output.linearLight, original.linearLight);
            EXPECT_GE(residual, professional ? -1.5 : -1.0) << table;
            EXPECT_LE(residual, 0.3) << table;
            EXPECT_NEAR(Stops(normal.output.linearLight, original.linearLight), 0.0, 0.1) << table;
            // The front network sees luma only: it cannot tell a colourful over-exposed scene from a
            // backlit face against a blown sky, so it has no key term and darkens clipped pictures
            // only with the shoulder that keeps the subject, driven by what has clipped (so that it
            // gives nothing back as a bright sky clips): 0.97 at +1.5 EV.
            const bool front = net.index == 3;
            const double overBound = professional ? 0.95 : (front ? 0.98 : 0.90);
            if (source.over == Over::kClips || (source.over == Over::kKey && !front)) {
                EXPECT_LE(over.output.meanLuma / over.input.meanLuma, overBound) << table;
            }
            break;
        }
        case Kind::kLowLight:
            EXPECT_LE(Stops(normal.output.linearLight, original.linearLight), 0.3) << table;
            EXPECT_LE(normal.output.lowLuma - original.lowLuma, 0.02) << table;
            break;
        case Kind::kHighKey:
            EXPECT_GE(normal.output.meanLuma / normal.input.meanLuma, 0.99) << table;
            break;
        case Kind::kBacklit: {
            // The dark figure keeps its brightness while the sky around it is brought down.
            double before = 0.0;
            double after = 0.0;
            MeanBeforeAfter(CaptureAt(picture, over.ev).luma, over.curves, kBacklitFigure, before, after);
            EXPECT_GE(after, before - 0.002) << "the backlit figure got darker at EV " << over.ev;
            break;
        }
        case Kind::kLowKey:
            break;
    }
    // Colour in proportion to luma, vivid 10 to 30 % above: against the correctly exposed original
    // up to 0 EV; above it against the capture at that exposure, which has lost colour to clipping
    // that no curve brings back, and whose colours may already fill the gamut (vivid then cannot
    // add, only not take away). Low light is left out: the light-level tables take colour (and its
    // noise) away on purpose there.
    if (source.kind == Kind::kLowLight || source.kind == Kind::kHighKey) {
        return;
    }
    const bool vivid = net.index == 2;
    for (const SweepPoint& point : sweep) {
        const bool belowNormal = point.ev <= 0.0f;
        const double colour =
            point.output.colourfulness / (belowNormal ? original.colourfulness : point.input.colourfulness);
        EXPECT_GE(colour, vivid && belowNormal ? 1.10 : 0.85) << "colourfulness at EV " << point.ev;
        EXPECT_LE(colour, vivid ? 1.30 : 1.15) << "colourfulness at EV " << point.ev;
    }
}

INSTANTIATE_TEST_SUITE_P(AllNetworks, ExposureSweep,
                         testing::Combine(testing::ValuesIn(kNetworks), testing::ValuesIn(kPictures)),
                         NetName);

// A textured skin-toned face painted into the picture in linear light, so that it follows the
// exposure; `level` is its mean encoded luma at 0 EV.
void PaintFace(Picture& picture, const Rect& rect, float level) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> grain(0.85f, 1.15f);
    const float tone[3] = {1.08f, 0.97f, 0.88f};
    for (uint16_t y = rect.y; y < rect.y + rect.h; ++y) {
        for (uint16_t x = rect.x; x < rect.x + rect.w; ++x) {
            const float shade = 1.0f + 0.08f * std::sin(0.05f * x) * std::cos(0.04f * y);
            const float encoded = level * shade * grain(random);
            for (int c = 0; c < 3; ++c) {
                picture.linear[(static_cast<size_t>(y) * kWidth + x) * 3 + c] =
                    std::pow(std::min(encoded * tone[c], 1.0f), kGamma);
            }
        }
    }
}

struct FaceCase {
    const char* name;
    float level;  // mean luma of the painted face at 0 EV
};

void PrintTo(const FaceCase& face, std::ostream* os) { *os << "face at " << face.level; }

const FaceCase kFaces[] = {{"Dark", 0.2f}, {"Dim", 0.35f}, {"Lit", 0.5f}, {"Bright", 0.7f}};
const Rect kFaceRect{200, 60, 100, 130};

class FaceExposure : public testing::TestWithParam<std::tuple<Network, SweepPicture, FaceCase>> {};

// On the networks with a face input (1, and 3 for front cameras): with a face the picture never
// comes out darker than without one, at any exposure; a dark face is brought to a pleasant level,
// a lit one left alone.
TEST_P(FaceExposure, FaceAddsToTheLift) {
    KORVEL_SKIP_WITHOUT_HOST_DEVICE_TREE();
    const Network& faceNet = std::get<0>(GetParam());
    const SweepPicture& source = std::get<1>(GetParam());
    const FaceCase& face = std::get<2>(GetParam());
    Picture picture;
    if (!GetPicture(source, picture)) {
        GTEST_SKIP() << "picture not installed: " << source.path;
    }
    PaintFace(picture, kFaceRect, face.level);
    for (float ev : {-2.0f, -1.0f, 0.0f, 1.5f}) {
        const Capture capture = CaptureAt(picture, ev);
        const std::vector<float>& luma = capture.luma;
        Curves without;
        Curves with;
        ASSERT_TRUE(RunAt(faceNet, capture, source.aeLV, {}, without));
        ASSERT_TRUE(RunAt(faceNet, capture, source.aeLV, {kFaceRect}, with));
        ExpectSoundCurves(with, "face, EV " + std::to_string(ev));
        double before = 0.0;
        double withFace = 0.0;
        double withoutFace = 0.0;
        MeanBeforeAfter(luma, with, kFaceRect, before, withFace);
        MeanBeforeAfter(luma, without, kFaceRect, before, withoutFace);
        EXPECT_GE(Render(capture, with).meanLuma, Render(capture, without).meanLuma - 0.002)
            << "EV " << ev << ": the face darkened the picture; " << Describe(with);
        EXPECT_GE(withFace, withoutFace - 0.002) << "EV " << ev;
        if (ev == 0.0f && face.level <= 0.2f) {
            EXPECT_GE(withFace, 0.42) << "face " << before << " -> " << withFace << "; " << Describe(with);
            EXPECT_LE(withFace, 0.6) << "face " << before << " -> " << withFace << "; " << Describe(with);
        }
        if (ev == 0.0f && face.level >= 0.5f) {
            EXPECT_NEAR(withFace, withoutFace, 0.01) << "a lit face changed the curve; " << Describe(with);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FaceNetworks, FaceExposure,
                         testing::Combine(testing::Values(kNetworks[1], kNetworks[3]),
                                          testing::Values(kPictures[0], kPictures[3]),
                                          testing::ValuesIn(kFaces)),
                         [](const testing::TestParamInfo<FaceExposure::ParamType>& param) {
                             return std::string(std::get<0>(param.param).name) + "_" +
                                    std::get<1>(param.param).name + "_" + std::get<2>(param.param).name;
                         });

// A clip through one handle (the temporal filter included; network 2 on a fresh instance a frame,
// which has none): frame n shows the picture at evs[n] with fresh sensor noise, and the records
// report the matching exposure time.
std::vector<Curves> RunClip(const Network& net, const Picture& picture, const std::vector<float>& evs) {
    std::mt19937 random(11);
    std::vector<Curves> clip;
    NetworkRun run(net);
    const bool library = net.index != 2;
    if (library && !run.Open()) {
        ADD_FAILURE() << run.Error();
        return clip;
    }
    for (uint32_t n = 0; n < evs.size(); ++n) {
        const Capture capture = CaptureAt(picture, evs[n]);
        CaptureFrame frame(capture, &random);
        Curves curves;
        if (library) {
            run.SetExposure(static_cast<uint32_t>(std::lround(10000.0 * std::exp2(evs[n]))));
            if (!run.Run(frame, {}, n, curves)) {
                ADD_FAILURE() << n << ": " << run.Error();
                return clip;
            }
        } else if (!RunNetwork(net, frame, {}, curves)) {
            return clip;
        }
        clip.push_back(curves);
    }
    if (library) {
        EXPECT_TRUE(run.Close()) << run.Error();
    }
    return clip;
}

float LargestChange(const Curves& a, const Curves& b) {
    float largest = 0.0f;
    for (size_t i = 0; i < kTmsPoints; ++i) {
        largest = std::max(largest, std::fabs(a.gain[i] - b.gain[i]));
    }
    return largest;
}

class Temporal : public testing::TestWithParam<Network> {};

TEST_P(Temporal, SteadyClipGivesSteadyCurves) {
    KORVEL_SKIP_WITHOUT_HOST_DEVICE_TREE();
    const std::vector<Curves> clip = RunClip(GetParam(), GeneratedPicture(), std::vector<float>(12, -1.0f));
    ASSERT_EQ(clip.size(), 12u);
    for (size_t n = 1; n < clip.size(); ++n) {
        EXPECT_LT(LargestChange(clip[n], clip[n - 1]), 0.01f) << "frame " << n;
    }
}

// Up and back down through the steepest part of the lift, then held: no frame steps, and the curve
// comes back to where it started (no hysteresis).
TEST_P(Temporal, SlowRampFollowsSmoothlyAndComesBack) {
    KORVEL_SKIP_WITHOUT_HOST_DEVICE_TREE();
    constexpr float kFrom = -1.5f;
    constexpr float kTo = -1.2f;
    constexpr float kStep = 0.005f;  // 0.35 % exposure change a frame
    constexpr int kLeg = static_cast<int>((kTo - kFrom) / kStep + 0.5f);
    constexpr int kHold = 40;
    std::vector<float> evs(kHold, kFrom);
    for (int n = 1; n <= kLeg; ++n) {
        evs.push_back(kFrom + kStep * static_cast<float>(n));
    }
    for (int n = kLeg - 1; n >= 0; --n) {
        evs.push_back(kFrom + kStep * static_cast<float>(n));
    }
    evs.insert(evs.end(), kHold, kFrom);
    const std::vector<Curves> clip = RunClip(GetParam(), GeneratedPicture(), evs);
    ASSERT_EQ(clip.size(), evs.size());
    float largest = 0.0f;
    for (size_t n = 1; n < clip.size(); ++n) {
        largest = std::max(largest, LargestChange(clip[n], clip[n - 1]));
    }
    EXPECT_LT(largest, 0.01f);
    EXPECT_LT(LargestChange(clip.back(), clip[kHold - 1]), 0.01f) << Describe(clip.back());
}

INSTANTIATE_TEST_SUITE_P(AllNetworks, Temporal, testing::ValuesIn(kNetworks),
                         [](const testing::TestParamInfo<Network>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
