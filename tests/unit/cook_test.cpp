#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "LogCapture.h"
#include "aitmc/CurveCook.h"
#include "aitmc/NetOutput.h"
#include "hilog/log.h"

using namespace KorvelSpace;

namespace {

// Darkening that yields the given factors at every light level: thresholds 0 to 90 with constant
// ratio, Csp and Csn amplitude arrays.
void SetMainFactors(AiTmcParam& p, float tms, float csp, float csn) {
    // With the same factor in every column, the result does not depend on which columns the light
    // level selects.
    for (uint32_t i = 0; i < kDarkenTableLen; ++i) {
        p.MainAELVThd[i] = 10.0F * static_cast<float>(i);
        p.MaindarkRatio[i] = tms;
        p.MaincspAmp[i] = csp;
        p.MaincsnAmp[i] = csn;
    }
}

// Builds the 99 outputs in network order: indices 0 to 16 are csp, 17 to 33 csn and 34 to 98 the
// 65 tone points. The arguments follow that order, with tms last.
template <typename Out>
std::vector<Out> Segments(Out csp, Out csn, Out tms) {
    std::vector<Out> out(99);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = i < 17 ? csp : (i < 34 ? csn : tms);
    }
    return out;
}

// What cooking reads and the darkening it carries from frame to frame.
struct CookRig {
    AiTmcParam aiTmcParam{"/nonexistent/korvel-cook.txt"};
    AiTmcInfo aiTmcInfo;
    float oeGain = 1.0F;
    DarkenState darken;

    void SetDarkFactors(float tms, float csp, float csn, float knee) {
        darken.gain_tms = tms;
        darken.gain_csp = csp;
        darken.gain_csn = csn;
        darken.knee = knee;
    }
};

class Cook : public ::testing::Test {
protected:
    void SetUp() override {
        AiTmcParam& p = net.aiTmcParam;
        p.gainLceCsp = 2.0F;
        p.biasLceCsp = 0.5F;
        p.gainLceCsn = 3.0F;
        p.biasLceCsn = -0.25F;
        p.gainCurve = 1.5F;
        p.biasCurve = 0.125F;
        SetMainFactors(p, 1.0F, 0.5F, 2.0F);
        // Multiplies the two saturation gains, giving 2 * 1.25 = 2.5 for csp and 3 * 1.25 = 3.75
        // for csn; these products appear in the expected values below.
        net.oeGain = 1.25F;
        // Not below 100, so the dynamic range clip stays off unless a test lowers the light level.
        net.aiTmcInfo.aeLV = 200;
    }

    // In selects only the tensor dump, which is off here: every pair cooks by its output type.
    template <typename In, typename Out>
    KorvelResult Run(std::vector<Out>& out) {
        return CookNetResult<Out>(out.data(), net.aiTmcParam, net.aiTmcInfo, net.oeGain, net.darken, curves);
    }

    // Expects one value across the whole tone curve, which holds only with a tone factor of 1; a
    // smaller factor darkens each point differently.
    void ExpectSegments(float csp, float csn, float tms) {
        for (uint32_t i = 0; i < kCsNum; ++i) {
            EXPECT_FLOAT_EQ(curves.csp[i], csp) << i;
            EXPECT_FLOAT_EQ(curves.csn[i], csn) << i;
        }
        for (uint32_t i = 0; i < kTmsNum; ++i) {
            EXPECT_FLOAT_EQ(curves.tms[i], tms) << i;
        }
    }

    CookRig net;
    // Tests of failing calls expect csp and csn to be still 0 in curves that were never written.
    KorvelCalcCurves curves;
};

}  // namespace

