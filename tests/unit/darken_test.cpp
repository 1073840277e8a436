#include <gtest/gtest.h>

#include <array>

#include "AiTmcRunProbe.h"
#include "LogCapture.h"

using KorvelSpace::DARKEN_TABLE_LEN;
using KorvelSpace::KorvelCalcCurves;
using KorvelSpace::TMS_NUM;
using KorvelTest::AiTmcRunProbe;

namespace {

using Table = std::array<float, DARKEN_TABLE_LEN>;

const Table kTens = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
const Table kTenths = {0.1F, 0.2F, 0.3F, 0.4F, 0.5F, 0.6F, 0.7F, 0.8F, 0.9F, 1.0F};

void Set(float (&destination)[DARKEN_TABLE_LEN], const Table& values) {
    for (uint32_t i = 0; i < DARKEN_TABLE_LEN; ++i) {
        destination[i] = values[i];
    }
}

Table Constant(float value) {
    Table table;
    table.fill(value);
    return table;
}

// A main-camera frame at the light level, then the darkening of that frame.
void RunMain(AiTmcRunProbe& net, int32_t aeLV) {
    net.Info().cameraType = 0;
    net.Info().aeLV = aeLV;
    net.CalDarkenParams();
}

}  // namespace

TEST(Darken, InterpolatesTheTableAtTheLightLevel) {
    AiTmcRunProbe net;
    Set(net.Param().MainAELVThd, kTens);
    Set(net.Param().MaindarkRatio, kTenths);
    Set(net.Param().MaincspAmp, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20});
    Set(net.Param().MaincsnAmp, {1, 1, 1, 1, 1, 1, 1, 1, 1, 3});
    struct Case {
        int32_t aeLV;
        float tms;
        float csp;
        float csn;
    };
    const Case cases[] = {
        {15, 0.25F, 5.0F, 1.0F},   // half-way between the entries for 10 and 20
        {-5, 0.1F, 2.0F, 1.0F},    // below the first threshold: the first entry
        {500, 1.0F, 20.0F, 3.0F},  // above the last: the last entry
        {20, 0.3F, 6.0F, 1.0F},    // exactly on a threshold
        {85, 0.95F, 19.0F, 2.0F}, {0, 0.1F, 2.0F, 1.0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aeLV);
        RunMain(net, c.aeLV);
        EXPECT_FLOAT_EQ(net.GainTms(), c.tms);
        EXPECT_FLOAT_EQ(net.GainCsp(), c.csp);
        EXPECT_FLOAT_EQ(net.GainCsn(), c.csn);
        EXPECT_FLOAT_EQ(net.Knee(), 0.0F);
    }
}

TEST(Darken, BuiltInTableDecidesAtItsSecondEntryAndZeroesEveryFactor) {
    AiTmcRunProbe net;
    for (int32_t aeLV : {-100, 0, 150, 200, 1000}) {
        SCOPED_TRACE(aeLV);
        net.SetDarkFactors(0.7F, 0.7F, 0.7F, 0.7F);
        RunMain(net, aeLV);
        EXPECT_EQ(net.GainTms(), 0.0F);
        EXPECT_EQ(net.GainCsp(), 0.0F);
        EXPECT_EQ(net.GainCsn(), 0.0F);
        EXPECT_EQ(net.Knee(), 0.0F);
    }
}

TEST(Darken, EqualFirstThresholdsGiveTheFirstEntryAtEveryLevel) {
    AiTmcRunProbe net;
    Set(net.Param().MainAELVThd, {10, 10, 20, 30, 40, 50, 60, 70, 80, 90});
    Set(net.Param().MaindarkRatio, kTenths);
    Set(net.Param().MaincspAmp, Constant(2.0F));
    Set(net.Param().MaincsnAmp, Constant(3.0F));
    for (int32_t aeLV : {-5, 10, 15, 55, 500}) {
        SCOPED_TRACE(aeLV);
        RunMain(net, aeLV);
        EXPECT_FLOAT_EQ(net.GainTms(), 0.1F);
    }
}

TEST(Darken, TableIsChosenByCameraAndScene) {
    AiTmcRunProbe net;
    auto& p = net.Param();
    // Every table ramps from 0 to 90 with its own constant dark ratio, so gain_tms names the table.
    struct Source {
        float (&thd)[DARKEN_TABLE_LEN];
        float (&ratio)[DARKEN_TABLE_LEN];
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
        net.Info().cameraType = c.cameraType;
        net.Info().aiType = c.aiType;
        net.Info().captureMode = c.captureMode;
        net.Info().dr = c.dr;
        net.Info().aeLV = 50;
        net.CalDarkenParams();
        EXPECT_FLOAT_EQ(net.GainTms(), c.mark);
    }
    EXPECT_EQ(net.MoonMode(), -1);
}

