// AVX2 tier of the 10-bit unpack. A block is 16 taken pairs: eight 16-byte windows of two groups
// each, two windows to a 256-bit vector. The samples of a window are spread to 16-bit lanes and
// scaled so that their top 8 bits land in the lanes' high bytes, then packed, split into luma and
// chroma bytes and put back in pair order. Only the functions marked for AVX2 use it, so the
// library runs on any x86-64 processor and picks this tier at run time.
#include "image/Yuv10BitUnpackRows.h"

#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
#define KORVEL_UNPACK_AVX2 1
#include <immintrin.h>
#else
#define KORVEL_UNPACK_AVX2 0
#endif

namespace KorvelSpace {

#if KORVEL_UNPACK_AVX2

namespace {

#define KORVEL_AVX2 __attribute__((target("avx2")))

constexpr uint32_t kPairsPerBlock = 16;

// Lane mask spreading the groups at bytes A and B of a window to U Y0 V Y1 words: sample j is the
// little-endian word at byte j of its group, its top 8 bits at bits 2j+2..2j+9.
#define KORVEL_WORDS(A, B)                                                                              \
    (A), (A) + 1, (A) + 1, (A) + 2, (A) + 2, (A) + 3, (A) + 3, (A) + 4, (B), (B) + 1, (B) + 1, (B) + 2, \
        (B) + 2, (B) + 3, (B) + 3, (B) + 4

template <int A, int B, int C, int D>
KORVEL_AVX2 inline __m256i WordMask() {
    return _mm256_setr_epi8(KORVEL_WORDS(A, B), KORVEL_WORDS(C, D));
}

// Window k of a block holds groups 2k and 2k + 1. Steps 1 and 2 (Near) read 16 contiguous bytes per
// window, the last one pulled back to end on the block's last group; wider steps (Far) read 8 bytes
// from each group, 3 past its end.
template <int D>
struct Near {
    static constexpr int kStep = 5 * D;
    static constexpr int kLastLoad = 15 * kStep + 5 - 16;

    static KORVEL_AVX2 inline __m128i Window(const uint8_t* g, int k, size_t) {
        const int at = (k == 7) ? kLastLoad : 2 * k * kStep;
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + at));
    }
    static KORVEL_AVX2 inline __m256i Mask() { return WordMask<0, kStep, 0, kStep>(); }
    static KORVEL_AVX2 inline __m256i LastMask() {
        return WordMask<0, kStep, 14 * kStep - kLastLoad, 15 * kStep - kLastLoad>();
    }
    static constexpr size_t ReadSpan(size_t) { return 15 * kStep + 5; }
};

struct Far {
    static KORVEL_AVX2 inline __m128i Window(const uint8_t* g, int k, size_t step) {
        const uint8_t* first = g + 2U * static_cast<size_t>(k) * step;
        const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first));
        const __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first + step));
        return _mm_unpacklo_epi64(low, high);
    }
    static KORVEL_AVX2 inline __m256i Mask() { return WordMask<0, 8, 0, 8>(); }
    static KORVEL_AVX2 inline __m256i LastMask() { return Mask(); }
    static constexpr size_t ReadSpan(size_t step) { return 15 * step + 8; }
};

// Samples of windows k and k + 1 as bytes: U Y0 V Y1 of each group in turn, one 16-bit lane each.
template <typename Kind>
KORVEL_AVX2 inline __m256i Samples(const uint8_t* g, int k, size_t step, __m256i mask) {
    const __m256i bytes = _mm256_set_m128i(Kind::Window(g, k + 1, step), Kind::Window(g, k, step));
    const __m256i scale = _mm256_setr_epi16(64, 16, 4, 1, 64, 16, 4, 1, 64, 16, 4, 1, 64, 16, 4, 1);
    return _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_shuffle_epi8(bytes, mask), scale), 8);
}

struct Block {
    __m256i luma;    // Y0 Y1 of pairs 0..15
    __m256i chroma;  // U V of pairs 0..15
};

template <typename Kind>
KORVEL_AVX2 inline Block LoadBlock(const uint8_t* g, size_t step, bool withChroma) {
    const __m256i mask = Kind::Mask();
    const __m256i a = Samples<Kind>(g, 0, step, mask);  // windows 0 | 1
    const __m256i b = Samples<Kind>(g, 2, step, mask);  // windows 2 | 3
    const __m256i c = Samples<Kind>(g, 4, step, mask);  // windows 4 | 5
    const __m256i d = _mm256_srli_epi16(
        _mm256_mullo_epi16(
            _mm256_shuffle_epi8(_mm256_set_m128i(Kind::Window(g, 7, step), Kind::Window(g, 6, step)),
                                _mm256_permute2x128_si256(mask, Kind::LastMask(), 0x30)),
            _mm256_setr_epi16(64, 16, 4, 1, 64, 16, 4, 1, 64, 16, 4, 1, 64, 16, 4, 1)),
        8);
    // Lane 0: groups 0 1 4 5 | 8 9 12 13; lane 1: groups 2 3 6 7 | 10 11 14 15.
    const __m256i split = _mm256_setr_epi8(1, 3, 5, 7, 9, 11, 13, 15, 0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7,
                                           9, 11, 13, 15, 0, 2, 4, 6, 8, 10, 12, 14);
    const __m256i p = _mm256_shuffle_epi8(_mm256_packus_epi16(a, b), split);
    const __m256i q = _mm256_shuffle_epi8(_mm256_packus_epi16(c, d), split);
    // 32-bit elements hold two pairs each, lane by lane: 0-1 4-5 8-9 12-13 2-3 6-7 10-11 14-15.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    Block out;
    out.luma = _mm256_permutevar8x32_epi32(_mm256_unpacklo_epi64(p, q), order);
    out.chroma =
        withChroma ? _mm256_permutevar8x32_epi32(_mm256_unpackhi_epi64(p, q), order) : _mm256_setzero_si256();
    return out;
}