// Full scale, zero and a fifth of full scale in each of the three segments. With the gains, biases,
// oeGain 1.25 and the darkening factors above: csp (1 * 2 * 1.25 + 0.5) * 0.5 = 1.5,
// csn (0 * 3 * 1.25 - 0.25) * 2 = -0.5, tms 0.2 * 1.5 + 0.125 = 0.425.
TEST_F(Cook, EachVariantNormalisesByItsFullScale) {
    {
        SCOPED_TRACE("u8u8");
        auto out = Segments<uint8_t>(255, 0, 51);
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro's arguments.
        ASSERT_EQ((Run<uint8_t, uint8_t>(out)), 0u);
        ExpectSegments(1.5F, -0.5F, 0.425F);
    }
    {
        SCOPED_TRACE("u8u16");
        // 13107 is a fifth of 65535, as 51 is of 255, so both integer widths must give the same
        // curves.
        auto out = Segments<uint16_t>(65535, 0, 13107);
        ASSERT_EQ((Run<uint8_t, uint16_t>(out)), 0u);
        ExpectSegments(1.5F, -0.5F, 0.425F);
    }
    {
        SCOPED_TRACE("u8f16");
        auto out = Segments<float>(1.0F, 0.0F, 0.2F);
        ASSERT_EQ((Run<uint8_t, float>(out)), 0u);
        ExpectSegments(1.5F, -0.5F, 0.425F);
    }
    {
        SCOPED_TRACE("f16f16");
        auto out = Segments<float>(1.0F, 0.0F, 0.2F);
        ASSERT_EQ((Run<float, float>(out)), 0u);
        ExpectSegments(1.5F, -0.5F, 0.425F);
    }
    {
        SCOPED_TRACE("float outputs are not range-limited");
        auto out = Segments<float>(3.0F, 3.0F, 3.0F);
        ASSERT_EQ((Run<float, float>(out)), 0u);
        // Comes to 4, 22 and 4.625; an output limited to 1 would give 1.5, 7 and 1.625.
        ExpectSegments((3.0F * 2.5F + 0.5F) * 0.5F, (3.0F * 3.75F - 0.25F) * 2.0F, 3.0F * 1.5F + 0.125F);
    }
}

TEST_F(Cook, OutputsAreReadInOrderCspCsnTms) {
    std::vector<uint8_t> out(99);
    for (size_t i = 0; i < out.size(); ++i) {
        // Each output is twice its index, so a value tells where it was read from: csn[0] must
        // come from index 17 (34) and tms[64] from index 98 (196). The largest value still fits in
        // eight bits.
        out[i] = static_cast<uint8_t>(i * 2);
    }
    ASSERT_EQ((Run<uint8_t, uint8_t>(out)), 0u);
    EXPECT_FLOAT_EQ(curves.csp[0], 0.25F);
    EXPECT_FLOAT_EQ(curves.csp[16], (32.0F / 255.0F * 2.5F + 0.5F) * 0.5F);
    EXPECT_FLOAT_EQ(curves.csn[0], (34.0F / 255.0F * 3.75F - 0.25F) * 2.0F);
    EXPECT_FLOAT_EQ(curves.csn[16], (66.0F / 255.0F * 3.75F - 0.25F) * 2.0F);
    EXPECT_FLOAT_EQ(curves.tms[0], 68.0F / 255.0F * 1.5F + 0.125F);
    EXPECT_FLOAT_EQ(curves.tms[64], 196.0F / 255.0F * 1.5F + 0.125F);
}

TEST_F(Cook, ToneDarkeningGrowsWithThePointIndexOverSixtyFiveSquared) {
    net.aiTmcParam.gainCurve = 1.0F;
    net.aiTmcParam.biasCurve = 0.0F;
    SetMainFactors(net.aiTmcParam, 0.5F, 1.0F, 1.0F);
    auto out = Segments<uint8_t>(255, 255, 255);
    ASSERT_EQ((Run<uint8_t, uint8_t>(out)), 0u);
    EXPECT_FLOAT_EQ(curves.tms[0], 0.5F);
    // A tone factor of 0.5 at point i becomes 0.5 + 0.5 * i * i / 4225. Point 13 gives 0.52; the
    // last point gives 0.98473 and not 1, because the divisor is 65 squared while the index ends
    // at 64.
    EXPECT_FLOAT_EQ(curves.tms[13], 0.5F + 0.5F * 169.0F / 4225.0F);
    EXPECT_NEAR(curves.tms[64], 0.98473F, 1e-5F);

    SetMainFactors(net.aiTmcParam, 1.0F, 1.0F, 1.0F);
    ASSERT_EQ((Run<uint8_t, uint8_t>(out)), 0u);
    EXPECT_EQ(curves.tms[0], 1.0F);
    EXPECT_EQ(curves.tms[64], 1.0F);
}

