#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "GuardedBuffer.h"
#include "LogCapture.h"
#include "image/Yuv10BitUnpack.h"
#include "image/Yuv10BitUnpackMargin.h"

namespace {

using KorvelSpace::ALLOC_ALIGN_128;
using KorvelSpace::UYUV10BitTo8bitY;
using KorvelSpace::UYUV10BitTo8bitYReference;
using KorvelSpace::UYUV10BitTo8bitYUV;
using KorvelSpace::UYUV10BitTo8bitYUVReference;
using KorvelTest::GuardedBuffer;

constexpr uint8_t kUntouched = 0xCD;

struct Group10 {
    uint16_t u;
    uint16_t y0;
    uint16_t v;
    uint16_t y1;
};

// Rows of packed 10-bit groups laid out from the format's definition: sample k of a group at
// bits 10k..10k+9 of a little-endian 40-bit word; rows ceil-128 aligned. The buffer ends at a
// guard page, so a read past the last row faults.
class PackedFrame {
public:
    PackedFrame(uint16_t width, uint16_t height)
        : width_(width), stride_(((width * 5U / 2U) + 127U) / 128U * 128U), bytes_(stride_ * height) {}

    void Set(uint32_t row, uint32_t pair, Group10 g) {
        const uint64_t bits =
            uint64_t{g.u} | (uint64_t{g.y0} << 10) | (uint64_t{g.v} << 20) | (uint64_t{g.y1} << 30);
        uint8_t* at = bytes_.data() + row * stride_ + pair * 5U;
        for (int b = 0; b < 5; ++b) {
            at[b] = static_cast<uint8_t>(bits >> (8 * b));
        }
    }

    void FillRandom(std::mt19937& rng) {
        std::uniform_int_distribution<int> byte(0, 255);
        for (size_t i = 0; i < bytes_.size(); ++i) {
            bytes_[i] = static_cast<uint8_t>(byte(rng));
        }
    }

