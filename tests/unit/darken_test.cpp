#include <gtest/gtest.h>

#include <array>

#include "DarkeningCases.h"
#include "LogCapture.h"
#include "aitmc/Darkening.h"
#include "aitmc/OeGain.h"

using KorvelSpace::kDarkenTableLen;
using KorvelSpace::KorvelCalcCurves;
using KorvelSpace::kTmsNum;

namespace {

using Table = std::array<float, kDarkenTableLen>;

const Table kTens = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90};

void Set(float (&destination)[kDarkenTableLen], const Table& values) {
    for (uint32_t i = 0; i < kDarkenTableLen; ++i) {
        destination[i] = values[i];
    }
}

void SetMain(KorvelSpace::AiTmcParam& p, const KorvelTest::DarkenTable& table) {
    Set(p.MainAELVThd, table.thresholds);
    Set(p.MaindarkRatio, table.darkRatio);
    Set(p.MaincspAmp, table.cspAmp);
    Set(p.MaincsnAmp, table.csnAmp);
}

// The darkening's inputs and the state it carries from frame to frame, driven through the
// functions the network instance delegates to.
struct DarkenRig {
    KorvelSpace::AiTmcParam aiTmcParam{"/nonexistent/korvel-darken.txt"};
    KorvelSpace::AiTmcInfo aiTmcInfo;
    KorvelSpace::DarkenState darken;
    KorvelSpace::OeGainState oe;

    void CalDarkenParams() { KorvelSpace::CalDarkenParams(aiTmcParam, aiTmcInfo, darken); }
    void AiMoon(KorvelCalcCurves& curves) { KorvelSpace::AiMoon(aiTmcInfo, darken, curves); }
    void SuppressTmsBaseOnDrLevel(KorvelCalcCurves& curves) {
        KorvelSpace::SuppressTmsBaseOnDrLevel(aiTmcParam, aiTmcInfo, curves);
    }
    void SetInputOeRatio(float ratio, int32_t lv) { KorvelSpace::SetInputOeRatio(aiTmcParam, ratio, lv, oe); }
    void SetDarkFactors(float tms, float csp, float csn, float knee) {
        darken.gain_tms = tms;
        darken.gain_csp = csp;
        darken.gain_csn = csn;
        darken.knee = knee;
    }
};

Table Constant(float value) {
    Table table;
    table.fill(value);
    return table;
}

// A main-camera frame at the light level, then the darkening of that frame.
void RunMain(DarkenRig& net, int32_t aeLV) {
    net.aiTmcInfo.cameraType = 0;
    net.aiTmcInfo.aeLV = aeLV;
    net.CalDarkenParams();
}

}  // namespace

TEST(Darken, InterpolatesTheTableAtTheLightLevel) {
    DarkenRig net;
    SetMain(net.aiTmcParam, KorvelTest::kRampDarkenTable);
    for (const KorvelTest::DarkenLevelCase& c : KorvelTest::kRampDarkenCases) {
        SCOPED_TRACE(c.aeLV);
        RunMain(net, c.aeLV);
        EXPECT_FLOAT_EQ(net.darken.gain_tms, c.tms);
        EXPECT_FLOAT_EQ(net.darken.gain_csp, c.csp);
        EXPECT_FLOAT_EQ(net.darken.gain_csn, c.csn);
        EXPECT_FLOAT_EQ(net.darken.knee, 0.0F);
    }
}

TEST(Darken, BuiltInTableDecidesAtItsSecondEntryAndZeroesEveryFactor) {
    DarkenRig net;
    for (int32_t aeLV : KorvelTest::kBuiltInDarkenLevels) {
        SCOPED_TRACE(aeLV);
        net.SetDarkFactors(0.7F, 0.7F, 0.7F, 0.7F);
        RunMain(net, aeLV);
        EXPECT_EQ(net.darken.gain_tms, 0.0F);
        EXPECT_EQ(net.darken.gain_csp, 0.0F);
        EXPECT_EQ(net.darken.gain_csn, 0.0F);
        EXPECT_EQ(net.darken.knee, 0.0F);
    }
}

TEST(Darken, EqualFirstThresholdsGiveTheFirstEntryAtEveryLevel) {
    DarkenRig net;
    Set(net.aiTmcParam.MainAELVThd, KorvelTest::kEqualFirstThresholds);
    Set(net.aiTmcParam.MaindarkRatio, KorvelTest::kRampDarkenTable.darkRatio);
    Set(net.aiTmcParam.MaincspAmp, Constant(2.0F));
    Set(net.aiTmcParam.MaincsnAmp, Constant(3.0F));
    for (int32_t aeLV : KorvelTest::kEqualFirstLevels) {
        SCOPED_TRACE(aeLV);
        RunMain(net, aeLV);
        EXPECT_FLOAT_EQ(net.darken.gain_tms, 0.1F);
    }
}

