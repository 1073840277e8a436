/*
 * Checks the packed 10-bit 4:2:2 layout from three sides: the line stride, the exact bits of one
 * group, and a round trip through PackYuv422To10Bit and UnpackYuv422From10Bit. Two pixels make a
 * group of four samples, 40 bits or 5 bytes, and lines are padded to a multiple of 128 bytes.
 */
#include <gtest/gtest.h>

#include <random>

#include "Packer10Bit.h"

namespace KorvelSim {
namespace {

TEST(Packer, StrideIsLineBytesRoundedUpTo128) {
    const struct {
        uint32_t width;
        // A line holds width * 5 / 2 bytes before rounding: 1920 pixels give 4800, rounded up to
        // 4864, while 4096 give 10240, already a multiple of 128.
        uint32_t stride;
    } cases[] = {{2, 128}, {128, 384}, {1000, 2560}, {1920, 4864}, {4096, 10240}};
    for (const auto& c : cases) {
        EXPECT_EQ(PackedStride(c.width), c.stride) << "width " << c.width;
    }
    EXPECT_EQ(PackedFrameBytes(1920, 1080), 4864u * 1080u);
}

TEST(Packer, GroupHoldsUYVYFromTheLowestBitUp) {
    Yuv422Planes planes;
    planes.Resize(2, 1);
    planes.u[0] = 0x155;  // 01 0101 0101
    planes.y[0] = 0x2AA;  // 10 1010 1010
    planes.v[0] = 0x0F0;
    planes.y[1] = 0x3C3;
    // Filled with 0xEE so that the zero check on the padding passes only if the packer writes
    // those bytes itself.
    std::vector<uint8_t> packed(PackedFrameBytes(2, 1), 0xEE);
    PackYuv422To10Bit(planes, packed.data());
    const uint64_t group = 0x155ull | (0x2AAull << 10) | (0x0F0ull << 20) | (0x3C3ull << 30);
    for (int byte = 0; byte < 5; ++byte) {
        EXPECT_EQ(packed[byte], static_cast<uint8_t>(group >> (8 * byte))) << "byte " << byte;
    }
    // The library reduces to 8 bits straight from the bytes; these must give the top 8 bits.
    EXPECT_EQ(static_cast<uint8_t>((packed[2] << 4) | (packed[1] >> 4)), 0x2AA >> 2);
    EXPECT_EQ(packed[4], 0x3C3 >> 2);
    EXPECT_EQ(static_cast<uint8_t>((packed[1] << 6) | (packed[0] >> 2)), 0x155 >> 2);
    EXPECT_EQ(static_cast<uint8_t>((packed[3] << 2) | (packed[2] >> 6)), 0x0F0 >> 2);
    for (size_t i = 5; i < packed.size(); ++i) {
        ASSERT_EQ(packed[i], 0) << "padding byte " << i;
    }
}

TEST(Packer, RoundTripKeepsEverySample) {
    std::mt19937 random(7);
    // These widths all leave padding at the line end, and three lines make a wrong stride show up
    // as shifted samples.
    for (uint32_t width : {2u, 6u, 130u, 1922u}) {
        Yuv422Planes planes;
        planes.Resize(width, 3);
        for (auto* plane : {&planes.y, &planes.u, &planes.v}) {
            for (uint16_t& sample : *plane) {
                sample = static_cast<uint16_t>(random() % 1024);
            }
        }
        std::vector<uint8_t> packed(PackedFrameBytes(width, 3));
        PackYuv422To10Bit(planes, packed.data());
        Yuv422Planes back;
        UnpackYuv422From10Bit(packed.data(), width, 3, back);
        EXPECT_EQ(back.y, planes.y) << "width " << width;
        EXPECT_EQ(back.u, planes.u) << "width " << width;
        EXPECT_EQ(back.v, planes.v) << "width " << width;
    }
}

}  // namespace
}  // namespace KorvelSim