    const uint8_t* data() const { return bytes_.data(); }
    uint8_t* data() { return bytes_.data(); }
    uint32_t stride() const { return stride_; }
    uint16_t width() const { return width_; }

private:
    uint16_t width_;
    uint32_t stride_;
    GuardedBuffer bytes_;
};

std::vector<uint8_t> Slice(const GuardedBuffer& b, size_t from, size_t count) {
    return std::vector<uint8_t>(b.data() + from, b.data() + from + count);
}

TEST(AllocAlign128, RoundsUpInUnsigned32BitArithmetic) {
    const struct {
        uint32_t size;
        uint32_t aligned;
    } cases[] = {{0, 0},          {1, 128},   {127, 128},   {128, 128},
                 {129, 256},      {320, 384}, {2500, 2560}, {0xFFFFFF80U, 0xFFFFFF80U},
                 {0xFFFFFF81U, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ALLOC_ALIGN_128(c.size), c.aligned) << c.size;
    }
}

// Each taken row must start at row * stride: the second row carries a marker the first lacks.
TEST(Unpack10Bit, SourceRowsFollowTheAlignedStride) {
    const struct {
        uint16_t width;
        uint32_t stride;
    } cases[] = {{1000, 2560}, {128, 384}, {1024, 2560}, {2, 128}, {1920, 4864}};
    for (const auto& c : cases) {
        PackedFrame frame(c.width, 2);
        ASSERT_EQ(frame.stride(), c.stride);
        frame.Set(1, 0, {0, 0x3FC, 0, 0});
        GuardedBuffer dst(2U * c.width, kUntouched);
        float ratio = -1.0F;
        UYUV10BitTo8bitY(frame.data(), dst.data(), c.width, 2, c.width, ratio, 1, 1);
        EXPECT_EQ(dst[0], 0) << c.width;
        EXPECT_EQ(dst[c.width], 0xFF) << c.width;
    }
}

// One 2-pixel frame per case: each 10-bit sample lands in its own output byte as its top 8 bits.
TEST(Unpack10Bit, ExtractsEverySamplePositionAsItsTopEightBits) {
    const struct {
        Group10 in;
        uint8_t y0, y1, u, v;
    } cases[] = {
        {{0x3FF, 0, 0, 0}, 0, 0, 0xFF, 0},
        {{0, 0x3FF, 0, 0}, 0xFF, 0, 0, 0},
        {{0, 0, 0x3FF, 0}, 0, 0, 0, 0xFF},
        {{0, 0, 0, 0x3FF}, 0, 0xFF, 0, 0},
        {{0x2AA, 0x155, 0x2AA, 0x155}, 0x55, 0x55, 0xAA, 0xAA},
        {{0x003, 0x003, 0x003, 0x003}, 0, 0, 0, 0},  // the two low bits are dropped, not rounded
        {{0x1FF, 0x0FF, 0x201, 0x3FE}, 0x3F, 0xFF, 0x7F, 0x80},
        {{0x3FF, 0x3FF, 0x3FF, 0x3FF}, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    for (const auto& c : cases) {
        PackedFrame frame(2, 1);
        frame.Set(0, 0, c.in);
        GuardedBuffer yuv(4, kUntouched);
        UYUV10BitTo8bitYUV(frame.data(), yuv.data(), 2, 1, 2, 1, 1);
        EXPECT_EQ(Slice(yuv, 0, 4), (std::vector<uint8_t>{c.y0, c.y1, c.u, c.v}))
            << std::hex << c.in.u << ' ' << c.in.y0 << ' ' << c.in.v << ' ' << c.in.y1;
        GuardedBuffer luma(2, kUntouched);
        float ratio = 0.0F;
        UYUV10BitTo8bitY(frame.data(), luma.data(), 2, 1, 2, ratio, 1, 1);
        EXPECT_EQ(Slice(luma, 0, 2), (std::vector<uint8_t>{c.y0, c.y1}));
    }
}

// The groups Korvel.h spells out byte by byte for an integrator.
TEST(Unpack10Bit, GroupBytesOfThePublicHeader) {
    const struct {
        uint8_t bytes[5];
        uint8_t y0, y1, u, v;
    } cases[] = {
        {{0x00, 0x02, 0x08, 0x20, 0x80}, 128, 128, 128, 128},  // every sample 512
        {{0x00, 0xFC, 0x0F, 0x00, 0x00}, 255, 0, 0, 0},        // Y0 1023, the others 0
    };
    for (const auto& c : cases) {
        GuardedBuffer frame(128, 0);
        std::memcpy(frame.data(), c.bytes, sizeof(c.bytes));
        GuardedBuffer yuv(4, kUntouched);
        UYUV10BitTo8bitYUV(frame.data(), yuv.data(), 2, 1, 2, 1, 1);
        EXPECT_EQ(Slice(yuv, 0, 4), (std::vector<uint8_t>{c.y0, c.y1, c.u, c.v}));
    }
}

TEST(Unpack10Bit, AllOnesRowIsWhiteAndFullyOverExposed) {
    PackedFrame frame(4, 1);
    std::memset(frame.data(), 0xFF, 10);
    GuardedBuffer yuv(8, kUntouched);
    UYUV10BitTo8bitYUV(frame.data(), yuv.data(), 4, 1, 4, 1, 1);
    EXPECT_EQ(Slice(yuv, 0, 8), std::vector<uint8_t>(8, 0xFF));
    GuardedBuffer luma(4, kUntouched);
    float ratio = 0.0F;
    UYUV10BitTo8bitY(frame.data(), luma.data(), 4, 1, 4, ratio, 1, 1);
    EXPECT_EQ(Slice(luma, 0, 4), std::vector<uint8_t>(4, 0xFF));
    EXPECT_EQ(ratio, 1.0F);
}

TEST(Unpack10Bit, OverExposureStartsAboveEightBit252) {
    const struct {
        uint16_t y0, y1;
        float ratio;  // over the 2 luma samples of the frame
    } cases[] = {
        {1011, 1011, 0.0F}, {1012, 1011, 0.5F}, {1011, 1012, 0.5F}, {1015, 1023, 1.0F}, {1008, 0, 0.0F}};
    for (const auto& c : cases) {
        PackedFrame frame(2, 1);
        frame.Set(0, 0, {1023, c.y0, 1023, c.y1});  // saturated chroma never counts
        GuardedBuffer luma(2);
        float ratio = -1.0F;
        UYUV10BitTo8bitY(frame.data(), luma.data(), 2, 1, 2, ratio, 1, 1);
        EXPECT_EQ(ratio, c.ratio) << c.y0 << ' ' << c.y1;
    }
}

// The denominator is (height / div_h) * (min(width, inWidth_16) / div_w) with both divisions
// truncating, not the number of samples written: a partly taken step still writes its whole pair.
TEST(Unpack10Bit, OverExposureRatioDenominator) {
    const struct {
        uint16_t width, height, inWidth;
        uint8_t divW, divH;
        float ratio;  // every sample of the frame is saturated
    } cases[] = {
        {8, 2, 8, 2, 1, 1.0F},         // 2 rows of pairs 0 and 2 over 2 * 4
        {6, 1, 8, 2, 1, 4.0F / 3.0F},  // pairs at columns 0 and 4 over 6 / 2 = 3
        {5, 3, 8, 1, 2, 6.0F / 5.0F},  // 3 pairs of row 0 over 1 * 5
        {12, 1, 4, 1, 1, 1.0F},        // only the first inWidth_16 columns count
        {12, 5, 8, 4, 3, 1.0F},        // the pair at column 0 of the shorter width 8, over 1 * 2
    };
    for (const auto& c : cases) {
        PackedFrame frame(c.width, c.height);
        std::memset(frame.data(), 0xFF, size_t{frame.stride()} * c.height);
        GuardedBuffer luma(size_t(c.inWidth / c.divW) * (c.height / c.divH));
        float ratio = -1.0F;
        UYUV10BitTo8bitY(frame.data(), luma.data(), c.width, c.height, c.inWidth, ratio, c.divW, c.divH);
        EXPECT_EQ(ratio, c.ratio) << c.width << 'x' << c.height << ' ' << c.inWidth << ' ' << int(c.divW)
                                  << ' ' << int(c.divH);
    }
}

// Both unpacks log their parameters at debug level, the luma form also what it counted.
TEST(Unpack10Bit, DebugLinesNameTheParametersAndTheCount) {
    PackedFrame frame(8, 2);
    frame.Set(1, 3, {0, 1023, 0, 1012});
    GuardedBuffer yuv(32);
    float ratio = 0.0F;
    KorvelTest::LogCapture log;
    UYUV10BitTo8bitYUV(frame.data(), yuv.data(), 8, 2, 8, 1, 1);
    UYUV10BitTo8bitY(frame.data(), yuv.data(), 8, 2, 8, ratio, 1, 1);
    std::vector<std::string> texts;
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.level, 3) << line.message;
        texts.push_back(line.text());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "[ltm+ ai] UYUV10BitTo8bitYUV width:8, height:2, inWidth_16:8, div_w:1, div_h:1!",
                         "[ltm+ ai] UYUV10BitTo8bitY width:8, height:2, inWidth_16:8, div_w:1, div_h:1!",
                         "[ltm+ ai] oe_num:2, oe_ratio:0.125000",
                     }));
    ASSERT_EQ(log.Lines().size(), 3U);
    EXPECT_EQ(log.Lines()[0].message.rfind("[UYUV10BitTo8bitYUV.", 0), 0U) << log.Lines()[0].message;
    EXPECT_EQ(log.Lines()[2].message.rfind("[UYUV10BitTo8bitY.", 0), 0U) << log.Lines()[2].message;
}