TEST_F(Cook, SigmoidTurnsZeroIntoOneHalfBeforeGainAndBias) {
    net.aiTmcParam.sigmoidOnC = true;
    auto out = Segments<uint8_t>(0, 0, 0);
    ASSERT_EQ((Run<uint8_t, uint8_t>(out)), 0u);
    // Comes to 0.875, 3.25 and 0.875. Applying the sigmoid after gain and bias would give other
    // numbers.
    ExpectSegments((0.5F * 2.5F + 0.5F) * 0.5F, (0.5F * 3.75F - 0.25F) * 2.0F, 0.5F * 1.5F + 0.125F);
}

TEST_F(Cook, OverExposureGainScalesOnlyTheSaturationGainTerms) {
    net.oeGain = 2.0F;
    auto out = Segments<uint8_t>(255, 255, 255);
    ASSERT_EQ((Run<uint8_t, uint8_t>(out)), 0u);
    // Comes to 2.25, 11.5 and 1.625. The biases are not multiplied, and the tone value is the same
    // as it would be with the fixture's 1.25.
    ExpectSegments((2.0F * 2.0F + 0.5F) * 0.5F, (3.0F * 2.0F - 0.25F) * 2.0F, 1.625F);
}

TEST_F(Cook, DynamicRangeClipRunsBelowLightLevelHundredOnly) {
    net.aiTmcInfo.dr = 2000;                       // above the last level: clip to TmsClip2 = 1, 2, 3, 4.5
    auto out = Segments<float>(1.0F, 1.0F, 2.0F);  // tms 3.125 everywhere
    struct Case {
        int32_t aeLV;
        float tms0;
        float tms2;
    };
    // 99 and 100 sit on either side of the limit, and -40 shows that negative levels clip too.
    // Points 0 to 2 are cut to 1, 2 and 3; point 3 keeps 3.125 because its limit of 4.5 is higher,
    // and point 4 has no limit.
    for (const Case& c : {Case{99, 1.0F, 3.0F}, Case{100, 3.125F, 3.125F}, Case{-40, 1.0F, 3.0F}}) {
        SCOPED_TRACE(c.aeLV);
        net.aiTmcInfo.aeLV = c.aeLV;
        ASSERT_EQ((Run<uint8_t, float>(out)), 0u);
        EXPECT_FLOAT_EQ(curves.tms[0], c.tms0);
        EXPECT_FLOAT_EQ(curves.tms[2], c.tms2);
        EXPECT_FLOAT_EQ(curves.tms[3], 3.125F);
        EXPECT_FLOAT_EQ(curves.tms[4], 3.125F);
    }
}

TEST_F(Cook, NonFiniteFloatOutputFailsAndLeavesCurvesAndDarkeningAlone) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    const size_t positions[] = {0, 20, 98};
    for (float value : bad) {
        for (size_t position : positions) {
            SCOPED_TRACE(::testing::Message() << value << " at " << position);
            for (float& point : curves.tms) {
                point = 7.0F;
            }
            net.SetDarkFactors(0.7F, 0.7F, 0.7F, 0.7F);
            auto out = Segments<float>(0.5F, 0.5F, 0.5F);
            out[position] = value;
            KorvelTest::LogCapture log;
            EXPECT_EQ((Run<uint8_t, float>(out)), 1u);
            EXPECT_EQ((Run<float, float>(out)), 1u);
            EXPECT_TRUE(log.Contains(
                LOG_ERROR, "CookNetResult FAILED: output " + std::to_string(position) + " is not finite!"));
            EXPECT_EQ(curves.tms[0], 7.0F);
            EXPECT_EQ(curves.tms[64], 7.0F);
            EXPECT_EQ(curves.csp[0], 0.0F);
            EXPECT_EQ(net.darken.gain_tms, 0.7F);
        }
    }
}