// Streamed stores need 16-byte alignment (the caller aligns the rows it streams); a row that is not
// 32-byte aligned streams each block as two halves, so that no scalar pairs have to align it: a
// line written partly through the caches and partly around them costs a read from memory.
KORVEL_AVX2 inline void Store(uint8_t* to, __m256i v, bool aroundCaches) {
    if (!aroundCaches) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), v);
    } else if ((reinterpret_cast<uintptr_t>(to) & 31U) == 0) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to), v);
    } else {
        _mm_stream_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(v));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + 16), _mm256_extracti128_si256(v, 1));
    }
}

bool Aligned(const uint8_t* p) { return (reinterpret_cast<uintptr_t>(p) & 15U) == 0; }

template <typename Kind>
KORVEL_AVX2 uint32_t YuvBlocks(const uint8_t* groups, size_t step, uint32_t pairs, uint8_t* luma,
                               uint8_t* chroma, bool stream) {
    const uint32_t blocks = SafeBlocks(pairs, step, kPairsPerBlock, Kind::ReadSpan(step));
    const bool aroundCaches = stream && Aligned(luma) && Aligned(chroma);
    for (uint32_t b = 0; b < blocks; ++b) {
        const Block block = LoadBlock<Kind>(groups, step, true);
        Store(luma, block.luma, aroundCaches);
        Store(chroma, block.chroma, aroundCaches);
        groups += kPairsPerBlock * step;
        luma += 32;
        chroma += 32;
    }
    return blocks * kPairsPerBlock;
}

KORVEL_AVX2 inline uint32_t SumCounters(__m256i counters) {
    const __m256i sums = _mm256_sad_epu8(counters, _mm256_setzero_si256());
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return static_cast<uint32_t>(_mm_cvtsi128_si64(half) + _mm_extract_epi64(half, 1));
}

template <typename Kind>
KORVEL_AVX2 uint32_t YBlocks(const uint8_t* groups, size_t step, uint32_t pairs, uint8_t* luma,
                             uint32_t& oeCount, bool stream) {
    // Per-lane 8-bit counters, emptied before they can wrap.
    constexpr uint32_t blocksPerFlush = 255;
    const __m256i above = _mm256_set1_epi8(static_cast<char>(kOverExposedAbove + 1));
    const uint32_t blocks = SafeBlocks(pairs, step, kPairsPerBlock, Kind::ReadSpan(step));
    const bool aroundCaches = stream && Aligned(luma);
    __m256i counters = _mm256_setzero_si256();
    for (uint32_t b = 0; b < blocks; ++b) {
        const __m256i y = LoadBlock<Kind>(groups, step, false).luma;
        Store(luma, y, aroundCaches);
        // y >= 253 exactly where max(y, 253) == y; a true lane is all ones, that is -1.
        counters = _mm256_sub_epi8(counters, _mm256_cmpeq_epi8(_mm256_max_epu8(y, above), y));
        if ((b + 1) % blocksPerFlush == 0) {
            oeCount += SumCounters(counters);
            counters = _mm256_setzero_si256();
        }
        groups += kPairsPerBlock * step;
        luma += 32;
    }
    oeCount += SumCounters(counters);
    return blocks * kPairsPerBlock;
}

KORVEL_AVX2 uint32_t RowYuv(const uint8_t* groups, uint8_t divW, uint32_t pairs, uint8_t* luma,
                            uint8_t* chroma, bool stream) {
    const size_t step = size_t{5} * divW;
    switch (divW) {
        case 0:
            return 0;
        case 1:
            return YuvBlocks<Near<1>>(groups, step, pairs, luma, chroma, stream);
        case 2:
            return YuvBlocks<Near<2>>(groups, step, pairs, luma, chroma, stream);
        default:
            return YuvBlocks<Far>(groups, step, pairs, luma, chroma, stream);
    }
}

KORVEL_AVX2 uint32_t RowY(const uint8_t* groups, uint8_t divW, uint32_t pairs, uint8_t* luma,
                          uint32_t& oeCount, bool stream) {
    const size_t step = size_t{5} * divW;
    switch (divW) {
        case 0:
            return 0;
        case 1:
            return YBlocks<Near<1>>(groups, step, pairs, luma, oeCount, stream);
        case 2:
            return YBlocks<Near<2>>(groups, step, pairs, luma, oeCount, stream);
        default:
            return YBlocks<Far>(groups, step, pairs, luma, oeCount, stream);
    }
}

// Streamed stores are weakly ordered: fence them before the frame goes to its reader.
void Finish() { _mm_sfence(); }

}  // namespace

bool UnpackAvx2Built() { return true; }

UnpackRowKernels UnpackRowKernelsAvx2() { return UnpackRowKernels{RowYuv, RowY, Finish}; }

#else

bool UnpackAvx2Built() { return false; }

UnpackRowKernels UnpackRowKernelsAvx2() { return UnpackRowKernels{nullptr, nullptr, nullptr}; }

#endif

}  // namespace KorvelSpace