TEST(Unpack10Bit, HorizontalStepKeepsWholePairs) {
    PackedFrame frame(8, 1);
    for (uint16_t pair = 0; pair < 4; ++pair) {
        frame.Set(0, pair,
                  {uint16_t((10 + pair) << 2), uint16_t((2 * pair) << 2), uint16_t((20 + pair) << 2),
                   uint16_t((2 * pair + 1) << 2)});
    }
    GuardedBuffer yuv(8, kUntouched);
    UYUV10BitTo8bitYUV(frame.data(), yuv.data(), 8, 1, 8, 2, 1);
    EXPECT_EQ(Slice(yuv, 0, 4), (std::vector<uint8_t>{0, 1, 4, 5}));
    EXPECT_EQ(Slice(yuv, 4, 4), (std::vector<uint8_t>{10, 20, 12, 22}));
    GuardedBuffer luma(4, kUntouched);
    float ratio = -1.0F;
    UYUV10BitTo8bitY(frame.data(), luma.data(), 8, 1, 8, ratio, 2, 1);
    EXPECT_EQ(Slice(luma, 0, 4), (std::vector<uint8_t>{0, 1, 4, 5}));
    EXPECT_EQ(ratio, 0.0F);
}

// Height 5 with step 2: rows 0 and 2 are taken, row 4 lies beyond the last whole step and is not
// read at all (the frame is cut short before it, at the guard page), and the ratio counts 2 rows.
TEST(Unpack10Bit, VerticalStepTakesEveryOtherRowAndSkipsTheIncompleteStep) {
    const uint16_t width = 4;
    PackedFrame full(width, 5);
    for (uint16_t row = 0; row < 5; ++row) {
        const uint16_t y = uint16_t((row * 10) << 2);
        full.Set(row, 0, {uint16_t((100 + row) << 2), y, uint16_t((200 + row) << 2), y});
        full.Set(row, 1, {0, y, 0, y});
    }
    full.Set(1, 0, {0, 1023, 0, 1023});  // over-exposed, but in a skipped row
    full.Set(2, 1, {0, 1023, 0, 0});     // the only over-exposed taken sample
    PackedFrame cut(width, 4);
    std::memcpy(cut.data(), full.data(), 4U * full.stride());

    GuardedBuffer yuv(16, kUntouched);
    UYUV10BitTo8bitYUV(cut.data(), yuv.data(), width, 5, width, 1, 2);
    EXPECT_EQ(Slice(yuv, 0, 8), (std::vector<uint8_t>{0, 0, 0, 0, 20, 20, 255, 0}));
    EXPECT_EQ(Slice(yuv, 8, 8), (std::vector<uint8_t>{100, 200, 0, 0, 102, 202, 0, 0}));

    GuardedBuffer luma(8, kUntouched);
    float ratio = -1.0F;
    UYUV10BitTo8bitY(cut.data(), luma.data(), width, 5, width, ratio, 1, 2);
    EXPECT_EQ(Slice(luma, 0, 8), (std::vector<uint8_t>{0, 0, 0, 0, 20, 20, 255, 0}));
    EXPECT_EQ(ratio, 1.0F / 8.0F);
}