// Finite outputs that overflow with the gains: an infinite working point would make the next blend
// of the filtered curves NaN, which no later frame could blend away.
TEST_F(Cook, OutputsThatOverflowWhenCookedFailAndLeaveTheCurvesAlone) {
    const float top = std::numeric_limits<float>::max();
    const struct {
        size_t position;
        float value;
    } cases[] = {{0, top}, {16, -top}, {17, top}, {33, -top}, {34, top}, {98, -top}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " at " << c.position);
        for (float& point : curves.tms) {
            point = 7.0F;
        }
        net.SetDarkFactors(0.7F, 0.7F, 0.7F, 0.7F);
        auto out = Segments<float>(0.5F, 0.5F, 0.5F);
        out[c.position] = c.value;
        KorvelTest::LogCapture log;
        EXPECT_EQ((Run<float, float>(out)), 1u);
        EXPECT_TRUE(log.Contains(LOG_ERROR, "CookNetResult FAILED: cooked curves are not finite!"));
        EXPECT_EQ(net.darken.gain_tms, 0.7F);  // the darkening of the failed frame is not kept
        EXPECT_EQ(net.darken.knee, 0.7F);
        EXPECT_EQ(curves.tms[0], 7.0F);
        EXPECT_EQ(curves.tms[64], 7.0F);
        EXPECT_EQ(curves.csp[0], 0.0F);
        EXPECT_EQ(curves.csn[16], 0.0F);
    }
    // The same outputs are cooked as before when the gains keep them in range.
    auto out = Segments<float>(0.5F, 0.5F, 0.5F);
    out[34] = 1e30F;
    ASSERT_EQ((Run<float, float>(out)), 0u);
    EXPECT_FLOAT_EQ(curves.tms[0], 1e30F * 1.5F + 0.125F);
}

TEST_F(Cook, WrongOutputLengthFailsBeforeAnything) {
    net.aiTmcParam.netOutLen = 98;
    net.SetDarkFactors(0.7F, 0.7F, 0.7F, 0.7F);
    auto out = Segments<uint8_t>(255, 255, 255);
    KorvelTest::LogCapture log;
    EXPECT_EQ((Run<uint8_t, uint8_t>(out)), 1u);
    EXPECT_TRUE(log.Contains(LOG_ERROR, "tmcOutLen unmeet expected netOutLen in size!"));
    EXPECT_EQ(curves.tms[0], 0.0F);
    EXPECT_EQ(net.darken.gain_tms, 0.7F);
}

// Integer outputs are divided by the largest value of their type, floats are taken as they are,
// and the sigmoid is applied afterwards. It is 1 / (1 + exp(-x)), so -2 gives 1 / (1 + 7.389) =
// 0.1192.
TEST(NetOutput, FullScaleAndLogistic) {
    EXPECT_EQ(NormalizeOutput<uint8_t>(255.0F, false), 1.0F);
    EXPECT_EQ(NormalizeOutput<uint16_t>(65535.0F, false), 1.0F);
    EXPECT_EQ(NormalizeOutput<float>(3.0F, false), 3.0F);
    EXPECT_EQ(NormalizeOutput<uint8_t>(0.0F, true), 0.5F);
    EXPECT_EQ(DoSigmoid(0.0F), 0.5F);
    EXPECT_FLOAT_EQ(DoSigmoid(1.0F), 0.7310586F);
    EXPECT_FLOAT_EQ(DoSigmoid(-2.0F), 0.11920292F);
    EXPECT_FLOAT_EQ(NormalizeOutput<float>(1.0F, true), 0.7310586F);
}
