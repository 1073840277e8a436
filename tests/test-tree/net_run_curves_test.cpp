// Curves that come out of KorvelProcess for scripted network outputs: the four element-type
// variants, gains and biases, darkening, moon mode, the dynamic-range clip and the over-exposure
// gain of the front cameras. Every frame is marked single-frame, so the output is that frame's
// network result and every frame runs the network.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DarkeningCases.h"
#include "FakeNnxHandle.h"
#include "NetRunConfig.h"
#include "NetRunFrame.h"
#include "NetRunHandle.h"

using KorvelTest::CsCode;
using KorvelTest::FakeNnxHandle;
using KorvelTest::ListText;
using KorvelTest::NetRunConfig;
using KorvelTest::NetRunFrame;
using KorvelTest::NetRunHandle;
using KorvelTest::TmsCode;

namespace {

// Ten ascending light thresholds, one for each entry of kOnes. A table built from both has the
// factor 1 at every threshold, so tests that are not about darkening can use it without darkening
// their curves.
const std::vector<float> kTens = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
const std::vector<float> kOnes(10, 1.0F);

// Copies the entries into a vector because Table and ListText are given their lists in that form
// here.
std::vector<float> Entries(const KorvelTest::DarkenEntries& entries) {
    return std::vector<float>(entries.begin(), entries.end());
}

// The four lines of one darkening table; the keys are the table's four array names.
std::vector<std::string> Table(const std::vector<std::string>& keys, const std::vector<float>& ratio,
                               const std::vector<float>& csp, const std::vector<float>& csn,
                               const std::vector<float>& thresholds = kTens) {
    // The keys are matched by position: thresholds, tone ratio, Csp amplitude, Csn amplitude. They
    // are indexed without a size check, so a caller has to pass all four.
    return {keys[0] + " = " + ListText(thresholds), keys[1] + " = " + ListText(ratio),
            keys[2] + " = " + ListText(csp), keys[3] + " = " + ListText(csn)};
}

const std::vector<std::string> kMain = {"MainAELVThd", "MaindarkRatio", "MaincspAmp", "MaincsnAmp"};

// The first list is taken by value, so the caller's own list stays unchanged. The second list
// lands behind it, and FailedFrameLeavesTheMoonModeUndecided relies on that order: its gainLceCsp
// = 3e38 follows the gainLceCsp = 1 of Lines, and its expected overflow needs the later line to
// count.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 99 outputs: csp, csn, tms segments, each element given by its index within the segment.
template <typename T, typename F>
std::vector<T> Output(F value) {
    std::vector<T> out(99);
    for (int i = 0; i < 99; ++i) {
        // Elements 0 to 16 are csp, 17 to 33 csn and 34 to 98 tms, which makes 17 + 17 + 65 = 99.
        // Element 40, for example, is asked for as segment 2, index 6.
        out[i] = i < 17 ? value(0, i) : (i < 34 ? value(1, i - 17) : value(2, i - 34));
    }
    return out;
}

class NetRunCurves : public ::testing::Test {
protected:
    // Set in the constructor so that it also holds for fixtures derived from this one, before
    // their SetUp runs.
    NetRunCurves() { frame.ae.singleFrame = 1; }
    // Networks 0 and 1 of an ordinary camera with the same configuration.
    void WriteMainNets(const std::vector<std::string>& lines, const std::string& type = "u8u8") {
        // Tests call this before they make their NetRunHandle; a test that needs another
        // configuration writes it and then makes a new handle.
        config.Write(0, lines, type);
        config.Write(1, lines, type);
    }
    // Takes the factors before encoding: one value for the whole of Csp, one for the whole of Csn
    // and 65 values for Tms. The handle's codes are compared exactly, so the expected value must
    // be computed closely enough to land on the same code.
    void ExpectCurves(const NetRunHandle& handle, float csp, float csn, const std::vector<float>& tms) {
        for (int i = 0; i < 17; ++i) {
            EXPECT_EQ(handle.output.ltmCurves.Csp[i], CsCode(csp)) << "Csp " << i;
            EXPECT_EQ(handle.output.ltmCurves.Csn[i], CsCode(csn)) << "Csn " << i;
        }
        for (int i = 0; i < 65; ++i) {
            EXPECT_EQ(handle.output.ltmCurves.Tms[i], TmsCode(tms[i])) << "Tms " << i;
        }
    }