TEST(Unpack10Bit, DownscaleByTwoInBothDirections) {
    const uint16_t width = 8;
    const uint16_t height = 4;
    PackedFrame frame(width, height);
    for (uint16_t row = 0; row < height; ++row) {
        for (uint16_t pair = 0; pair < width / 2; ++pair) {
            const uint16_t tag = uint16_t(row * 16 + pair * 2);
            frame.Set(row, pair,
                      {uint16_t((128 + tag) << 2), uint16_t(tag << 2), uint16_t((129 + tag) << 2),
                       uint16_t((tag + 1) << 2)});
        }
    }
    GuardedBuffer yuv(16, kUntouched);
    UYUV10BitTo8bitYUV(frame.data(), yuv.data(), width, height, width, 2, 2);
    // output row r, pair p comes from source row 2r, pair 2p
    EXPECT_EQ(Slice(yuv, 0, 8), (std::vector<uint8_t>{0, 1, 4, 5, 32, 33, 36, 37}));
    EXPECT_EQ(Slice(yuv, 8, 8), (std::vector<uint8_t>{128, 129, 132, 133, 160, 161, 164, 165}));
    GuardedBuffer luma(8, kUntouched);
    float ratio = -1.0F;
    UYUV10BitTo8bitY(frame.data(), luma.data(), width, height, width, ratio, 2, 2);
    EXPECT_EQ(Slice(luma, 0, 8), Slice(yuv, 0, 8));
}

// inWidth_16 sets the destination row length; the shorter of it and the frame width bounds the walk.
TEST(Unpack10Bit, DestinationWidthNarrowerOrWiderThanTheFrame) {
    PackedFrame frame(8, 2);
    for (uint16_t row = 0; row < 2; ++row) {
        for (uint16_t pair = 0; pair < 4; ++pair) {
            const uint16_t tag = uint16_t(row * 8 + pair * 2 + 1);
            frame.Set(row, pair,
                      {uint16_t((100 + tag) << 2), uint16_t(tag << 2), uint16_t((200 + tag) << 2),
                       uint16_t((tag + 1) << 2)});
        }
    }
    {
        GuardedBuffer yuv(16, kUntouched);
        UYUV10BitTo8bitYUV(frame.data(), yuv.data(), 8, 2, 4, 1, 1);
        EXPECT_EQ(Slice(yuv, 0, 8), (std::vector<uint8_t>{1, 2, 3, 4, 9, 10, 11, 12}));
        EXPECT_EQ(Slice(yuv, 8, 8), (std::vector<uint8_t>{101, 201, 103, 203, 109, 209, 111, 211}));
    }
    {
        const uint8_t u = kUntouched;
        GuardedBuffer yuv(48, kUntouched);
        UYUV10BitTo8bitYUV(frame.data(), yuv.data(), 8, 2, 12, 1, 1);
        EXPECT_EQ(Slice(yuv, 0, 24), (std::vector<uint8_t>{1, 2,  3,  4,  5,  6,  7,  8,  u, u, u, u,
                                                           9, 10, 11, 12, 13, 14, 15, 16, u, u, u, u}));
        EXPECT_EQ(Slice(yuv, 24, 12),
                  (std::vector<uint8_t>{101, 201, 103, 203, 105, 205, 107, 207, u, u, u, u}));
        GuardedBuffer luma(24, kUntouched);
        float ratio = -1.0F;
        UYUV10BitTo8bitY(frame.data(), luma.data(), 8, 2, 12, ratio, 1, 1);
        EXPECT_EQ(Slice(luma, 0, 24), Slice(yuv, 0, 24));
        EXPECT_EQ(ratio, 0.0F);
    }
}

// Rows long enough for many blocks of the vector kernels: no counter may wrap or lose samples.
TEST(Unpack10Bit, SaturatedWideRowsCountEverySample) {
    const struct {
        uint16_t width;
        uint8_t divW;
    } cases[] = {{4096, 1}, {4098, 1}, {8192, 2}, {65534, 1}, {2000, 2}, {30, 1}};
    for (const auto& c : cases) {
        PackedFrame frame(c.width, 2);
        std::memset(frame.data(), 0xFF, 2U * frame.stride());
        const size_t plane = size_t(c.width / c.divW) * 2;
        GuardedBuffer luma(plane);
        float ratio = 0.0F;
        UYUV10BitTo8bitY(frame.data(), luma.data(), c.width, 2, c.width, ratio, c.divW, 1);
        EXPECT_EQ(ratio, 1.0F) << c.width << " / " << int(c.divW);
        EXPECT_EQ(Slice(luma, 0, plane), std::vector<uint8_t>(plane, 0xFF)) << c.width;
    }
}

