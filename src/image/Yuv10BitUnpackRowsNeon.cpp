// NEON tier of the 10-bit unpack for aarch64. A block is 8 taken pairs. Table lookups gather, for
// each sample kind, the little-endian 16-bit word holding it from every group of the block; a
// narrowing shift then keeps each sample's top 8 bits, and interleaving stores put them in pair
// order. Step 1 reads its block as 48 contiguous bytes; wider steps read 8 bytes from each group.
#include "image/Yuv10BitUnpackRows.h"

#if defined(__aarch64__) && defined(__ARM_NEON)
#define KORVEL_UNPACK_NEON 1
#include <arm_neon.h>
#else
#define KORVEL_UNPACK_NEON 0
#endif

namespace KorvelSpace {

#if KORVEL_UNPACK_NEON

namespace {

constexpr uint32_t kPairsPerBlock = 8;

struct Samples {
    uint8x8_t u, y0, v, y1;
};

// Group i of the block at byte G * i of the table; sample j's word starts at byte j of its group
// (Y1 is the group's fifth byte as it stands).
template <int G>
struct Lanes {
    static uint8x16_t Words(int j) {
        alignas(16) uint8_t index[16];
        for (int i = 0; i < 8; ++i) {
            index[2 * static_cast<size_t>(i)] = static_cast<uint8_t>(G * i + j);
            index[2 * i + 1] = static_cast<uint8_t>(G * i + j + 1);
        }
        return vld1q_u8(index);
    }
    static uint8x8_t Bytes(int j) {
        alignas(8) uint8_t index[8];
        for (int i = 0; i < 8; ++i) {
            index[i] = static_cast<uint8_t>(G * i + j);
        }
        return vld1_u8(index);
    }
};

struct Indexes {
    uint8x16_t u, y0, v;
    uint8x8_t y1;
};

template <int G>
Indexes IndexesOf() {
    return Indexes{Lanes<G>::Words(0), Lanes<G>::Words(1), Lanes<G>::Words(2), Lanes<G>::Bytes(4)};
}

template <typename Table>
inline Samples Extract(const Table& t, const Indexes& ix, bool withChroma);

template <>
inline Samples Extract(const uint8x16x3_t& t, const Indexes& ix, bool withChroma) {
    Samples s;
    s.y0 = vshrn_n_u16(vreinterpretq_u16_u8(vqtbl3q_u8(t, ix.y0)), 4);
    s.y1 = vqtbl3_u8(t, ix.y1);
    if (withChroma) {
        s.u = vshrn_n_u16(vreinterpretq_u16_u8(vqtbl3q_u8(t, ix.u)), 2);
        s.v = vshrn_n_u16(vreinterpretq_u16_u8(vqtbl3q_u8(t, ix.v)), 6);
    }
    return s;
}

template <>
inline Samples Extract(const uint8x16x4_t& t, const Indexes& ix, bool withChroma) {
    Samples s;
    s.y0 = vshrn_n_u16(vreinterpretq_u16_u8(vqtbl4q_u8(t, ix.y0)), 4);
    s.y1 = vqtbl4_u8(t, ix.y1);
    if (withChroma) {
        s.u = vshrn_n_u16(vreinterpretq_u16_u8(vqtbl4q_u8(t, ix.u)), 2);
        s.v = vshrn_n_u16(vreinterpretq_u16_u8(vqtbl4q_u8(t, ix.v)), 6);
    }
    return s;
}

// Step 1: the block's 40 bytes and 8 more.
struct Near {
    using Table = uint8x16x3_t;
    static Indexes Make() { return IndexesOf<5>(); }
    static Table Load(const uint8_t* g, size_t) { return vld1q_u8_x3(g); }
    static constexpr size_t ReadSpan(size_t) { return 48; }
};

// Any wider step: 8 bytes from each group, 3 past its end, group i at byte 8 i of the table.
struct Far {
    using Table = uint8x16x4_t;
    static Indexes Make() { return IndexesOf<8>(); }
    static Table Load(const uint8_t* g, size_t step) {
        Table t;
        t.val[0] = vcombine_u8(vld1_u8(g), vld1_u8(g + step));
        t.val[1] = vcombine_u8(vld1_u8(g + 2 * step), vld1_u8(g + 3 * step));
        t.val[2] = vcombine_u8(vld1_u8(g + 4 * step), vld1_u8(g + 5 * step));
        t.val[3] = vcombine_u8(vld1_u8(g + 6 * step), vld1_u8(g + 7 * step));
        return t;
    }
    static constexpr size_t ReadSpan(size_t step) { return 7 * step + 8; }
};

template <typename Kind>
uint32_t YuvBlocks(const uint8_t* groups, size_t step, uint32_t pairs, uint8_t* luma, uint8_t* chroma) {
    const uint32_t blocks = SafeBlocks(pairs, step, kPairsPerBlock, Kind::ReadSpan(step));
    const Indexes ix = Kind::Make();
    for (uint32_t b = 0; b < blocks; ++b) {
        const Samples s = Extract(Kind::Load(groups, step), ix, true);
        vst2_u8(luma, (uint8x8x2_t{{s.y0, s.y1}}));
        vst2_u8(chroma, (uint8x8x2_t{{s.u, s.v}}));
        groups += kPairsPerBlock * step;
        luma += 2 * size_t{kPairsPerBlock};
        chroma += 2 * size_t{kPairsPerBlock};
    }
    return blocks * kPairsPerBlock;
}

template <typename Kind>
uint32_t YBlocks(const uint8_t* groups, size_t step, uint32_t pairs, uint8_t* luma, uint32_t& oeCount) {
    // Per-lane 8-bit counters, emptied before they can wrap.
    constexpr uint32_t blocksPerFlush = 255;
    const uint32_t blocks = SafeBlocks(pairs, step, kPairsPerBlock, Kind::ReadSpan(step));
    const Indexes ix = Kind::Make();
    const uint8x8_t limit = vdup_n_u8(kOverExposedAbove);
    uint8x16_t counters = vdupq_n_u8(0);
    for (uint32_t b = 0; b < blocks; ++b) {
        const Samples s = Extract(Kind::Load(groups, step), ix, false);
        vst2_u8(luma, (uint8x8x2_t{{s.y0, s.y1}}));
        // A true lane is all ones, that is -1.
        counters = vsubq_u8(counters, vcombine_u8(vcgt_u8(s.y0, limit), vcgt_u8(s.y1, limit)));
        if ((b + 1) % blocksPerFlush == 0) {
            oeCount += vaddlvq_u8(counters);
            counters = vdupq_n_u8(0);
        }
        groups += kPairsPerBlock * step;
        luma += 2 * size_t{kPairsPerBlock};
    }
    oeCount += vaddlvq_u8(counters);
    return blocks * kPairsPerBlock;
}

uint32_t RowYuv(const uint8_t* groups, uint8_t divW, uint32_t pairs, uint8_t* luma, uint8_t* chroma, bool) {
    const size_t step = size_t{5} * divW;
    switch (divW) {
        case 0:
            return 0;
        case 1:
            return YuvBlocks<Near>(groups, step, pairs, luma, chroma);
        default:
            return YuvBlocks<Far>(groups, step, pairs, luma, chroma);
    }
}

uint32_t RowY(const uint8_t* groups, uint8_t divW, uint32_t pairs, uint8_t* luma, uint32_t& oeCount, bool) {
    const size_t step = size_t{5} * divW;
    switch (divW) {
        case 0:
            return 0;
        case 1:
            return YBlocks<Near>(groups, step, pairs, luma, oeCount);
        default:
            return YBlocks<Far>(groups, step, pairs, luma, oeCount);
    }
}

void Finish() {}

}  // namespace

bool UnpackNeonBuilt() { return true; }

UnpackRowKernels UnpackRowKernelsNeon() { return UnpackRowKernels{RowYuv, RowY, Finish}; }

#else

bool UnpackNeonBuilt() { return false; }

UnpackRowKernels UnpackRowKernelsNeon() { return UnpackRowKernels{nullptr, nullptr, nullptr}; }

#endif

}  // namespace KorvelSpace
