#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

#include "OutputCodeCases.h"
#include "core/CurveFilter.h"

namespace {

using KorvelSpace::AssignOutput;
using KorvelSpace::AssignOutputParams;
using KorvelSpace::g_csOutputParams;
using KorvelSpace::g_tmsOutputParams;
using KorvelSpace::Iir;
using KorvelSpace::kClutNum;
using KorvelSpace::kCsNum;
using KorvelSpace::kTmsNum;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using OutputCase = KorvelTest::OutputCodeCase;

// Every point of the curve gets its own case, so a wrong index or a stray write shows too.
template <uint32_t N, size_t M>
void ExpectCodes(const AssignOutputParams<uint32_t>& params, float bias, const OutputCase (&cases)[M]) {
    static_assert(M <= N, "one case per point");
    // N is given by the caller and M follows from the case list. Points without a case stay at 0,
    // so the check of the tail needs a parameter set that maps 0 to outputMin.
    float curve[N] = {};
    uint32_t out[N];
    for (size_t i = 0; i < M; ++i) {
        curve[i] = cases[i].value;
    }
    for (uint32_t& o : out) {
        // No case expects this pattern, so a point that AssignOutput leaves unwritten fails its
        // comparison.
        o = 0xDEADBEEF;
    }
    AssignOutput(curve, out, params, bias);
    for (size_t i = 0; i < M; ++i) {
        EXPECT_EQ(out[i], cases[i].code) << "value " << cases[i].value;
    }
    for (size_t i = M; i < N; ++i) {
        EXPECT_EQ(out[i], params.outputMin) << "point " << i;
    }
}

TEST(AssignOutput, ToneCodesTruncateAfterTheBiasAndSaturate) {
    ExpectCodes<kTmsNum>(g_tmsOutputParams, 0.5F, KorvelTest::kToneCodeCases);
}

TEST(AssignOutput, ColourCodesTruncateAfterTheBiasAndSaturate) {
    ExpectCodes<kCsNum>(g_csOutputParams, 0.5F, KorvelTest::kColourCodeCases);
}

// The offset is taken off before scaling, the minimum is added and is also the floor, a
// not-a-number becomes the minimum, and a value beyond the output type stays at the maximum.
TEST(AssignOutput, OffsetMinimumAndMaximumOfAParameterSet) {
    const AssignOutputParams<uint32_t> params = {2.0F, 1.0F, 10U, 20U};
    // With scale 2 and offset 1, 5.4 gives (5.4 - 1) * 2 + 10 = 18.8, truncated to 18. 0.0 gives 8
    // and is lifted to 10.
    const OutputCase cases[] = {{3.0F, 14}, {1.0F, 10},  {0.0F, 10},  {5.4F, 18}, {100.0F, 20},
                                {kNaN, 10}, {-kInf, 10}, {1e30F, 20}, {kInf, 20}};
    ExpectCodes<kCsNum>(params, 0.0F, cases);
}

TEST(AssignOutput, FloatOutputsAreNotConverted) {
    const AssignOutputParams<float> params = {2.0F, 0.5F, -1.0F, 1.0F};
    float curve[kClutNum] = {};
    float out[kClutNum] = {};
    const struct {
        float value;
        float out;
    } cases[] = {{0.75F, -0.5F}, {0.5F, -1.0F}, {1.2F, 0.4F}, {5.0F, 1.0F}, {-3.0F, -1.0F}, {kNaN, -1.0F}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Filled from the last point backwards, so a loop that ends early is caught.
        curve[kClutNum - 1 - i] = cases[i].value;
    }
    AssignOutput(curve, out, params, 0.0F);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FLOAT_EQ(out[kClutNum - 1 - i], cases[i].out) << cases[i].value;
    }
    // Point 0 holds 0.0: (0 - 0.5) * 2 - 1 = -2, raised to the minimum.
    EXPECT_EQ(out[0], -1.0F);
}

TEST(Iir, WeightIsClampedToZeroAndOne) {
    const float current[4] = {1.0F, 2.0F, -3.0F, 1000.0F};
    const struct {
        float alpha;
        float effective;  // the weight the blend must use
    } cases[] = {{1.0F, 1.0F},       {0.0F, 0.0F}, {-0.5F, 0.0F}, {2.0F, 1.0F}, {0.25F, 0.25F},
                 {0.0625F, 0.0625F}, {kInf, 1.0F}, {-kInf, 0.0F}, {kNaN, 0.0F}};
    for (const auto& c : cases) {
        float filtered[5] = {4.0F, -2.0F, 0.5F, 3.0F, 77.0F};
        float expected[5];
        for (int i = 0; i < 4; ++i) {
            // Weight 0.25 on the first point gives 0.25 * 1 + 0.75 * 4 = 3.25. Weights and values
            // are short binary fractions, so the blend is exact and EXPECT_EQ can compare it.
            expected[i] = std::fmaf(c.effective, current[i], (1.0F - c.effective) * filtered[i]);
        }
        expected[4] = 77.0F;  // beyond the count
        Iir(c.alpha, current, filtered, 4);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(filtered[i], expected[i]) << "alpha " << c.alpha << " point " << i;
        }
    }
}

// Weight 1 copies exactly and weight 0 keeps exactly, whatever the values.
TEST(Iir, EndWeightsCopyOrKeepBitExactly) {
    const float current[3] = {0.1F, 3.3333333F, -7.77F};
    float filtered[3] = {9.9F, 1e-7F, 123.456F};
    Iir(0.0F, current, filtered, 3);
    EXPECT_EQ(filtered[0], 9.9F);
    EXPECT_EQ(filtered[1], 1e-7F);
    EXPECT_EQ(filtered[2], 123.456F);
    // Continues from the values just kept. A blend written as old + (new - old) could round here.
    Iir(1.0F, current, filtered, 3);
    EXPECT_EQ(filtered[0], 0.1F);
    EXPECT_EQ(filtered[1], 3.3333333F);
    EXPECT_EQ(filtered[2], -7.77F);
}

}  // namespace