// An odd width whose row bytes end exactly at the stride: the last (half) pair's group runs into
// the next row. It is taken on every row but where its read would pass the frame's end, which sits
// at a guard page here; a column left unwritten would reach the network as stale bytes.
TEST(Unpack10Bit, HalfPairAcrossTheStrideIsSkippedOnlyAtTheFrameEnd) {
    const struct {
        uint16_t width, height;
        uint8_t divW, divH;
        uint32_t pairs, lastRowPairs;
    } cases[] = {
        {205, 2, 1, 1, 103, 102}, {205, 3, 2, 1, 52, 51},   {205, 2, 3, 1, 35, 34}, {409, 2, 1, 1, 205, 204},
        {51, 4, 1, 1, 26, 25},    {203, 2, 1, 1, 102, 102},  // 203: the row's bytes end before the stride
        {205, 3, 1, 2, 103, 103},                            // the taken row is followed by a skipped one
    };
    for (const auto& c : cases) {
        PackedFrame frame(c.width, c.height);
        std::memset(frame.data(), 0xFF, size_t{frame.stride()} * c.height);
        const uint32_t step = 2U * c.divW;
        const uint16_t inWidth = uint16_t((c.width + step - 1) / step * step);  // rows hold every pair
        const size_t rowBytes = inWidth / c.divW;
        const uint32_t rows = c.height / c.divH;
        GuardedBuffer yuv(2 * rows * rowBytes, kUntouched);
        UYUV10BitTo8bitYUV(frame.data(), yuv.data(), c.width, c.height, inWidth, c.divW, c.divH);
        GuardedBuffer luma(rows * rowBytes, kUntouched);
        float ratio = 0.0F;
        UYUV10BitTo8bitY(frame.data(), luma.data(), c.width, c.height, inWidth, ratio, c.divW, c.divH);
        for (size_t row = 0; row < rows; ++row) {
            const size_t written = 2 * (row + 1 == rows ? c.lastRowPairs : c.pairs);
            EXPECT_EQ(Slice(luma, row * rowBytes, written), std::vector<uint8_t>(written, 0xFF))
                << c.width << " / " << int(c.divW) << " row " << row;
            EXPECT_EQ(Slice(luma, row * rowBytes + written, rowBytes - written),
                      std::vector<uint8_t>(rowBytes - written, kUntouched))
                << c.width << " / " << int(c.divW) << " row " << row;
            EXPECT_EQ(Slice(yuv, row * rowBytes, rowBytes), Slice(luma, row * rowBytes, rowBytes)) << c.width;
            EXPECT_EQ(Slice(yuv, (rows + row) * rowBytes, rowBytes), Slice(luma, row * rowBytes, rowBytes))
                << c.width;
        }
    }
}

// A divisor of 0 or a frame smaller than one sampling step writes nothing and gives ratio 0.
TEST(Unpack10Bit, NoSamplingStepLeavesTheDestinationUntouched) {
    const struct {
        uint16_t width, height, inWidth;
        uint8_t divW, divH;
    } cases[] = {{4, 2, 4, 0, 1}, {4, 2, 4, 1, 0}, {4, 2, 4, 0, 0}, {4, 1, 4, 1, 2},
                 {2, 2, 2, 4, 1}, {8, 2, 2, 4, 1}, {4, 0, 4, 1, 1}, {0, 2, 4, 1, 1}};
    for (const auto& c : cases) {
        PackedFrame frame(c.width, 2);
        std::memset(frame.data(), 0xFF, 2U * frame.stride());
        GuardedBuffer dst(64, kUntouched);
        UYUV10BitTo8bitYUV(frame.data(), dst.data(), c.width, c.height, c.inWidth, c.divW, c.divH);
        EXPECT_EQ(Slice(dst, 0, 64), std::vector<uint8_t>(64, kUntouched));
        float ratio = 0.5F;
        UYUV10BitTo8bitY(frame.data(), dst.data(), c.width, c.height, c.inWidth, ratio, c.divW, c.divH);
        EXPECT_EQ(Slice(dst, 0, 64), std::vector<uint8_t>(64, kUntouched));
        EXPECT_EQ(ratio, 0.0F) << c.width << 'x' << c.height << ' ' << c.inWidth << ' ' << int(c.divW) << ' '
                               << int(c.divH);
    }
}

// The fast forms against the byte-by-byte reference on random frames of odd shapes, source and
// destination both ending at a guard page.
TEST(Unpack10Bit, FastFormsMatchTheReferenceByteForByte) {
    const struct {
        uint16_t width, height, inWidth;
        uint8_t divW, divH;
    } cases[] = {{2, 1, 2, 1, 1},       {6, 3, 6, 1, 1},       {1024, 3, 1024, 1, 1}, {1000, 7, 992, 2, 3},
                 {1920, 9, 1920, 4, 4}, {1922, 5, 1024, 2, 1}, {100, 6, 128, 1, 2},   {333, 5, 320, 5, 2},
                 {600, 4, 510, 255, 1}, {4096, 4, 4096, 1, 4}, {4098, 2, 4096, 1, 1}, {510, 3, 512, 8, 3}};
    std::mt19937 rng(20240307);
    for (const auto& c : cases) {
        PackedFrame frame(c.width, c.height);
        frame.FillRandom(rng);
        const size_t plane = size_t(c.inWidth / c.divW) * (c.height / c.divH);
        GuardedBuffer fast(2 * plane, kUntouched);
        GuardedBuffer reference(2 * plane, kUntouched);
        UYUV10BitTo8bitYUV(frame.data(), fast.data(), c.width, c.height, c.inWidth, c.divW, c.divH);
        UYUV10BitTo8bitYUVReference(frame.data(), reference.data(), c.width, c.height, c.inWidth, c.divW,
                                    c.divH);
        EXPECT_EQ(Slice(fast, 0, 2 * plane), Slice(reference, 0, 2 * plane)) << c.width << 'x' << c.height;

        GuardedBuffer fastLuma(plane, kUntouched);
        GuardedBuffer referenceLuma(plane, kUntouched);
        float fastRatio = -1.0F;
        float referenceRatio = -2.0F;
        UYUV10BitTo8bitY(frame.data(), fastLuma.data(), c.width, c.height, c.inWidth, fastRatio, c.divW,
                         c.divH);
        UYUV10BitTo8bitYReference(frame.data(), referenceLuma.data(), c.width, c.height, c.inWidth,
                                  referenceRatio, c.divW, c.divH);
        EXPECT_EQ(Slice(fastLuma, 0, plane), Slice(referenceLuma, 0, plane)) << c.width << 'x' << c.height;
        EXPECT_EQ(fastRatio, referenceRatio) << c.width << 'x' << c.height;
    }
}

}  // namespace