TEST(Darken, TableIsChosenByCameraAndScene) {
    DarkenRig net;
    auto& p = net.aiTmcParam;
    // Every table ramps from 0 to 90 with its own constant dark ratio, so gain_tms names the table.
    struct Source {
        float (&thd)[kDarkenTableLen];
        float (&ratio)[kDarkenTableLen];
        float mark;
    };
    Source sources[] = {
        {p.MainAELVThd, p.MaindarkRatio, 0.11F},           {p.WideAELVThd, p.WidedarkRatio, 0.12F},
        {p.WideMacroAELVThd, p.WideMacrodarkRatio, 0.13F}, {p.TeleAELVThd, p.TeledarkRatio, 0.14F},
        {p.TeleMacroAELVThd, p.TeleMacrodarkRatio, 0.15F}, {p.FrontAELVThd, p.FrontdarkRatio, 0.16F},
        {p.MainPetAELVThd, p.MainPetdarkRatio, 0.17F},
    };
    for (Source& source : sources) {
        Set(source.thd, kTens);
        Set(source.ratio, Constant(source.mark));
    }
    struct Case {
        uint32_t cameraType;
        uint32_t aiType;
        uint32_t captureMode;
        uint32_t dr;
        float mark;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0.12F},     {1, 3, 0, 0, 0.13F},     {1, 0, 47, 0, 0.13F},    {2, 0, 0, 0, 0.14F},
        {2, 3, 0, 0, 0.15F},     {2, 0, 47, 0, 0.15F},    {4, 0, 0, 0, 0.16F},     {5, 3, 47, 0, 0.16F},
        {0, 120, 0, 499, 0.17F}, {0, 120, 0, 500, 0.11F}, {999, 120, 0, 0, 0.17F}, {0, 3, 47, 0, 0.11F},
        {999, 0, 0, 0, 0.11F},   {1, 120, 0, 0, 0.12F},   {7, 115, 0, 0, 0.11F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "camera " << c.cameraType << " aiType " << c.aiType << " mode "
                                          << c.captureMode << " dr " << c.dr);
        net.aiTmcInfo.cameraType = c.cameraType;
        net.aiTmcInfo.aiType = c.aiType;
        net.aiTmcInfo.captureMode = c.captureMode;
        net.aiTmcInfo.dr = c.dr;
        net.aiTmcInfo.aeLV = 50;
        net.CalDarkenParams();
        EXPECT_FLOAT_EQ(net.darken.gain_tms, c.mark);
    }
    EXPECT_EQ(net.darken.moonMode, -1);
}

class MoonMode : public ::testing::Test {
protected:
    void SetUp() override {
        auto& p = net.aiTmcParam;
        p.TeleMoonSwitchThd = KorvelTest::kMoonSwitchThd;
        Set(p.TeleAELVThd, kTens);
        Set(p.TeledarkRatio, Constant(0.14F));
        Set(p.TeleMoonAELVThd0, kTens);
        Set(p.TeleMoondarkRatio0, Constant(0.3F));
        Set(p.TeleMoonAELVThd1, kTens);
        Set(p.TeleMoondarkRatio1, Constant(0.6F));
        Set(p.TeleMoontmsKnee, Constant(0.5F));
    }
    void Frame(uint32_t aiType, int32_t aeLV) {
        net.aiTmcInfo.cameraType = 2;
        net.aiTmcInfo.aiType = aiType;
        net.aiTmcInfo.aeLV = aeLV;
        net.CalDarkenParams();
    }
    // Mode 1 takes the second moon table and its knee; mode 0 the first table and leaves the knee.
    void MoonFrames(const std::vector<KorvelTest::MoonFrame>& frames) {
        for (const KorvelTest::MoonFrame& frame : frames) {
            SCOPED_TRACE(frame.aeLV);
            Frame(115, frame.aeLV);
            EXPECT_EQ(net.darken.moonMode, frame.moonMode);
            EXPECT_FLOAT_EQ(net.darken.gain_tms, frame.moonMode == 1 ? 0.6F : 0.3F);
            EXPECT_FLOAT_EQ(net.darken.knee, frame.moonMode == 1 ? 0.5F : 0.0F);
        }
    }
    DarkenRig net;
};

TEST_F(MoonMode, DarkFirstMoonFrameEntersModeOneForGood) { MoonFrames(KorvelTest::kDarkFirstMoonFrames); }

TEST_F(MoonMode, BrightFirstMoonFrameStaysInModeZeroWhenTheLightDrops) {
    MoonFrames(KorvelTest::kBrightFirstMoonFrames);
}

