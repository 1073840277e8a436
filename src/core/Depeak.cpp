/*
 * Smooths a curve in place and removes small kinks around its largest value. SmoothLtm blurs
 * first, so that DepeakLtm looks for the maximum on a calmer curve, and averages again afterwards.
 * DepeakLtm repairs the maximum's neighbours, then walks four-point windows outward from it. Each
 * window works on what the previous one left, so the walking order affects the result.
 */
#include "core/Depeak.h"

#include <algorithm>
#include <cmath>

uint32_t DepeakFindMaxi(const float* values, uint32_t count) {
    uint32_t best = 0;
    for (uint32_t i = 1; i < count; ++i) {
        if (values[i] > values[best]) {
            best = i;
        }
    }
    return best;
}

void DepeakDealMaxi(float* values, uint32_t count, uint32_t maxIndex) {
    const uint32_t m = maxIndex;
    // Both rules compare the maximum with its successor; with the maximum at the last index there
    // is none, so neither applies there.
    const bool hasSuccessor = count > 0 && m < count - 1U;
    if (!hasSuccessor) {
        return;
    }
    // With 5, 4, 3, 9, 8 and m = 3, the 3 beside the peak becomes 4.
    if (m >= 3 && values[m] > values[m + 1] && values[m - 3] > values[m - 2] &&
        values[m - 2] > values[m - 1]) {
        values[m - 1] = values[m - 2];
    }
    const bool hasThreeSuccessors = count > 3 && m < count - 3U;
    if (hasThreeSuccessors && values[m] > values[m + 1] && values[m + 1] < values[m + 2] &&
        values[m + 2] < values[m + 3]) {
        values[m + 1] = values[m + 2];
    }
}

void DepeakByFourNodes(float* values, uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3) {
    const float d1 = values[i1] - values[i0];
    const float d2 = values[i2] - values[i1];
    const float d3 = values[i3] - values[i2];
    if (d1 < 0.0F && d2 > 0.0F && d3 < 0.0F) {
        // The smallest of the three limits keeps every step from changing sign: 5, 2, 6, 5 gives t
        // = min(3, 1, 2) = 1 and becomes 5, 3, 5, 5.
        const float t = std::min({-d1, -d3, d2 / 2.0F});
        values[i2] -= t;
        values[i1] += t;
    } else if (d1 > 0.0F && d2 < 0.0F && d3 > 0.0F) {
        const float t = std::min({d3, d1, -d2 / 2.0F});
        values[i2] += t;
        values[i1] -= t;
    }
}

void DepeakLtm(float* values, uint32_t count) {
    const uint32_t m = DepeakFindMaxi(values, count);
    DepeakDealMaxi(values, count, m);
    for (uint32_t c = m; c >= 3; --c) {
        DepeakByFourNodes(values, c - 3, c - 2, c - 1, c);
    }
    // Guards the unsigned subtraction below, which would wrap for a count under 3.
    if (count > 3) {
        for (uint32_t a = m; a < count - 3U; ++a) {
            DepeakByFourNodes(values, a, a + 1, a + 2, a + 3);
        }
    }
}

namespace KorvelSpace {

template <uint32_t N>
void SmoothLtm(float (&curve)[N], uint8_t iterations) {
    static_assert(N >= 3, "the smoother needs two end points and one inner point");
    float copy[N];
    for (uint8_t k = 0; k < iterations; ++k) {
        // Each pass reads a snapshot; otherwise a point would see its left neighbour already
        // blurred.
        std::copy(curve, curve + N, copy);
        for (uint32_t i = 1; i + 1 < N; ++i) {
            curve[i] = std::fmaf(copy[i + 1], 0.25F, std::fmaf(copy[i - 1], 0.25F, copy[i] * 0.5F));
        }
    }
    DepeakLtm(curve, N);
    const float third = 1.0F / 3.0F;
    for (uint8_t k = 0; k < iterations; ++k) {
        std::copy(curve, curve + N, copy);
        for (uint32_t j = 1; j + 1 < N; ++j) {
            // The product is positive only when both neighbours lie on the same side. A plateau
            // gives 0 and is averaged: 1, 3, 3 turns its middle into 7/3.
            const bool strictExtremum = (copy[j] - copy[j + 1]) * (copy[j] - copy[j - 1]) > 0.0F;
            if (!strictExtremum) {
                curve[j] = std::fmaf(copy[j + 1], third, std::fmaf(copy[j - 1], third, copy[j] * third));
            }
        }
    }
}

template void SmoothLtm<kTmsNum>(float (&)[kTmsNum], uint8_t);

}  // namespace KorvelSpace