namespace {

using KorvelSpace::UnpackTier;
using KorvelSpace::UnpackTierAvailable;

struct TierCase {
    uint16_t width, height, inWidth;
    uint8_t divW, divH;
};

// Odd widths, widths that are no multiple of the step, rows that end exactly at the stride (512,
// 205, 1024) or well before it, every step from 1 to 9 and some wide ones, frames whose output
// is large enough to be written around the caches (4096 and 4098 wide), and rows whose last whole
// vector block would read past the frame's end (and so past the guard page) if the kernels took one
// block more than their reads allow: 716 and 1485 at step 3 (the 8-pair blocks of Ssse3 and Neon),
// 1740 at step 11 and 870 at step 14 (the 16-pair blocks of Avx2), 255 at step 1 (Neon).
const TierCase kTierCases[] = {
    {2, 1, 2, 1, 1},           {17, 3, 18, 1, 1},     {205, 3, 206, 1, 1},   {205, 4, 208, 2, 2},
    {512, 3, 512, 1, 1},       {1024, 3, 1024, 2, 1}, {999, 5, 1000, 1, 2},  {1001, 4, 1008, 3, 1},
    {1920, 6, 1920, 4, 3},     {1923, 5, 1928, 4, 1}, {1000, 3, 1000, 5, 1}, {1000, 3, 1008, 6, 3},
    {777, 8, 784, 7, 2},       {2000, 4, 2000, 8, 4}, {1999, 3, 2016, 9, 1}, {4000, 2, 4004, 13, 1},
    {16000, 2, 16320, 255, 1}, {4096, 3, 4096, 1, 1}, {96, 7, 96, 16, 1},    {4096, 1700, 4096, 1, 1},
    {4098, 801, 4098, 1, 1},   {716, 3, 720, 3, 1},   {1485, 3, 1488, 3, 1}, {1740, 3, 1760, 11, 1},
    {870, 3, 896, 14, 1},      {255, 3, 256, 1, 1},
};

class UnpackTierTest : public ::testing::TestWithParam<UnpackTier> {
protected:
    void SetUp() override {
        if (!UnpackTierAvailable(GetParam())) {
            GTEST_SKIP() << "this build or processor lacks the tier";
        }
    }
};

// Every tier against the byte-by-byte reference on random frames; source and destination end at
// a guard page, so a read or write past either faults.
TEST_P(UnpackTierTest, MatchesTheReferenceByteForByte) {
    std::mt19937 rng(77);
    for (const TierCase& c : kTierCases) {
        PackedFrame frame(c.width, c.height);
        frame.FillRandom(rng);
        const size_t plane = size_t(c.inWidth / c.divW) * (c.height / c.divH);
        GuardedBuffer fast(2 * plane, kUntouched);
        GuardedBuffer reference(2 * plane, kUntouched);
        KorvelSpace::UYUV10BitTo8bitYUVOnTier(GetParam(), frame.data(), fast.data(), c.width, c.height,
                                              c.inWidth, c.divW, c.divH);
        UYUV10BitTo8bitYUVReference(frame.data(), reference.data(), c.width, c.height, c.inWidth, c.divW,
                                    c.divH);
        EXPECT_TRUE(std::memcmp(fast.data(), reference.data(), 2 * plane) == 0)
            << c.width << 'x' << c.height << ' ' << c.inWidth << ' ' << int(c.divW) << ' ' << int(c.divH);

        GuardedBuffer fastLuma(plane, kUntouched);
        GuardedBuffer referenceLuma(plane, kUntouched);
        float fastRatio = -1.0F;
        float referenceRatio = -2.0F;
        KorvelSpace::UYUV10BitTo8bitYOnTier(GetParam(), frame.data(), fastLuma.data(), c.width, c.height,
                                            c.inWidth, fastRatio, c.divW, c.divH);
        UYUV10BitTo8bitYReference(frame.data(), referenceLuma.data(), c.width, c.height, c.inWidth,
                                  referenceRatio, c.divW, c.divH);
        EXPECT_TRUE(std::memcmp(fastLuma.data(), referenceLuma.data(), plane) == 0)
            << c.width << 'x' << c.height << ' ' << int(c.divW);
        EXPECT_EQ(fastRatio, referenceRatio) << c.width << 'x' << c.height << ' ' << int(c.divW);
    }
}

// What a row of the unpack holds, straight from the format: rows of inWidth / divW bytes, row r at
// byte r x (inWidth / divW); byte j is a sample of the pair taken at column 2 x divW x (j / 2) when
// that column lies in the frame, the pair's two bytes fit the row and (on the last row) its group
// ends within the frame; every other byte is left as it was.
std::vector<uint8_t> ExpectedPlanes(const PackedFrame& frame, uint16_t height, uint16_t inWidth, uint8_t divW,
                                    uint8_t divH, bool chroma) {
    const size_t rowBytes = inWidth / divW;
    const uint32_t rows = height / divH;
    const uint32_t count = std::min(frame.width(), inWidth);
    std::vector<uint8_t> planes((chroma ? 2 : 1) * rowBytes * rows, kUntouched);
    if (rows * (count / divW) == 0) {
        return planes;
    }
    const size_t frameEnd = size_t{frame.stride()} * height;
    for (uint32_t r = 0; r < rows; ++r) {
        for (size_t p = 0; 2 * p + 1 < rowBytes && 2 * divW * p < count; ++p) {
            const size_t at = size_t{r} * divH * frame.stride() + p * 5 * divW;
            if (r + 1 == rows && at + 5 > frameEnd) {
                break;
            }
            const uint8_t* g = frame.data() + at;
            planes[r * rowBytes + 2 * p] = uint8_t((g[2] << 4) | (g[1] >> 4));
            planes[r * rowBytes + 2 * p + 1] = g[4];
            if (chroma) {
                planes[(rows + r) * rowBytes + 2 * p] = uint8_t((g[1] << 6) | (g[0] >> 2));
                planes[(rows + r) * rowBytes + 2 * p + 1] = uint8_t((g[3] << 2) | (g[2] >> 6));
            }
        }
    }
    return planes;
}

using UnpackYuvForm =
    std::function<void(const uint8_t*, uint8_t*, uint16_t, uint16_t, uint16_t, uint8_t, uint8_t)>;
using UnpackYForm =
    std::function<void(const uint8_t*, uint8_t*, uint16_t, uint16_t, uint16_t, float&, uint8_t, uint8_t)>;

// Every width from 1 to 64 (rows of odd length, rows that no multiple of the step fills) at every
// step from 1 to 8, into destinations of exactly the promised size that end at a guard page.
void ExpectRowsWithinTheirLength(const UnpackYuvForm& yuvForm, const UnpackYForm& yForm) {
    std::mt19937 rng(64);
    for (uint16_t width = 1; width <= 64; ++width) {
        for (uint8_t divW = 1; divW <= 8; ++divW) {
            for (uint8_t divH : {uint8_t{1}, uint8_t{2}}) {
                const uint16_t height = 3;
                PackedFrame frame(width, height);
                frame.FillRandom(rng);
                const size_t plane = size_t(width / divW) * (height / divH);
                GuardedBuffer yuv(2 * plane, kUntouched);
                yuvForm(frame.data(), yuv.data(), width, height, width, divW, divH);
                ASSERT_EQ(Slice(yuv, 0, 2 * plane), ExpectedPlanes(frame, height, width, divW, divH, true))
                    << "width " << width << " divW " << int(divW) << " divH " << int(divH);
                GuardedBuffer luma(plane, kUntouched);
                float ratio = -1.0F;
                yForm(frame.data(), luma.data(), width, height, width, ratio, divW, divH);
                ASSERT_EQ(Slice(luma, 0, plane), ExpectedPlanes(frame, height, width, divW, divH, false))
                    << "width " << width << " divW " << int(divW) << " divH " << int(divH);
            }
        }
    }
}

TEST(Unpack10Bit, ReferenceWritesNoRowPastItsLength) {
    // Called through lambdas, not taken by address, so that a library without the references
    // (the GN build) still loads this program and runs its other cases.
    ExpectRowsWithinTheirLength(
        [](const uint8_t* src, uint8_t* dst, uint16_t w, uint16_t h, uint16_t in, uint8_t dw, uint8_t dh) {
            UYUV10BitTo8bitYUVReference(src, dst, w, h, in, dw, dh);
        },
        [](const uint8_t* src, uint8_t* dst, uint16_t w, uint16_t h, uint16_t in, float& ratio, uint8_t dw,
           uint8_t dh) { UYUV10BitTo8bitYReference(src, dst, w, h, in, ratio, dw, dh); });
}

TEST_P(UnpackTierTest, WritesNoRowPastItsLength) {
    const UnpackTier tier = GetParam();
    ExpectRowsWithinTheirLength(
        [tier](const uint8_t* src, uint8_t* dst, uint16_t w, uint16_t h, uint16_t in, uint8_t dw,
               uint8_t dh) { KorvelSpace::UYUV10BitTo8bitYUVOnTier(tier, src, dst, w, h, in, dw, dh); },
        [tier](const uint8_t* src, uint8_t* dst, uint16_t w, uint16_t h, uint16_t in, float& ratio,
               uint8_t dw,
               uint8_t dh) { KorvelSpace::UYUV10BitTo8bitYOnTier(tier, src, dst, w, h, in, ratio, dw, dh); });
}

// The margin fill sets exactly the bytes the unpack leaves as they were (found by unpacking into
// two destinations of different fill), at the frame's own width and at the width rounded up to
// 16 x divW that the engine runs at.
TEST(Unpack10Bit, MarginFillCoversWhatTheUnpackLeaves) {
    std::mt19937 rng(127);
    for (uint16_t width = 1; width <= 64; ++width) {
        for (uint8_t divW = 1; divW <= 8; ++divW) {
            const uint16_t height = 4;
            const uint8_t divH = 2;
            const uint16_t runWidth = uint16_t((width + 16 * divW - 1) / (16 * divW) * 16 * divW);
            for (uint16_t inWidth : {width, runWidth}) {
                PackedFrame frame(width, height);
                frame.FillRandom(rng);
                const size_t plane = size_t(inWidth / divW) * (height / divH);
                GuardedBuffer zeros(2 * plane, 0x00);
                GuardedBuffer ones(2 * plane, 0xFF);
                GuardedBuffer filled(2 * plane, kUntouched);
                UYUV10BitTo8bitYUV(frame.data(), zeros.data(), width, height, inWidth, divW, divH);
                UYUV10BitTo8bitYUV(frame.data(), ones.data(), width, height, inWidth, divW, divH);
                KorvelSpace::FillUnpackMargin(filled.data(), width, height, inWidth, divW, divH, 2, 0x7F);
                UYUV10BitTo8bitYUV(frame.data(), filled.data(), width, height, inWidth, divW, divH);
                for (size_t i = 0; i < 2 * plane; ++i) {
                    const uint8_t expected = zeros[i] != ones[i] ? 0x7F : zeros[i];
                    ASSERT_EQ(filled[i], expected)
                        << width << " in " << inWidth << " / " << int(divW) << " byte " << i;
                }
                GuardedBuffer luma(plane, kUntouched);
                KorvelSpace::FillUnpackMargin(luma.data(), width, height, inWidth, divW, divH, 1, 0x7F);
                float ratio = 0.0F;
                UYUV10BitTo8bitY(frame.data(), luma.data(), width, height, inWidth, ratio, divW, divH);
                ASSERT_EQ(Slice(luma, 0, plane), Slice(filled, 0, plane)) << width << " in " << inWidth;
            }
        }
    }
}

// Saturated and all-but-saturated rows long enough that the per-lane counters must be emptied
// several times, at the steps each tier has its own loop for and a wide one.
TEST_P(UnpackTierTest, CountsOverExposureAcrossLongRows) {
    const struct {
        uint8_t fill;
        float ratio;
    } fills[] = {{0xFF, 1.0F}, {0xFB, 0.0F}};  // luma 0x3FF..., or 0x3EF... = 251
    for (const auto& f : fills) {
        for (uint8_t div : {uint8_t{1}, uint8_t{2}, uint8_t{3}}) {
            const uint16_t width = 65532;  // a multiple of every step's pair of columns
            PackedFrame frame(width, 2);
            std::memset(frame.data(), f.fill, 2U * frame.stride());
            const size_t plane = size_t(width / div) * 2;
            GuardedBuffer luma(plane);
            float ratio = -1.0F;
            KorvelSpace::UYUV10BitTo8bitYOnTier(GetParam(), frame.data(), luma.data(), width, 2, width, ratio,
                                                div, 1);
            float reference = -2.0F;
            GuardedBuffer referenceLuma(plane);
            UYUV10BitTo8bitYReference(frame.data(), referenceLuma.data(), width, 2, width, reference, div, 1);
            EXPECT_EQ(ratio, reference) << int(div);
            EXPECT_TRUE(std::memcmp(luma.data(), referenceLuma.data(), plane) == 0) << int(div);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tiers, UnpackTierTest,
                         ::testing::Values(UnpackTier::kScalar, UnpackTier::kSsse3, UnpackTier::kAvx2,
                                           UnpackTier::kNeon),
                         [](const ::testing::TestParamInfo<UnpackTier>& tier) {
                             switch (tier.param) {
                                 case UnpackTier::kScalar:
                                     return "Scalar";
                                 case UnpackTier::kSsse3:
                                     return "Ssse3";
                                 case UnpackTier::kAvx2:
                                     return "Avx2";
                                 case UnpackTier::kNeon:
                                     return "Neon";
                             }
                             return "Unknown";
                         });

}  // namespace