// Mode 1 only below the switch threshold: a first moon frame exactly at it is mode 0.
TEST(MoonSwitch, FirstMoonFrameAtTheThresholdIsModeZero) {
    const struct {
        int32_t aeLV;
        int8_t mode;
    } cases[] = {{19, 1}, {20, 0}, {21, 0}};
    for (const auto& c : cases) {
        DarkenRig net;
        net.aiTmcParam.TeleMoonSwitchThd = 20.0F;
        net.aiTmcInfo.cameraType = 2;
        net.aiTmcInfo.aiType = 115;
        net.aiTmcInfo.aeLV = c.aeLV;
        net.CalDarkenParams();
        EXPECT_EQ(net.darken.moonMode, c.mode) << "aeLV " << c.aeLV;
    }
}

TEST_F(MoonMode, LaterMoonFramesKeepWhateverTableThePreviousFrameLeft) {
    Frame(115, 30);
    Frame(0, 30);  // an ordinary tele frame takes the tele table
    EXPECT_FLOAT_EQ(net.darken.gain_tms, 0.14F);
    Frame(115, 30);
    EXPECT_FLOAT_EQ(net.darken.gain_tms, 0.14F);
}

TEST(MoonRamp, ReplacesTheToneCurveOnlyInTeleMoonModeOne) {
    DarkenRig net;
    net.aiTmcParam.TeleMoonSwitchThd = 20.0F;
    net.aiTmcInfo.cameraType = 2;
    net.aiTmcInfo.aiType = 115;
    net.aiTmcInfo.aeLV = 10;
    net.CalDarkenParams();  // decides mode 1
    ASSERT_EQ(net.darken.moonMode, 1);

    struct Case {
        float gainTms;
        float knee;
    };
    for (const Case& c : {Case{0.2F, 0.5F}, Case{0.4F, 0.0F}, Case{0.0F, 1.0F}}) {
        SCOPED_TRACE(c.knee);
        net.SetDarkFactors(c.gainTms, 1.0F, 1.0F, c.knee);
        KorvelCalcCurves curves;
        net.AiMoon(curves);
        float kneePoint = c.knee * 65.0F;
        for (uint32_t i = 0; i < kTmsNum; ++i) {
            float ramp = static_cast<float>(i) < kneePoint ? static_cast<float>(i) / kneePoint : 1.0F;
            EXPECT_FLOAT_EQ(curves.tms[i], c.gainTms + (1.0F - c.gainTms) * ramp) << i;
        }
    }
    KorvelCalcCurves curves;
    net.SetDarkFactors(0.2F, 1.0F, 1.0F, 0.5F);
    net.AiMoon(curves);
    EXPECT_FLOAT_EQ(curves.tms[13], 0.2F + 0.8F * 0.4F);

    for (uint32_t aiType : {0u, 114u}) {
        KorvelCalcCurves untouched;
        net.aiTmcInfo.aiType = aiType;
        net.AiMoon(untouched);
        EXPECT_EQ(untouched.tms[10], 0.0F);
    }
}

TEST(DrClip, LowersTheFourDarkestPointsByBand) {
    DarkenRig net;
    for (const KorvelTest::DrClipCase& c : KorvelTest::kDrClipCases) {
        SCOPED_TRACE(c.dr);
        KorvelCalcCurves curves;
        for (float& point : curves.tms) {
            point = KorvelTest::kDrClipStart;
        }
        net.aiTmcInfo.dr = c.dr;
        net.SuppressTmsBaseOnDrLevel(curves);
        for (uint32_t j = 0; j < 4; ++j) {
            EXPECT_FLOAT_EQ(curves.tms[j], c.first4[j]) << j;
        }
        EXPECT_EQ(curves.tms[4], KorvelTest::kDrClipStart);
    }
}

TEST(DrClip, NeverRaisesThePoints) {
    DarkenRig net;
    KorvelCalcCurves curves;
    const float start[4] = {0.5F, 2.5F, 3.0F, 9.0F};
    for (uint32_t j = 0; j < 4; ++j) {
        curves.tms[j] = start[j];
    }
    net.aiTmcInfo.dr = 2000;
    net.SuppressTmsBaseOnDrLevel(curves);
    EXPECT_EQ(curves.tms[0], 0.5F);
    EXPECT_EQ(curves.tms[1], 2.0F);
    EXPECT_EQ(curves.tms[2], 3.0F);
    EXPECT_EQ(curves.tms[3], 4.5F);
}