    // Test bodies hold their handles as locals, which end before these members do. The
    // configuration and the runtime double therefore outlive each handle.
    NetRunConfig config;
    FakeNnxHandle fake;
    NetRunFrame frame;
};

// The parameter is a plain function pointer, so only a lambda without captures can be passed.
std::vector<float> Tms(float (*point)(int)) {
    std::vector<float> tms(65);
    for (int i = 0; i < 65; ++i) {
        tms[i] = point(i);
    }
    return tms;
}

// Tone darkening: gain + (1 - gain) * i * i / 65 / 65.
std::vector<float> Darkened(float value, float gain) {
    std::vector<float> tms(65);
    for (int i = 0; i < 65; ++i) {
        float position = static_cast<float>(i);
        // The divisor is 65 although the last index is 64, so a gain below 1 is never fully
        // undone. With value 1 and gain 0.6, point 0 is 0.6 and point 64 is 0.6 + 0.4 * 4096 /
        // 4225, about 0.988.
        tms[i] = value * ((1.0F - gain) * (position * position / 65.0F / 65.0F) + gain);
    }
    return tms;
}

}  // namespace

TEST_F(NetRunCurves, EachVariantGivesTheCurvesOfItsOutputs) {
    // Each segment has its own gain and bias, so a mix-up between segments would show in the
    // expected curves.
    const std::vector<std::string> lines = Join(
        Table(kMain, kOnes, kOnes, kOnes), {"gainLceCsp = 2", "biasLceCsp = 0.5", "gainLceCsn = 3",
                                            "biasLceCsn = 0.25", "gainCurve = 1.5", "biasCurve = 0.125"});
    // csp full scale, csn a fifth of it, tms a ramp of 3 / 255 per point.
    auto fraction = [](int segment, int i) {
        return segment == 0 ? 1.0F : (segment == 1 ? 0.2F : static_cast<float>(3 * i) / 255.0F);
    };
    // Gain first, then bias: point 0 is 0.125 and point 64 is 192 / 255 * 1.5 + 0.125, about
    // 1.254.
    const std::vector<float> tms =
        Tms([](int i) { return static_cast<float>(3 * i) / 255.0F * 1.5F + 0.125F; });
    struct Case {
        const char* type;
        std::vector<uint8_t> bytes;
    };
    // Turns outputs of different element types into the raw bytes the double hands out: 99 for
    // uint8_t, 198 for uint16_t and 396 for float. The values are a by-value parameter, so the
    // pointer stays valid until the copy is made.
    auto bytesOf = [](auto values) {
        const uint8_t* data = reinterpret_cast<const uint8_t*>(values.data());
        return std::vector<uint8_t>(data, data + values.size() * sizeof(values[0]));
    };
    // All four rows describe the same fractions. 51 / 255 and 13107 / 65535 are both 0.2, and 771
    // * i / 65535 equals 3 * i / 255 because 65535 is 257 * 255. The largest 16-bit ramp value,
    // 771 * 64 = 49344, still fits. Both f16 output variants are fed 32-bit floats.
    const Case cases[] = {
        {"u8u8", bytesOf(Output<uint8_t>(
                     [](int s, int i) { return uint8_t(s == 0 ? 255 : (s == 1 ? 51 : 3 * i)); }))},
        {"u8u16", bytesOf(Output<uint16_t>(
                      [](int s, int i) { return uint16_t(s == 0 ? 65535 : (s == 1 ? 13107 : 771 * i)); }))},
        {"u8f16", bytesOf(Output<float>(fraction))},
        {"f16f16", bytesOf(Output<float>(fraction))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        WriteMainNets(lines, c.type);
        // A new handle for each type, made after the files were rewritten, so no variant runs on
        // the instance of the one before.
        NetRunHandle handle;
        ASSERT_EQ(handle.created, 0u);
        fake.SetOutput(c.bytes.data(), c.bytes.size());
        ASSERT_EQ(handle.Process(frame), 0u);
        ExpectCurves(handle, (1.0F * 2.0F + 0.5F), 0.2F * 3.0F + 0.25F, tms);
        // A literal is needed here because ExpectCurves gets its expected codes from CsCode
        // itself. The sum is 639.875, and its fraction is dropped.
        EXPECT_EQ(handle.output.ltmCurves.Csp[0], 639u);  // 2.5 * 255.75 + 0.5
    }
}

TEST_F(NetRunCurves, SigmoidTurnsEveryOutputIntoItsLogistic) {
    WriteMainNets(
        Join(Table(kMain, kOnes, kOnes, kOnes), {"sigmoidOnC = true", "gainLceCsp = 1", "gainLceCsn = 2"}));
    NetRunHandle handle;
    ASSERT_EQ(handle.created, 0u);
    // The logistic of 0 is 0.5. Csn is expected at 1.0, twice that, which shows that the gain is
    // applied after the logistic: a gain on the raw 0 would have left 0.5.
    fake.SetOutput(std::vector<uint8_t>(99, 0));
    ASSERT_EQ(handle.Process(frame), 0u);
    ExpectCurves(handle, 0.5F, 1.0F, std::vector<float>(65, 0.5F));
}

TEST_F(NetRunCurves, DarkeningTableAtTheLightLevel) {
    const KorvelTest::DarkenTable& table = KorvelTest::kRampDarkenTable;
    WriteMainNets(Join(Table(kMain, Entries(table.darkRatio), Entries(table.cspAmp), Entries(table.csnAmp),
                             Entries(table.thresholds)),
                       {"gainLceCsp = 1", "gainLceCsn = 1"}));
    NetRunHandle handle;
    ASSERT_EQ(handle.created, 0u);
    // Full-scale bytes stand for 1.0, so with gains of 1 the curves show the table's factors
    // directly.
    fake.SetOutput(std::vector<uint8_t>(99, 255));
    // One handle serves all levels, so a factor that lingered from the previous level would fail
    // the next case.
    for (const KorvelTest::DarkenLevelCase& c : KorvelTest::kRampDarkenCases) {
        SCOPED_TRACE(c.aeLV);
        frame.ae.aeLV = c.aeLV;
        ASSERT_EQ(handle.Process(frame), 0u);
        ExpectCurves(handle, c.csp, c.csn, Darkened(1.0F, c.tms));
    }
    // Reads what the loop's last frame left behind, so the case list has to end with a level whose
    // tone factor is 1. It also pins 4096 as the code of 1.0.
    EXPECT_EQ(handle.output.ltmCurves.Tms[64], 4096u);  // the last row's factor 1
}

TEST_F(NetRunCurves, BuiltInTableDarkensEverythingToZeroFactors) {
    // No table lines are written, so the defaults apply. Zero factors flatten Csp and Csn to 0,
    // but the tone curve only starts at 0: point i is i * i / 4225, about 0.969 at point 64.
    WriteMainNets({});
    NetRunHandle handle;
    ASSERT_EQ(handle.created, 0u);
    fake.SetOutput(std::vector<uint8_t>(99, 255));
    for (int32_t aeLV : KorvelTest::kBuiltInDarkenLevels) {
        SCOPED_TRACE(aeLV);
        frame.ae.aeLV = aeLV;
        ASSERT_EQ(handle.Process(frame), 0u);
        ExpectCurves(handle, 0.0F, 0.0F, Darkened(1.0F, 0.0F));
        EXPECT_EQ(handle.output.ltmCurves.Tms[0], 0u);
    }
}

TEST_F(NetRunCurves, EqualFirstThresholdsGiveTheFirstEntryEverywhere) {
    // Only the tone ratio varies along this table; both amplitudes are 1 throughout. The tone
    // curve alone therefore tells which entry was chosen, and 0.1 at point 0 means the first one.
    WriteMainNets(Join(Table(kMain, Entries(KorvelTest::kRampDarkenTable.darkRatio), kOnes, kOnes,
                             Entries(KorvelTest::kEqualFirstThresholds)),
                       {"gainLceCsp = 1", "gainLceCsn = 1"}));
    NetRunHandle handle;
    ASSERT_EQ(handle.created, 0u);
    fake.SetOutput(std::vector<uint8_t>(99, 255));
    for (int32_t aeLV : KorvelTest::kEqualFirstLevels) {
        SCOPED_TRACE(aeLV);
        frame.ae.aeLV = aeLV;
        ASSERT_EQ(handle.Process(frame), 0u);
        ExpectCurves(handle, 1.0F, 1.0F, Darkened(1.0F, 0.1F));
    }
}

// Runs the tele camera through moon scenes. The three tables differ in their tone ratio, so the
// tone curve of a frame tells which one was used. The moon mode is kept by the handle, so the
// order of the frames sent to one handle is part of each test.
class MoonCurves : public NetRunCurves {
protected:
    void SetUp() override {
        WriteMainNets(Lines(kOnes));
        fake.SetOutput(std::vector<uint8_t>(99, 255));
        // Has to agree with the camera type 2 given to NetRunHandle in these tests.
        frame.Input()->cameraType = 2;
        frame.ae.aiType = 115;
    }
    // Tele and moon tables: ratio 1 without the moon, 0.6 in moon mode 0, 0.2 in moon mode 1.
    static std::vector<std::string> Lines(const std::vector<float>& mode1Csp) {
        // The knee of 0.5 is half of the 65-point scale, which puts the end of the mode 1 ramp at
        // 32.5.
        std::vector<std::string> lines = {"gainLceCsp = 1", "gainLceCsn = 1",
                                          "TeleMoonSwitchThd = " + ListText({KorvelTest::kMoonSwitchThd}),
                                          "TeleMoontmsKnee = " + ListText(std::vector<float>(10, 0.5F))};
        lines = Join(
            lines, Table({"TeleAELVThd", "TeledarkRatio", "TelecspAmp", "TelecsnAmp"}, kOnes, kOnes, kOnes));
        lines = Join(lines,
                     Table({"TeleMoonAELVThd0", "TeleMoondarkRatio0", "TeleMooncspAmp0", "TeleMooncsnAmp0"},
                           std::vector<float>(10, 0.6F), kOnes, kOnes));
        // mode1Csp is the only amplitude a caller can change, which lets a test make mode 1 fail
        // while mode 0 and the tele table still work.
        lines = Join(lines,
                     Table({"TeleMoonAELVThd1", "TeleMoondarkRatio1", "TeleMooncspAmp1", "TeleMooncsnAmp1"},
                           std::vector<float>(10, 0.2F), mode1Csp, kOnes));
        return lines;
    }
    // The curve starts at the mode 1 ratio 0.2 and climbs in a straight line to 1. Point 32 is 0.2
    // + 0.8 * 32 / 32.5, about 0.988, and from point 33 on the value stays 1.
    static std::vector<float> Ramp() {
        return Tms([](int i) {
            float ramp = static_cast<float>(i) < 32.5F ? static_cast<float>(i) / 32.5F : 1.0F;
            return 0.2F + 0.8F * ramp;
        });
    }
    // Mode 1 replaces the tone curve by the ramp; mode 0 darkens it with its own table.
    void ExpectMoonFrames(NetRunHandle& handle, const std::vector<KorvelTest::MoonFrame>& frames) {
        // The frames go to the same handle in list order; sorting or splitting the list would
        // change which frame decides the mode.
        for (const KorvelTest::MoonFrame& moon : frames) {
            SCOPED_TRACE(moon.aeLV);
            frame.ae.aeLV = moon.aeLV;
            ASSERT_EQ(handle.Process(frame), 0u);
            ExpectCurves(handle, 1.0F, 1.0F, moon.moonMode == 1 ? Ramp() : Darkened(1.0F, 0.6F));
        }
    }
};

TEST_F(MoonCurves, DarkMoonSceneEntersTheRampAndKeepsItWhenTheLightRises) {
    NetRunHandle handle(2);
    ASSERT_EQ(handle.created, 0u);
    ExpectMoonFrames(handle, KorvelTest::kDarkFirstMoonFrames);
    frame.ae.aiType = 0;  // not a moon scene: the tele table and the network's curve
    ASSERT_EQ(handle.Process(frame), 0u);
    ExpectCurves(handle, 1.0F, 1.0F, std::vector<float>(65, 1.0F));
}

TEST_F(MoonCurves, BrightMoonSceneStaysInModeZeroWhenTheLightDrops) {
    NetRunHandle handle(2);
    ASSERT_EQ(handle.created, 0u);
    // The counterpart of the test above: here the first frame decides for mode 0, and the later
    // frames must keep its table.
    ExpectMoonFrames(handle, KorvelTest::kBrightFirstMoonFrames);
}

// The first moon frame overflows in mode 1 (a Csp amplitude of 2 on a gain near the float limit)
// and fails: the once-per-instance decision must wait for a frame that succeeds.
TEST_F(MoonCurves, FailedFrameLeavesTheMoonModeUndecided) {
    // Replaces the files of SetUp before the handle is made. In mode 1 the amplitude gives 3e38 *
    // 2 = 6e38, past the float maximum of about 3.4e38; in mode 0 the amplitude is 1 and 3e38
    // stays finite.
    WriteMainNets(Join(Lines(std::vector<float>(10, 2.0F)), {"gainLceCsp = 3e38"}));
    NetRunHandle handle(2);
    ASSERT_EQ(handle.created, 0u);
    frame.ae.aeLV = 10;
    EXPECT_EQ(handle.Process(frame), 1u);
    // This level selects mode 0 if the choice is still open. Had the failed frame fixed mode 1,
    // this frame would overflow in the same way and fail too.
    frame.ae.aeLV = 30;
    ASSERT_EQ(handle.Process(frame), 0u);
    ExpectCurves(handle, 3e38F, 1.0F, Darkened(1.0F, 0.6F));  // mode 0
}

TEST_F(NetRunCurves, DynamicRangeClipBelowLightLevelHundred) {
    // A full-scale output at this gain is the clip's start.
    WriteMainNets(
        Join(Table(kMain, kOnes, kOnes, kOnes), {"gainCurve = " + ListText({KorvelTest::kDrClipStart})}));
    NetRunHandle handle;
    ASSERT_EQ(handle.created, 0u);
    fake.SetOutput(std::vector<uint8_t>(99, 255));
    // 99 is the last level that is clipped and 100 the first that is not, so the pair pins the
    // limit as exclusive.
    for (int32_t aeLV : {99, 100}) {
        for (const KorvelTest::DrClipCase& c : KorvelTest::kDrClipCases) {
            SCOPED_TRACE(::testing::Message() << "aeLV " << aeLV << " dr " << c.dr);
            frame.ae.aeLV = aeLV;
            frame.ae.dr = c.dr;
            ASSERT_EQ(handle.Process(frame), 0u);
            for (int j = 0; j < 4; ++j) {
                EXPECT_EQ(handle.output.ltmCurves.Tms[j],
                          TmsCode(aeLV < 100 ? c.first4[j] : KorvelTest::kDrClipStart))
                    << j;
            }
            // Point 4 has the same code at both levels and for each dr, so the clip shows only in
            // points 0 to 3. With 4096 as the code of 1.0, this code lies one step below 8.
            EXPECT_EQ(handle.output.ltmCurves.Tms[4], 32767u);
        }
    }
}

TEST_F(NetRunCurves, FrontCameraOverExposureGainStepsTheSaturationCurves) {
    std::vector<std::string> lines = {"aippEnable = true", "netInC = 1",
                                      "OeRatioThd = " + ListText({KorvelTest::kOeRatioThd}),
                                      "OeGainStep = " + ListText({KorvelTest::kOeGainStep}),
                                      "OeGainTarget = " + ListText({KorvelTest::kOeGainTarget})};
    lines = Join(
        lines, Table({"FrontAELVThd", "FrontdarkRatio", "FrontcspAmp", "FrontcsnAmp"}, kOnes, kOnes, kOnes));
    // The front camera type 4 takes its configuration from network 3 alone, and the handle below
    // is made for that type.
    config.Write(3, lines, "u8f16");
    NetRunHandle handle(4);
    ASSERT_EQ(handle.created, 0u);
    // The saturation segments have different values, and the tone segment has no gain, so a step
    // applied to the wrong curve would show.
    fake.SetOutput(Output<float>([](int s, int) { return s == 0 ? 0.5F : (s == 1 ? 0.25F : 0.5F); }));
    frame.Input()->cameraType = 4;
    // A quarter of the rows over-exposed.
    NetRunFrame bright(448, 340, 512);
    // 1023 is the largest 10-bit value. The remaining rows keep the fill of 512, as all rows of
    // the dark frame do.
    bright.FillRows(0, static_cast<uint16_t>(340 * KorvelTest::kOeBrightRatio), 1023);
    NetRunFrame dark(448, 340, 512);
    uint32_t frameNum = 0;
    for (const KorvelTest::OeGainFrame& step : KorvelTest::kOeGainFrames) {
        SCOPED_TRACE(frameNum);
        // Only the pixels are swapped, so the camera type and the exposure data stay those of the
        // fixture's frame.
        frame.pixels = (step.overExposed ? bright : dark).pixels;
        // The number rises by one per step on a single handle, because each expected gain builds
        // on the steps before it.
        frame.ae.frameNum = frameNum++;
        ASSERT_EQ(handle.Process(frame), 0u);
        // The default gains of 4 times oeGain, on the saturation curves only.
        ExpectCurves(handle, 0.5F * 4.0F * step.oeGain, 0.25F * 4.0F * step.oeGain,
                     std::vector<float>(65, 0.5F));
    }
}
