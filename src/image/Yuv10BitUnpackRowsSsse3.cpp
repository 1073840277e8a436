// SSSE3 tier of the 10-bit unpack, written with the compiler's generic vector types. Each block
// takes 8 pairs: for steps 1 and 2 from four 16-byte loads placed so that none reaches past the
// block's last group, for wider steps from one 8-byte load per group.
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "image/Yuv10BitUnpackRows.h"

#if (defined(__clang__) || (defined(__GNUC__) && __GNUC__ >= 12)) && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && defined(__x86_64__)
#define KORVEL_UNPACK_VECTOR 1
#else
#define KORVEL_UNPACK_VECTOR 0
#endif

namespace KorvelSpace {

#if KORVEL_UNPACK_VECTOR

namespace {

#define KORVEL_VECTOR_TARGET __attribute__((target("ssse3")))

typedef uint8_t U8x16 __attribute__((vector_size(16)));
typedef uint8_t U8x8 __attribute__((vector_size(8)));
typedef uint16_t U16x8 __attribute__((vector_size(16)));

constexpr uint32_t kPairsPerBlock = 8;

// The 8 samples of the groups at offsets A and B of a 16-byte load, each in the high byte of a
// 16-bit lane: U Y0 V Y1 of group A in lanes 0-3, of group B in lanes 4-7. Sample j lies in the
// little-endian word at byte j of its group with its top 8 bits at bits 2j+2..2j+9; scaling by
// 2^(6-2j) lifts them into bits 8..15.
template <int A, int B>
KORVEL_VECTOR_TARGET inline U8x16 SamplesOfTwoGroups(const uint8_t* at) {
    static_assert(A >= 0 && B + 4 < 16, "both groups lie inside the load");
    U8x16 bytes;
    std::memcpy(&bytes, at, sizeof(bytes));
    const U8x16 words = __builtin_shufflevector(bytes, bytes, A, A + 1, A + 1, A + 2, A + 2, A + 3, A + 3,
                                                A + 4, B, B + 1, B + 1, B + 2, B + 2, B + 3, B + 3, B + 4);
    const U16x8 scale = {64, 16, 4, 1, 64, 16, 4, 1};
    return (U8x16)((U16x8)words * scale);
}

struct BlockSamples {
    U8x16 s0, s1, s2, s3;  // pairs 0-1, 2-3, 4-5, 6-7
};

// Groups step >= 8 bytes apart, gathered two to a vector.
KORVEL_VECTOR_TARGET inline U8x16 SamplesOfTwoFarGroups(const uint8_t* at, size_t step) {
    U8x16 bytes;
    std::memcpy(&bytes, at, 8);
    std::memcpy(reinterpret_cast<uint8_t*>(&bytes) + 8, at + step, 8);
    const U8x16 words =
        __builtin_shufflevector(bytes, bytes, 0, 1, 1, 2, 2, 3, 3, 4, 8, 9, 9, 10, 10, 11, 11, 12);
    const U16x8 scale = {64, 16, 4, 1, 64, 16, 4, 1};
    return (U8x16)((U16x8)words * scale);
}

// D is the sampling step for steps 1 and 2, whose pairs are 5 * D bytes apart and whose last load
// is pulled back so that it ends on the block's last group. D = 0 stands for any wider step, given
// at run time: one 8-byte load per group, reaching 3 bytes past it.
template <int D>
struct Block {
    static constexpr int kStep = 5 * D;
    static constexpr int kLastLoad = 7 * kStep + 5 - 16;

    static KORVEL_VECTOR_TARGET inline BlockSamples Load(const uint8_t* g, size_t) {
        return BlockSamples{SamplesOfTwoGroups<0, kStep>(g),
                            SamplesOfTwoGroups<0, kStep>(g + 2 * size_t{kStep}),
                            SamplesOfTwoGroups<0, kStep>(g + 4 * size_t{kStep}),
                            SamplesOfTwoGroups<6 * kStep - kLastLoad, 7 * kStep - kLastLoad>(g + kLastLoad)};
    }
    static constexpr size_t ReadSpan(size_t) { return 7 * kStep + 5; }
};

template <>
struct Block<0> {
    static KORVEL_VECTOR_TARGET inline BlockSamples Load(const uint8_t* g, size_t step) {
        return BlockSamples{SamplesOfTwoFarGroups(g, step), SamplesOfTwoFarGroups(g + 2 * step, step),
                            SamplesOfTwoFarGroups(g + 4 * step, step),
                            SamplesOfTwoFarGroups(g + 6 * step, step)};
    }
    static constexpr size_t ReadSpan(size_t step) { return 7 * step + 8; }
};

// High bytes 3, 7 (Y0, Y1 of the first group) and 11, 15 (of the second), over two vectors.
#define KORVEL_LUMA_LANES 3, 7, 11, 15, 19, 23, 27, 31
#define KORVEL_CHROMA_LANES 1, 5, 9, 13, 17, 21, 25, 29
#define KORVEL_JOIN_HALVES 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15

KORVEL_VECTOR_TARGET inline U8x16 LumaOf(const BlockSamples& b) {
    const U8x8 low = __builtin_shufflevector(b.s0, b.s1, KORVEL_LUMA_LANES);
    const U8x8 high = __builtin_shufflevector(b.s2, b.s3, KORVEL_LUMA_LANES);
    return __builtin_shufflevector(low, high, KORVEL_JOIN_HALVES);
}

KORVEL_VECTOR_TARGET inline U8x16 ChromaOf(const BlockSamples& b) {
    const U8x8 low = __builtin_shufflevector(b.s0, b.s1, KORVEL_CHROMA_LANES);
    const U8x8 high = __builtin_shufflevector(b.s2, b.s3, KORVEL_CHROMA_LANES);
    return __builtin_shufflevector(low, high, KORVEL_JOIN_HALVES);
}

// Streamed stores need 16-byte alignment; the caller aligns the rows it streams.
KORVEL_VECTOR_TARGET inline void Store(uint8_t* to, U8x16 v, bool aroundCaches) {
    if (aroundCaches) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(to), (__m128i)v);
    } else {
        std::memcpy(to, &v, sizeof(v));
    }
}