TEST(OeGain, StepsTowardsTheTargetOneStepPerFrame) {
    DarkenRig net;
    auto& p = net.aiTmcParam;
    p.OeRatioThd = KorvelTest::kOeRatioThd;
    p.OeGainStep = KorvelTest::kOeGainStep;
    p.OeGainTarget = KorvelTest::kOeGainTarget;
    int frame = 0;
    for (const KorvelTest::OeGainFrame& step : KorvelTest::kOeGainFrames) {
        SCOPED_TRACE(frame++);
        net.SetInputOeRatio(step.overExposed ? KorvelTest::kOeBrightRatio : 0.0F, 300);
        EXPECT_FLOAT_EQ(net.oe.oeGain, step.oeGain);
        // Below the threshold the gain walks back to the base and the target stays.
        EXPECT_FLOAT_EQ(net.oe.oe_gain_target, KorvelTest::kOeStepTarget);
    }
}

TEST(OeGain, TargetIsCappedAndAnUnevenTargetIsCircled) {
    DarkenRig net;
    auto& p = net.aiTmcParam;
    p.OeRatioThd = 0.25F;
    p.OeGainStep = 0.25F;
    p.OeGainTarget = 1.4F;
    const float expected[] = {1.25F, 1.5F, 1.25F, 1.5F};
    for (float gain : expected) {
        net.SetInputOeRatio(1.0F, 300);
        EXPECT_FLOAT_EQ(net.oe.oe_gain_target, 1.4F);
        EXPECT_FLOAT_EQ(net.oe.oeGain, gain);
    }
}

TEST(OeGain, SpecimenTargetOfTwoWholeStepsOfATenth) {
    DarkenRig net;
    net.aiTmcParam.OeRatioThd = 0.25F;
    net.aiTmcParam.OeGainStep = 0.1F;
    net.aiTmcParam.OeGainTarget = 2.0F;
    net.SetInputOeRatio(0.625F, 300);
    EXPECT_FLOAT_EQ(net.oe.oe_gain_target, 1.2F);
    EXPECT_FLOAT_EQ(net.oe.oeGain, 1.1F);
}

TEST(OeGain, BaseFollowsTheLightLevelBetweenTheGears) {
    struct Case {
        int32_t gear1;
        int32_t gear2;
        int32_t lv;
        float base;
    };
    const Case cases[] = {
        {100, 200, 50, 1.0F},   {100, 200, 100, 1.0F}, {100, 200, 150, 1.5F},
        {100, 200, 199, 1.99F}, {100, 200, 200, 2.0F}, {100, 200, 900, 2.0F},
        {200, 200, 200, 1.0F},  {200, 200, 201, 2.0F}, {-2000000000, 2000000000, 0, 1.5F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lv);
        DarkenRig net;
        net.aiTmcParam.OeGainGear1 = c.gear1;
        net.aiTmcParam.OeGainGear2 = c.gear2;
        net.aiTmcParam.OeGainMin = 1.0F;
        net.aiTmcParam.OeGainMid = 2.0F;
        net.SetInputOeRatio(0.0F, c.lv);
        EXPECT_FLOAT_EQ(net.oe.oeGainBase, c.base);
    }
}

TEST(OeGain, ZeroThresholdTargetsTheConfiguredLimit) {
    for (float ratio : {0.0F, 0.5F, 1e30F}) {
        SCOPED_TRACE(ratio);
        DarkenRig net;
        net.aiTmcParam.OeRatioThd = 0.0F;
        net.aiTmcParam.OeGainStep = 0.25F;
        net.aiTmcParam.OeGainTarget = 1.5F;
        net.SetInputOeRatio(ratio, 300);
        EXPECT_EQ(net.oe.oe_gain_target, 1.5F);
        EXPECT_EQ(net.oe.oeGain, 1.25F);
    }
    // A tiny threshold gives a quotient no integer holds: capped the same way.
    DarkenRig tiny;
    tiny.aiTmcParam.OeRatioThd = 1e-38F;
    tiny.aiTmcParam.OeGainStep = 0.25F;
    tiny.aiTmcParam.OeGainTarget = 1.5F;
    tiny.SetInputOeRatio(1000.0F, 300);
    EXPECT_EQ(tiny.oe.oe_gain_target, 1.5F);
}

TEST(OeGain, DefaultStepKeepsTheGainAtOne) {
    DarkenRig net;
    for (float ratio : {0.0F, 1.0F, 50.0F}) {
        net.SetInputOeRatio(ratio, 300);
        EXPECT_EQ(net.oe.oeGain, 1.0F);
    }
}

TEST(Darken, LogsOneDebugLinePerSelection) {
    DarkenRig net;
    KorvelTest::LogCapture log;
    RunMain(net, 42);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text(),
              "[ltm+ dark] aelv=42.000000, cam=0, capmode=0, gain_tms=0.000000, gain_csp=0.000000, "
              "gain_csn=0.000000, knee=0.000000, moonMode=-1");

    // The light level is printed as the float the interpolation uses.
    log.Clear();
    RunMain(net, 16777217);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text().rfind("[ltm+ dark] aelv=16777216.000000, ", 0), 0u)
        << log.Lines()[0].text();
}
