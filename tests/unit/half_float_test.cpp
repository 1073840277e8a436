#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "image/HalfFloat.h"

namespace {

using KorvelSpace::FloatCovUint16;

float FromBits(uint32_t bits) {
    float f = 0.0F;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// Independent reference in double precision: round to nearest, ties away from zero, on the
// half's own grid (steps of 2^-24 below the smallest normal, 10 fraction bits above it).
uint16_t HalfReference(float value) {
    const uint16_t sign = std::signbit(value) ? 0x8000 : 0;
    if (std::isnan(value)) {
        return static_cast<uint16_t>(sign | 0x7FFF);
    }
    const double magnitude = std::fabs(static_cast<double>(value));
    if (magnitude < std::ldexp(1.0, -14)) {
        // denormal grid; a carry into 0x0400 is the smallest normal, which is correct
        return static_cast<uint16_t>(sign |
                                     static_cast<uint16_t>(std::floor(std::ldexp(magnitude, 24) + 0.5)));
    }
    int exponent = 0;
    const double mantissa = std::frexp(magnitude, &exponent);  // [0.5, 1)
    --exponent;                                                // magnitude = 2m * 2^exponent
    double fraction = std::floor((2.0 * mantissa - 1.0) * 1024.0 + 0.5);
    if (fraction >= 1024.0) {
        fraction = 0.0;
        ++exponent;
    }
    if (exponent + 15 >= 31) {
        return static_cast<uint16_t>(sign | 0x7C00);
    }
    return static_cast<uint16_t>(sign | ((exponent + 15) << 10) | static_cast<uint16_t>(fraction));
}

TEST(FloatCovUint16, KnownPatterns) {
    const struct {
        float value;
        uint16_t half;
    } cases[] = {
        {0.0F, 0x0000},
        {-0.0F, 0x8000},
        {1.0F, 0x3C00},
        {-2.0F, 0xC000},
        {0.00390625F, 0x1C00},
        {1.0F + 0x1p-11F, 0x3C01},  // a tie rounds away from zero
        {-(1.0F + 0x1p-11F), 0xBC01},
        {1.0F + 0x1p-11F - 0x1p-23F, 0x3C00},  // just below the tie
        {1.0F + 3 * 0x1p-11F, 0x3C02},         // ties away, not to even
        {65504.0F, 0x7BFF},
        {65519.0F, 0x7BFF},
        {65520.0F, 0x7C00},
        {1e10F, 0x7C00},
        {std::numeric_limits<float>::max(), 0x7C00},
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
        {std::numeric_limits<float>::quiet_NaN(), 0x7FFF},
        {FromBits(0x7F800001U), 0x7FFF},  // signalling not-a-number
        {FromBits(0xFFC00000U), 0xFFFF},  // not-a-number with the sign set
        {0x1p-14F, 0x0400},               // smallest normal
        {0x1p-24F, 0x0001},               // smallest denormal
        {0x1p-25F, 0x0001},               // half of it: a tie, away from zero
        {0x1p-25F - 0x1p-40F, 0x0000},
        {3 * 0x1p-25F, 0x0002},
        {1e-30F, 0x0000},
        {-1e-30F, 0x8000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatCovUint16(c.value), c.half) << std::hexfloat << c.value;
    }
}

// A sweep over the float patterns of both signs, every exponent and many fractions.
TEST(FloatCovUint16, MatchesTheTiesAwayReferenceAcrossTheFloatRange) {
    uint32_t mismatches = 0;
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFULL; bits += 65521) {
        const float value = FromBits(static_cast<uint32_t>(bits));
        const uint16_t half = FloatCovUint16(value);
        const uint16_t expected = HalfReference(value);
        if (half != expected && ++mismatches <= 10) {
            ADD_FAILURE() << std::hex << "bits 0x" << bits << ": 0x" << half << " instead of 0x" << expected;
        }
    }
    // every pattern around each rounding boundary of a few exponents
    for (uint32_t high : {0x3F800000U, 0x38800000U, 0x33000000U, 0x477FE000U, 0x00000000U}) {
        for (uint32_t low = 0; low < 0x4000; ++low) {
            const float value = FromBits(high | low);
            EXPECT_EQ(FloatCovUint16(value), HalfReference(value)) << std::hex << (high | low);
        }
    }
    EXPECT_EQ(mismatches, 0U);
}

}  // namespace