class MoonMode : public ::testing::Test {
protected:
    void SetUp() override {
        auto& p = net.Param();
        p.TeleMoonSwitchThd = 20.0F;
        Set(p.TeleAELVThd, kTens);
        Set(p.TeledarkRatio, Constant(0.14F));
        Set(p.TeleMoonAELVThd0, kTens);
        Set(p.TeleMoondarkRatio0, Constant(0.3F));
        Set(p.TeleMoonAELVThd1, kTens);
        Set(p.TeleMoondarkRatio1, Constant(0.6F));
        Set(p.TeleMoontmsKnee, Constant(0.5F));
    }
    void Frame(uint32_t aiType, int32_t aeLV) {
        net.Info().cameraType = 2;
        net.Info().aiType = aiType;
        net.Info().aeLV = aeLV;
        net.CalDarkenParams();
    }
    AiTmcRunProbe net;
};

TEST_F(MoonMode, DarkFirstMoonFrameEntersModeOneForGood) {
    Frame(115, 10);
    EXPECT_EQ(net.MoonMode(), 1);
    EXPECT_FLOAT_EQ(net.GainTms(), 0.6F);
    EXPECT_FLOAT_EQ(net.Knee(), 0.5F);
    Frame(115, 100);
    EXPECT_EQ(net.MoonMode(), 1);
    EXPECT_FLOAT_EQ(net.GainTms(), 0.6F);
}

TEST_F(MoonMode, BrightFirstMoonFrameStaysInModeZeroWhenTheLightDrops) {
    Frame(115, 30);
    EXPECT_EQ(net.MoonMode(), 0);
    EXPECT_FLOAT_EQ(net.GainTms(), 0.3F);
    EXPECT_FLOAT_EQ(net.Knee(), 0.0F);  // mode 0 leaves the knee table alone
    Frame(115, 5);
    EXPECT_EQ(net.MoonMode(), 0);
    EXPECT_FLOAT_EQ(net.GainTms(), 0.3F);
}

TEST_F(MoonMode, LaterMoonFramesKeepWhateverTableThePreviousFrameLeft) {
    Frame(115, 30);
    Frame(0, 30);  // an ordinary tele frame takes the tele table
    EXPECT_FLOAT_EQ(net.GainTms(), 0.14F);
    Frame(115, 30);
    EXPECT_FLOAT_EQ(net.GainTms(), 0.14F);
}

TEST(MoonRamp, ReplacesTheToneCurveOnlyInTeleMoonModeOne) {
    AiTmcRunProbe net;
    net.Param().TeleMoonSwitchThd = 20.0F;
    net.Info().cameraType = 2;
    net.Info().aiType = 115;
    net.Info().aeLV = 10;
    net.CalDarkenParams();  // decides mode 1
    ASSERT_EQ(net.MoonMode(), 1);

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
        for (uint32_t i = 0; i < TMS_NUM; ++i) {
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
        net.Info().aiType = aiType;
        net.AiMoon(untouched);
        EXPECT_EQ(untouched.tms[10], 0.0F);
    }
}

