/*
 * Checks how a curve set passes from the working curves through the blending filter into integer
 * output codes. Each test writes Current(), calls IirProcess() with a weight, then reads
 * Filtered() or the output struct. The first IirProcess() call copies instead of blending, which
 * the tests use to plant a known filtered set before they write different working curves.
 */
#include <gtest/gtest.h>

#include "AiTmcDouble.h"
#include "OutputCodeCases.h"
#include "core/CurveSets.h"

namespace {

using KorvelSpace::CurveSets;
using KorvelTest::FlatCurves;

TEST(EngineCurves, FirstFilterCopiesThenBlendsWithTheWeight) {
    CurveSets curves;
    curves.Current() = FlatCurves(2.0F, 1.0F, 0.5F);
    curves.IirProcess(0.0F);  // weight unused on the first call
    EXPECT_FALSE(curves.IsFirstFrame());
    EXPECT_EQ(curves.Filtered().tms[64], 2.0F);
    EXPECT_EQ(curves.Filtered().csn[0], 0.5F);

    curves.Current() = FlatCurves(4.0F, 3.0F, 2.5F);
    curves.IirProcess(0.25F);
    // The weight belongs to the new curves: 2 + 0.25 * (4 - 2) = 2.5 here, and likewise 1.5 for
    // csp and 1.0 for csn.
    EXPECT_FLOAT_EQ(curves.Filtered().tms[0], 2.5F);
    EXPECT_FLOAT_EQ(curves.Filtered().csp[16], 1.5F);
    EXPECT_FLOAT_EQ(curves.Filtered().csn[8], 1.0F);

    curves.IirProcess(-3.0F);  // acts as 0
    EXPECT_FLOAT_EQ(curves.Filtered().tms[0], 2.5F);
    curves.IirProcess(7.0F);  // acts as 1
    EXPECT_FLOAT_EQ(curves.Filtered().tms[0], 4.0F);
    EXPECT_FLOAT_EQ(curves.Filtered().csn[16], 2.5F);
}

TEST(EngineCurves, OutputIsFixedPointOfTheFilteredSetOrOfThisFramesInSingleFrameMode) {
    using KorvelTest::OutputCodeCase;
    auto check = [](const OutputCodeCase& tone, const OutputCodeCase& colour) {
        SCOPED_TRACE(::testing::Message() << "tone " << tone.value << " colour " << colour.value);
        CurveSets curves;
        curves.Current() = FlatCurves(tone.value, colour.value, colour.value);
        curves.IirProcess(0.0F);  // the first filter copies: these become the filtered set
        curves.Current() = FlatCurves(0.5F, 0.5F, 0.5F);
        KorvelLtmCurves out = {};
        curves.AssignLastCurvesToOutputCurves(out, 0);
        EXPECT_EQ(out.Tms[0], tone.code);
        EXPECT_EQ(out.Tms[64], tone.code);
        EXPECT_EQ(out.Csp[16], colour.code);
        EXPECT_EQ(out.Csn[0], colour.code);

        // Single-frame output is this frame's curves, which also become the filtered ones.
        curves.AssignLastCurvesToOutputCurves(out, 1);
        // The working 0.5 becomes 0.5 * 4096 = 2048 for tone and 0.5 * 256 = 128 for colour.
        EXPECT_EQ(out.Tms[10], 2048u);
        EXPECT_EQ(out.Csp[3], 128u);
        EXPECT_EQ(curves.Filtered().tms[10], 0.5F);
    };
    // Tone and colour vary in turn while the other stays at its first case, so a failure points to
    // one conversion.
    for (const OutputCodeCase& tone : KorvelTest::kToneCodeCases) {
        check(tone, KorvelTest::kColourCodeCases[0]);
    }
    for (const OutputCodeCase& colour : KorvelTest::kColourCodeCases) {
        check(KorvelTest::kToneCodeCases[0], colour);
    }
}

}  // namespace
