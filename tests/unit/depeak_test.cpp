#include "core/Depeak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using KorvelSpace::kTmsNum;

TEST(DepeakFindMaxi, FirstOfTheLargestWithinTheCount) {
    const struct {
        std::vector<float> values;
        uint32_t count;
        uint32_t index;
    } cases[] = {{{1, 3, 3, 2}, 4, 1}, {{7}, 1, 0},          {{1, 2, 9}, 2, 1}, {{5, 5, 5}, 3, 0},
                 {{-3, -1, -2}, 3, 1}, {{0, 1, 2, 3}, 4, 3}, {{4}, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(DepeakFindMaxi(c.values.data(), c.count), c.index) << "case with count " << c.count;
    }
}

TEST(DepeakByFourNodes, MovesTheSameAmountBetweenTheInnerNodes) {
    const struct {
        std::vector<float> before;
        std::vector<uint32_t> nodes;
        std::vector<float> after;
    } cases[] = {
        {{5, 1, 4, 2}, {0, 1, 2, 3}, {5, 2.5F, 2.5F, 2}},          // dip then bump, limited by half the rise
        {{1, 5, 2, 4}, {0, 1, 2, 3}, {1, 3.5F, 3.5F, 4}},          // bump then dip
        {{10, 1, 9, 8.5F}, {0, 1, 2, 3}, {10, 1.5F, 8.5F, 8.5F}},  // limited by the last fall
        {{2, 1, 9, 0}, {0, 1, 2, 3}, {2, 2, 8, 0}},                // limited by the first fall
        {{1, 2, 3, 4}, {0, 1, 2, 3}, {1, 2, 3, 4}},                // monotonic: unchanged
        {{5, 1, 1, 2}, {0, 1, 2, 3}, {5, 1, 1, 2}},                // a flat step is no dip-and-bump
        {{5, 0, 1, 0, 4, 0, 2}, {0, 2, 4, 6}, {5, 0, 2.5F, 0, 2.5F, 0, 2}},  // any four indices
    };
    for (const auto& c : cases) {
        std::vector<float> v = c.before;
        DepeakByFourNodes(v.data(), c.nodes[0], c.nodes[1], c.nodes[2], c.nodes[3]);
        EXPECT_EQ(v, c.after);
    }
}

TEST(DepeakDealMaxi, FlattensANotchBesideTheMaximum) {
    const struct {
        const char* name;
        std::vector<float> before;
        uint32_t count;
        uint32_t maxIndex;
        std::vector<float> after;
    } cases[] = {
        {"left notch", {5, 4, 3, 9, 1}, 5, 3, {5, 4, 4, 9, 1}},
        {"right notch", {9, 1, 2, 3}, 4, 0, {9, 2, 2, 3}},
        {"both sides", {5, 4, 3, 9, 1, 2, 3}, 7, 3, {5, 4, 4, 9, 2, 2, 3}},
        {"left needs a fall after the maximum", {5, 4, 3, 9, 9}, 5, 3, {5, 4, 3, 9, 9}},
        {"left needs a strict fall before", {5, 4, 4, 9, 1}, 5, 3, {5, 4, 4, 9, 1}},
        {"right needs a strict rise after", {9, 1, 2, 2}, 4, 0, {9, 1, 2, 2}},
        {"right needs three successors", {0, 9, 1, 2}, 4, 1, {0, 9, 1, 2}},
        // The value after the count must not be read: it would satisfy the left rule.
        {"maximum at the last index", {5, 4, 3, 9, 1}, 4, 3, {5, 4, 3, 9, 1}},
        {"maximum beyond the count", {5, 4, 3, 9, 1}, 2, 3, {5, 4, 3, 9, 1}},
        {"empty", {5, 4, 3, 9, 1}, 0, 0, {5, 4, 3, 9, 1}},
    };
    for (const auto& c : cases) {
        std::vector<float> v = c.before;
        DepeakDealMaxi(v.data(), c.count, c.maxIndex);
        EXPECT_EQ(v, c.after) << c.name;
        if (c.maxIndex < c.count) {
            // An exactly sized copy, so that a read past the count is an ASan error as well.
            std::vector<float> exact(c.before.begin(), c.before.begin() + c.count);
            DepeakDealMaxi(exact.data(), c.count, c.maxIndex);
            EXPECT_EQ(exact, std::vector<float>(c.after.begin(), c.after.begin() + c.count)) << c.name;
        }
    }
}

TEST(DepeakLtm, WorksOutwardsFromTheMaximum) {
    const struct {
        std::vector<float> before;
        std::vector<float> after;
    } cases[] = {
        {{5, 1, 4, 2}, {5, 2.5F, 2.5F, 2}},
        {{1, 3, 2, 4, 9, 4, 2, 3, 1}, {1, 2.5F, 2.5F, 4, 9, 4, 2.5F, 2.5F, 1}},
        {{6, 5, 4, 9}, {6, 5, 4, 9}},  // maximum at the end: no rule may look past it
        {{1, 2}, {1, 2}},
        {{3}, {3}},
    };
    for (const auto& c : cases) {
        std::vector<float> v = c.before;
        DepeakLtm(v.data(), static_cast<uint32_t>(v.size()));
        EXPECT_EQ(v, c.after);
    }
}

using Curve = float[kTmsNum];

TEST(SmoothLtm, ZeroIterationsStillRemovesPeaks) {
    Curve curve = {1, 3, 2, 4, 9, 4, 2, 3, 1};
    KorvelSpace::SmoothLtm(curve, 0);
    const std::vector<float> head(curve, curve + 9);
    EXPECT_EQ(head, (std::vector<float>{1, 2.5F, 2.5F, 4, 9, 4, 2.5F, 2.5F, 1}));
    EXPECT_TRUE(std::all_of(curve + 9, curve + kTmsNum, [](float x) { return x == 0.0F; }));
}

// A spike of 4: the blur makes 1 2 1, the peak remover finds nothing, and the three-point mean
// spreads the shoulders but keeps the strict maximum at 2 (a plain mean would lower it to 4/3).
TEST(SmoothLtm, OneIterationBlursThenKeepsStrictExtrema) {
    Curve curve = {};
    curve[32] = 4.0F;
    KorvelSpace::SmoothLtm(curve, 1);
    const float third = 1.0F / 3.0F;
    Curve expected = {};
    expected[30] = third;
    expected[31] = 1.0F;
    expected[32] = 2.0F;
    expected[33] = 1.0F;
    expected[34] = third;
    for (uint32_t i = 0; i < kTmsNum; ++i) {
        EXPECT_FLOAT_EQ(curve[i], expected[i]) << "point " << i;
    }
}

TEST(SmoothLtm, EndPointsNeverChange) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> value(0.0F, 8.0F);
    for (uint8_t iterations : {uint8_t{0}, uint8_t{1}, uint8_t{5}, uint8_t{255}}) {
        Curve curve;
        for (float& x : curve) {
            x = value(rng);
        }
        const float first = curve[0];
        const float last = curve[kTmsNum - 1];
        KorvelSpace::SmoothLtm(curve, iterations);
        EXPECT_EQ(curve[0], first) << int(iterations);
        EXPECT_EQ(curve[kTmsNum - 1], last) << int(iterations);
    }
}

}  // namespace