inline bool Aligned(const uint8_t* p) { return (reinterpret_cast<uintptr_t>(p) & 15U) == 0; }

template <int D>
KORVEL_VECTOR_TARGET uint32_t YuvBlocks(const uint8_t* groups, size_t step, uint32_t pairs, uint8_t* luma,
                                        uint8_t* chroma, bool stream) {
    const bool aroundCaches = stream && Aligned(luma) && Aligned(chroma);
    const uint32_t blocks = SafeBlocks(pairs, step, kPairsPerBlock, Block<D>::ReadSpan(step));
    for (uint32_t b = 0; b < blocks; ++b) {
        const BlockSamples samples = Block<D>::Load(groups, step);
        const U8x16 y = LumaOf(samples);
        const U8x16 uv = ChromaOf(samples);
        Store(luma, y, aroundCaches);
        Store(chroma, uv, aroundCaches);
        groups += kPairsPerBlock * step;
        luma += sizeof(y);
        chroma += sizeof(uv);
    }
    return blocks * kPairsPerBlock;
}

KORVEL_VECTOR_TARGET inline uint32_t SumLanes(U8x16 v) {
    uint32_t sum = 0;
    for (int i = 0; i < 16; ++i) {
        sum += v[i];
    }
    return sum;
}

template <int D>
KORVEL_VECTOR_TARGET uint32_t YBlocks(const uint8_t* groups, size_t step, uint32_t pairs, uint8_t* luma,
                                      uint32_t& oeCount, bool stream) {
    const bool aroundCaches = stream && Aligned(luma);
    // Per-lane 8-bit counters, emptied before they can wrap.
    constexpr uint32_t blocksPerFlush = 255;
    const U8x16 limit = U8x16{} + kOverExposedAbove;
    const uint32_t blocks = SafeBlocks(pairs, step, kPairsPerBlock, Block<D>::ReadSpan(step));
    U8x16 counters = {};
    for (uint32_t b = 0; b < blocks; ++b) {
        const U8x16 y = LumaOf(Block<D>::Load(groups, step));
        Store(luma, y, aroundCaches);
        counters -= (U8x16)(y > limit);  // a true lane is all ones, that is -1
        if ((b + 1) % blocksPerFlush == 0) {
            oeCount += SumLanes(counters);
            counters = U8x16{};
        }
        groups += kPairsPerBlock * step;
        luma += sizeof(y);
    }
    oeCount += SumLanes(counters);
    return blocks * kPairsPerBlock;
}

uint32_t RowYuv(const uint8_t* groups, uint8_t divW, uint32_t pairs, uint8_t* luma, uint8_t* chroma,
                bool stream) {
    const size_t step = size_t{5} * divW;
    switch (divW) {
        case 0:
            return 0;
        case 1:
            return YuvBlocks<1>(groups, step, pairs, luma, chroma, stream);
        case 2:
            return YuvBlocks<2>(groups, step, pairs, luma, chroma, stream);
        default:
            return YuvBlocks<0>(groups, step, pairs, luma, chroma, stream);
    }
}

uint32_t RowY(const uint8_t* groups, uint8_t divW, uint32_t pairs, uint8_t* luma, uint32_t& oeCount,
              bool stream) {
    const size_t step = size_t{5} * divW;
    switch (divW) {
        case 0:
            return 0;
        case 1:
            return YBlocks<1>(groups, step, pairs, luma, oeCount, stream);
        case 2:
            return YBlocks<2>(groups, step, pairs, luma, oeCount, stream);
        default:
            return YBlocks<0>(groups, step, pairs, luma, oeCount, stream);
    }
}

// Streamed stores are weakly ordered: fence them before the frame goes to its reader.
void Finish() { _mm_sfence(); }

}  // namespace

bool UnpackSsse3Built() { return true; }

UnpackRowKernels UnpackRowKernelsSsse3() { return UnpackRowKernels{RowYuv, RowY, Finish}; }

#else

bool UnpackSsse3Built() { return false; }

UnpackRowKernels UnpackRowKernelsSsse3() { return UnpackRowKernels{nullptr, nullptr, nullptr}; }

#endif

}  // namespace KorvelSpace