TEST(DrClip, LowersTheFourDarkestPointsByBand) {
    AiTmcRunProbe net;  // DrLevel 300, 500, 1000; TmsClip1 1, 3, 5, 7; TmsClip2 1, 2, 3, 4.5
    struct Case {
        uint32_t dr;
        std::array<float, 4> expected;
    };
    const Case cases[] = {
        {0, {10, 10, 10, 10}},           {299, {10, 10, 10, 10}},   {300, {10, 10, 10, 10}},
        {400, {5.5F, 6.5F, 7.5F, 8.5F}}, {500, {1, 3, 5, 7}},       {750, {1, 2.5F, 4, 5.75F}},
        {1000, {1, 2, 3, 4.5F}},         {100000, {1, 2, 3, 4.5F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dr);
        KorvelCalcCurves curves;
        for (float& point : curves.tms) {
            point = 10.0F;
        }
        net.Info().dr = c.dr;
        net.SuppressTmsBaseOnDrLevel(curves);
        for (uint32_t j = 0; j < 4; ++j) {
            EXPECT_FLOAT_EQ(curves.tms[j], c.expected[j]) << j;
        }
        EXPECT_EQ(curves.tms[4], 10.0F);
    }
}

TEST(DrClip, NeverRaisesThePoints) {
    AiTmcRunProbe net;
    KorvelCalcCurves curves;
    const float start[4] = {0.5F, 2.5F, 3.0F, 9.0F};
    for (uint32_t j = 0; j < 4; ++j) {
        curves.tms[j] = start[j];
    }
    net.Info().dr = 2000;
    net.SuppressTmsBaseOnDrLevel(curves);
    EXPECT_EQ(curves.tms[0], 0.5F);
    EXPECT_EQ(curves.tms[1], 2.0F);
    EXPECT_EQ(curves.tms[2], 3.0F);
    EXPECT_EQ(curves.tms[3], 4.5F);
}

TEST(OeGain, StepsTowardsTheTargetOneStepPerFrame) {
    AiTmcRunProbe net;
    auto& p = net.Param();
    p.OeRatioThd = 0.25F;
    p.OeGainStep = 0.25F;
    p.OeGainTarget = 3.0F;
    // 2.5 thresholds: two whole steps above the base 1.
    const float expected[] = {1.25F, 1.5F, 1.5F, 1.5F};
    for (float gain : expected) {
        net.SetInputOeRatio(0.625F, 300);
        EXPECT_FLOAT_EQ(net.OeGainTarget(), 1.5F);
        EXPECT_FLOAT_EQ(net.OeGain(), gain);
    }
    // Below the threshold the gain walks back to the base and the target stays.
    const float back[] = {1.25F, 1.0F, 1.0F};
    for (float gain : back) {
        net.SetInputOeRatio(0.1F, 300);
        EXPECT_FLOAT_EQ(net.OeGain(), gain);
        EXPECT_FLOAT_EQ(net.OeGainTarget(), 1.5F);
    }
}

TEST(OeGain, TargetIsCappedAndAnUnevenTargetIsCircled) {
    AiTmcRunProbe net;
    auto& p = net.Param();
    p.OeRatioThd = 0.25F;
    p.OeGainStep = 0.25F;
    p.OeGainTarget = 1.4F;
    const float expected[] = {1.25F, 1.5F, 1.25F, 1.5F};
    for (float gain : expected) {
        net.SetInputOeRatio(1.0F, 300);
        EXPECT_FLOAT_EQ(net.OeGainTarget(), 1.4F);
        EXPECT_FLOAT_EQ(net.OeGain(), gain);
    }
}

TEST(OeGain, SpecimenTargetOfTwoWholeStepsOfATenth) {
    AiTmcRunProbe net;
    net.Param().OeRatioThd = 0.25F;
    net.Param().OeGainStep = 0.1F;
    net.Param().OeGainTarget = 2.0F;
    net.SetInputOeRatio(0.625F, 300);
    EXPECT_FLOAT_EQ(net.OeGainTarget(), 1.2F);
    EXPECT_FLOAT_EQ(net.OeGain(), 1.1F);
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
        AiTmcRunProbe net;
        net.Param().OeGainGear1 = c.gear1;
        net.Param().OeGainGear2 = c.gear2;
        net.Param().OeGainMin = 1.0F;
        net.Param().OeGainMid = 2.0F;
        net.SetInputOeRatio(0.0F, c.lv);
        EXPECT_FLOAT_EQ(net.OeGainBase(), c.base);
    }
}

TEST(OeGain, ZeroThresholdTargetsTheConfiguredLimit) {
    for (float ratio : {0.0F, 0.5F, 1e30F}) {
        SCOPED_TRACE(ratio);
        AiTmcRunProbe net;
        net.Param().OeRatioThd = 0.0F;
        net.Param().OeGainStep = 0.25F;
        net.Param().OeGainTarget = 1.5F;
        net.SetInputOeRatio(ratio, 300);
        EXPECT_EQ(net.OeGainTarget(), 1.5F);
        EXPECT_EQ(net.OeGain(), 1.25F);
    }
    // A tiny threshold gives a quotient no integer holds: capped the same way.
    AiTmcRunProbe tiny;
    tiny.Param().OeRatioThd = 1e-38F;
    tiny.Param().OeGainStep = 0.25F;
    tiny.Param().OeGainTarget = 1.5F;
    tiny.SetInputOeRatio(1000.0F, 300);
    EXPECT_EQ(tiny.OeGainTarget(), 1.5F);
}

TEST(OeGain, DefaultStepKeepsTheGainAtOne) {
    AiTmcRunProbe net;
    for (float ratio : {0.0F, 1.0F, 50.0F}) {
        net.SetInputOeRatio(ratio, 300);
        EXPECT_EQ(net.OeGain(), 1.0F);
    }
}

TEST(Darken, LogsOneDebugLinePerSelection) {
    AiTmcRunProbe net;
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
