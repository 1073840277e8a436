#include <gtest/gtest.h>

#include <vector>

#include "GuardedBuffer.h"
#include "image/YuvToRgb.h"

namespace {

using KorvelSpace::ConvertYuv422spToRGB;
using KorvelSpace::Yuv2RgbBt601Full;
using KorvelSpace::Yuv2RgbBt601Limited;

struct RgbCase {
    float y, u, v;
    float r, g, b;
};

using Converter = void (*)(float, float, float, float&, float&, float&);

void ExpectRgb(Converter convert, const RgbCase& c) {
    float r = -1.0F;
    float g = -1.0F;
    float b = -1.0F;
    convert(c.y, c.u, c.v, r, g, b);
    EXPECT_FLOAT_EQ(r, c.r) << c.y << ' ' << c.u << ' ' << c.v;
    EXPECT_FLOAT_EQ(g, c.g) << c.y << ' ' << c.u << ' ' << c.v;
    EXPECT_FLOAT_EQ(b, c.b) << c.y << ' ' << c.u << ' ' << c.v;
}

// The single-precision device coefficients (1.4077389, 0.3460532, ...), not the textbook
// 1.402 / 0.344 / 0.714 / 1.772, and each channel clamped to 0..255.
TEST(Yuv2RgbBt601, FullRangeCoefficientsAndClamps) {
    const RgbCase cases[] = {
        {0, 128, 128, 0, 0, 0},
        {255, 128, 128, 255, 255, 255},
        {128, 128, 255, 255, 128 - 0.7167079F * 127, 128 - 0.00022688878F * 127},  // R clamps
        {0, 128, 228, 140.77389F, 0, 0},
        {128, 228, 128, 128 - 0.03086456F, 128 - 34.60532F, 255},
        {128, 178, 128, 128 - 0.01543228F, 128 - 17.30266F, 128 + 88.91968F},
        {128, 128, 78, 128 - 70.386945F, 128 + 35.835395F, 128 + 0.011344439F},
        {10, 0, 128, 10 + 0.0395066F, 10 + 44.294810F, 0},  // B clamps at 0
    };
    for (const RgbCase& c : cases) {
        ExpectRgb(Yuv2RgbBt601Full, c);
    }
}

TEST(Yuv2RgbBt601, LimitedRangeCoefficientsAndClamps) {
    const RgbCase cases[] = {
        {16, 128, 128, 0, 0, 0},
        {235, 128, 128, 255, 255, 255},  // 1.1644 * 219 is just over 255
        {0, 128, 128, 0, 0, 0},
        {116, 128, 128, 116.44F, 116.44F, 116.44F},
        {16, 128, 228, 159.6027F, 0, 0},
        {116, 178, 78, 116.44F - 79.80135F, 116.44F - 19.5881F + 40.6484F, 116.44F + 100.8616F},
    };
    for (const RgbCase& c : cases) {
        ExpectRgb(Yuv2RgbBt601Limited, c);
    }
}

// The lane form gives each pixel the byte form's bytes, for every 8-bit Y, U, V: a product
// reordered or a clamp taken before the truncation would move some of them.
TEST(Yuv2RgbBt601FullLanes, EveryPixelGetsTheBytesOfTheByteForm) {
    using Lanes = KorvelSpace::Yuv2RgbBt601FullLanes;
    uint32_t mismatches = 0;
    for (uint32_t u = 0; u < 256; ++u) {
        for (uint32_t v = 0; v < 256; ++v) {
            for (uint32_t firstY = 0; firstY < 256; firstY += Lanes::kLanes) {
                Lanes::Words y;
                for (int lane = 0; lane < Lanes::kLanes; ++lane) {
                    y[lane] = static_cast<uint16_t>(firstY + lane);
                }
                Lanes::Shorts r;
                Lanes::Shorts g;
                Lanes::Shorts b;
                Lanes::Convert(y, Lanes::Words{} + static_cast<uint16_t>(u),
                               Lanes::Words{} + static_cast<uint16_t>(v), r, g, b);
                for (int lane = 0; lane < Lanes::kLanes; ++lane) {
                    uint8_t expected[3] = {};
                    KorvelSpace::Yuv2RgbBt601FullBytes(static_cast<uint8_t>(y[lane]), static_cast<uint8_t>(u),
                                                       static_cast<uint8_t>(v), expected[0], expected[1],
                                                       expected[2]);
                    const bool same =
                        r[lane] == expected[0] && g[lane] == expected[1] && b[lane] == expected[2];
                    if (!same && mismatches++ < 5) {
                        ADD_FAILURE() << "Y " << y[lane] << " U " << u << " V " << v;
                    }
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0U);
}

// A 4x2 image with a padded stride: each U, V pair serves two columns, channels are truncated
// (not rounded) to bytes, and the output rows are packed without the padding.
TEST(ConvertYuv422spToRGB, PairsShareChromaAndChannelsTruncate) {
    const uint16_t width = 4;
    const uint16_t height = 2;
    const uint16_t stride = 6;
    const std::vector<uint8_t> src = {
        // luma rows, 2 padding bytes each
        100,
        100,
        0,
        255,
        9,
        9,  //
        16,
        32,
        64,
        128,
        9,
        9,
        // chroma rows: U V U V
        128,
        129,
        128,
        128,
        9,
        9,  //
        228,
        128,
        128,
        28,
        9,
        9,
    };
    KorvelTest::GuardedBuffer dst(size_t{width} * height * 3);
    ConvertYuv422spToRGB(src.data(), dst.data(), width, height, stride);
    // (100, 128, 129): R 101.41, G 99.28, B 99.9998 -> 101, 99, 99
    const std::vector<uint8_t> expected = {
        101, 99, 99,  101, 99, 99,  0, 0,   0,  255, 255, 255,  //
        15,  0,  193, 31,  0,  209, 0, 135, 64, 0,   199, 128,
    };
    EXPECT_EQ(std::vector<uint8_t>(dst.data(), dst.data() + dst.size()), expected);
}

}  // namespace
