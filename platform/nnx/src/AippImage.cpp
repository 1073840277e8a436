#include "AippImage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#define NNX_AVX2 __attribute__((target("avx2")))
#define NNX_AVX512 __attribute__((target("avx512f,avx512bw")))
#define NNX_AVX512_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#endif

namespace nnx {
namespace {

// The conversion in 8-bit fixed point with rounding, out = clamp((m0 y + m1 u' + m2 v' + 128) >> 8)
// with u' = u - uCentre, v' = v - vCentre; `>>` on a negative sum floors, as the hardware's shifter
// does. Without colour conversion the matrix passes Y, U, V through (Y three times for luma input),
// since (256 p + 128) >> 8 = p for every byte p.
struct Conversion {
    int m[9];
    int uCentre;
    int vCentre;
    bool readChroma;
};

Conversion ConversionOf(const AippSettings& s) {
    Conversion c{};
    c.readChroma = s.yuvInput;
    if (s.colourConvert) {
        std::copy(s.matrix, s.matrix + 9, c.m);
        c.uCentre = s.uCentre;
        c.vCentre = s.vCentre;
    } else if (s.yuvInput) {
        const int passYuv[9] = {256, 0, 0, 0, 256, 0, 0, 0, 256};
        std::copy(passYuv, passYuv + 9, c.m);
    } else {
        const int passLuma[9] = {256, 0, 0, 256, 0, 0, 256, 0, 0};
        std::copy(passLuma, passLuma + 9, c.m);
    }
    return c;
}

inline int Apply(const int* m, int y, int u, int v) {
    const int sum = m[0] * y + m[1] * u + m[2] * v + 128;
    return std::clamp(sum >> 8, 0, 255);
}

// Source taps of each output position: pixel centres aligned, clamped at the borders.
void BilinearTaps(int inSize, int outSize, std::vector<int>& lower, std::vector<int>& upper,
                  std::vector<float>& weight) {
    lower.resize(static_cast<size_t>(outSize));
    upper.resize(static_cast<size_t>(outSize));
    weight.resize(static_cast<size_t>(outSize));
    const float scale = static_cast<float>(inSize) / static_cast<float>(outSize);
    for (int i = 0; i < outSize; ++i) {
        const float position =
            std::clamp((static_cast<float>(i) + 0.5f) * scale - 0.5f, 0.0f, static_cast<float>(inSize - 1));
        const int first = static_cast<int>(std::floor(position));
        lower[static_cast<size_t>(i)] = first;
        upper[static_cast<size_t>(i)] = std::min(first + 1, inSize - 1);
        weight[static_cast<size_t>(i)] = position - static_cast<float>(first);
    }
}

void ColumnTapsOf(int cropWidth, int outWidth, uint32_t imageWidth, AippColumnTaps& t) {
    BilinearTaps(cropWidth, outWidth, t.x0, t.x1, t.weight);
    const size_t n = t.x0.size();
    t.c0.resize(n);
    t.c1.resize(n);
    t.lumaShift.resize(n);
    t.chromaShift.resize(n);
    t.vectorColumns = 0;
    for (size_t x = 0; x < n; ++x) {
        t.c0[x] = t.x0[x] & ~1;
        t.c1[x] = t.x1[x] & ~1;
        t.lumaShift[x] = 8U * static_cast<uint32_t>(t.x1[x] - t.x0[x]);
        t.chromaShift[x] = 8U * static_cast<uint32_t>(t.c1[x] - t.c0[x]);
        // The taps ascend, so the columns whose reads fit form a prefix.
        if (static_cast<uint32_t>(t.x0[x]) + 3U < imageWidth && t.vectorColumns == x) {
            t.vectorColumns = x + 1;
        }
    }
}

// One source row converted at its taps and interpolated across, into three planes of `width`.
void ResizeRowScalar(const Conversion& k, const uint8_t* luma, const uint8_t* chroma, const AippColumnTaps& t,
                     size_t from, size_t width, float* rgb) {
    for (size_t x = from; x < width; ++x) {
        const int y0 = luma[t.x0[x]];
        const int y1 = luma[t.x1[x]];
        int u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        if (k.readChroma) {
            u0 = chroma[t.c0[x]] - k.uCentre;
            v0 = chroma[t.c0[x] + 1] - k.vCentre;
            u1 = chroma[t.c1[x]] - k.uCentre;
            v1 = chroma[t.c1[x] + 1] - k.vCentre;
        }
        for (int c = 0; c < kAippChannels; ++c) {
            const float a = static_cast<float>(Apply(k.m + 3 * static_cast<ptrdiff_t>(c), y0, u0, v0));
            const float b = static_cast<float>(Apply(k.m + 3 * static_cast<ptrdiff_t>(c), y1, u1, v1));
            rgb[static_cast<size_t>(c) * width + x] = a + (b - a) * t.weight[x];
        }
    }
}

struct Normalisation {
    float mean[kAippChannels];
    float min[kAippChannels];
    float factor[kAippChannels];
};

void BlendRowsScalar(const float* top, const float* bottom, float wy, const Normalisation& n, size_t from,
                     size_t width, size_t outPlane, float* out) {
    for (int c = 0; c < kAippChannels; ++c) {
        const size_t at = static_cast<size_t>(c) * width;
        for (size_t x = from; x < width; ++x) {
            const float value = top[at + x] + (bottom[at + x] - top[at + x]) * wy;
            out[static_cast<size_t>(c) * outPlane + x] = (value - n.mean[c] - n.min[c]) * n.factor[c];
        }
    }
}

#if defined(__x86_64__)
// The same operations eight (AVX2) or sixteen (AVX-512) columns at a time: the integer sums with 16-bit
// multiply-adds (every term fits: bytes, centred chroma and 16-bit coefficients), the float steps in the same
// order.
NNX_AVX2 inline __m256 ConvertAvx2(__m256i yu, __m256i v1, __m256i k1, __m256i k2) {
    const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(yu, k1), _mm256_madd_epi16(v1, k2));
    const __m256i shifted = _mm256_srai_epi32(sum, 8);
    const __m256i clamped =
        _mm256_min_epi32(_mm256_max_epi32(shifted, _mm256_setzero_si256()), _mm256_set1_epi32(255));
    return _mm256_cvtepi32_ps(clamped);
}

// Pairs y and u' into the 16-bit halves of each lane, and v' with 1 (for the rounding term).
NNX_AVX2 inline __m256i PairLow(__m256i low, __m256i high) {
    return _mm256_or_si256(_mm256_and_si256(low, _mm256_set1_epi32(0xFFFF)), _mm256_slli_epi32(high, 16));
}

NNX_AVX2 size_t ResizeRowAvx2(const Conversion& k, const uint8_t* luma, const uint8_t* chroma,
                              const AippColumnTaps& t, size_t width, float* rgb) {
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256i uCentre = _mm256_set1_epi32(k.uCentre);
    const __m256i vCentre = _mm256_set1_epi32(k.vCentre);
    const __m256i one = _mm256_set1_epi32(1);
    __m256i k1[kAippChannels];
    __m256i k2[kAippChannels];
    for (int c = 0; c < kAippChannels; ++c) {
        const int* m = k.m + 3 * static_cast<ptrdiff_t>(c);
        k1[c] = _mm256_set1_epi32(
            static_cast<int>((static_cast<uint32_t>(m[1]) << 16) | (static_cast<uint32_t>(m[0]) & 0xFFFFU)));
        k2[c] = _mm256_set1_epi32(static_cast<int>((128U << 16) | (static_cast<uint32_t>(m[2]) & 0xFFFFU)));
    }
    if (t.vectorColumns < 8) {
        return 0;
    }
    // The last block ends at the last column that fits, overlapping the one before: its columns
    // get the same values again.
    const size_t blocks = (t.vectorColumns + 7) / 8;
    for (size_t b = 0; b < blocks; ++b) {
        const size_t x = std::min(8 * b, t.vectorColumns - 8);
        const __m256i lumaAt = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.x0.data() + x));
        const __m256i chromaAt = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.c0.data() + x));
        const __m256i lumaShift =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.lumaShift.data() + x));
        const __m256i chromaShift =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.chromaShift.data() + x));
        const __m256 weight = _mm256_loadu_ps(t.weight.data() + x);
        const __m256i l = _mm256_i32gather_epi32(reinterpret_cast<const int*>(luma), lumaAt, 1);
        const __m256i ch = _mm256_i32gather_epi32(reinterpret_cast<const int*>(chroma), chromaAt, 1);
        const __m256i ch1 = _mm256_srlv_epi32(ch, chromaShift);
        const __m256i y0 = _mm256_and_si256(l, byteMask);
        const __m256i y1 = _mm256_and_si256(_mm256_srlv_epi32(l, lumaShift), byteMask);
        const __m256i u0 = _mm256_sub_epi32(_mm256_and_si256(ch, byteMask), uCentre);
        const __m256i v0 = _mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(ch, 8), byteMask), vCentre);
        const __m256i u1 = _mm256_sub_epi32(_mm256_and_si256(ch1, byteMask), uCentre);
        const __m256i v1 = _mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(ch1, 8), byteMask), vCentre);
        const __m256i yu0 = PairLow(y0, u0);
        const __m256i yu1 = PairLow(y1, u1);
        const __m256i vo0 = PairLow(v0, one);
        const __m256i vo1 = PairLow(v1, one);
        for (int c = 0; c < kAippChannels; ++c) {
            const __m256 a = ConvertAvx2(yu0, vo0, k1[c], k2[c]);
            const __m256 bb = ConvertAvx2(yu1, vo1, k1[c], k2[c]);
            const __m256 h = _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(bb, a), weight));
            _mm256_storeu_ps(rgb + static_cast<size_t>(c) * width + x, h);
        }
    }
    return t.vectorColumns;
}

NNX_AVX2 size_t BlendRowsAvx2(const float* top, const float* bottom, float wy, const Normalisation& n,
                              size_t width, size_t outPlane, float* out) {
    const size_t done = width / 8 * 8;
    const __m256 w = _mm256_set1_ps(wy);
    for (int c = 0; c < kAippChannels; ++c) {
        const size_t at = static_cast<size_t>(c) * width;
        float* target = out + static_cast<size_t>(c) * outPlane;
        const __m256 mean = _mm256_set1_ps(n.mean[c]);
        const __m256 min = _mm256_set1_ps(n.min[c]);
        const __m256 factor = _mm256_set1_ps(n.factor[c]);
        for (size_t x = 0; x < done; x += 8) {
            const __m256 t = _mm256_loadu_ps(top + at + x);
            const __m256 b = _mm256_loadu_ps(bottom + at + x);
            const __m256 value = _mm256_add_ps(t, _mm256_mul_ps(_mm256_sub_ps(b, t), w));
            _mm256_storeu_ps(target + x,
                             _mm256_mul_ps(_mm256_sub_ps(_mm256_sub_ps(value, mean), min), factor));
        }
    }
    return done;
}

// GCC 12's AVX-512 intrinsics start from a self-initialised "undefined" vector, which its
// uninitialised-use warnings take for a real read.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wuninitialized"
NNX_AVX512 inline __m512 ConvertAvx512(__m512i yu, __m512i v1, __m512i k1, __m512i k2) {
    const __m512i sum = _mm512_add_epi32(_mm512_madd_epi16(yu, k1), _mm512_madd_epi16(v1, k2));
    const __m512i shifted = _mm512_srai_epi32(sum, 8);
    const __m512i clamped =
        _mm512_min_epi32(_mm512_max_epi32(shifted, _mm512_setzero_si512()), _mm512_set1_epi32(255));
    return _mm512_cvtepi32_ps(clamped);
}

NNX_AVX512 inline __m512i PairLow(__m512i low, __m512i high) {
    return _mm512_or_si512(_mm512_and_si512(low, _mm512_set1_epi32(0xFFFF)), _mm512_slli_epi32(high, 16));
}

// The taps of 16 columns as the conversion takes them: (y, u') and (v', 1) pairs of both taps.
struct TapPairs {
    __m512i yu0, yu1, vo0, vo1;
};

// Reads each column's 4 luma and 4 chroma bytes from x0 and c0 with two gathers.
NNX_AVX512 inline TapPairs GatherTaps(const uint8_t* luma, const uint8_t* chroma, __m512i lumaAt,
                                      __m512i chromaAt, __m512i lumaShift, __m512i chromaShift,
                                      __m512i uCentre, __m512i vCentre) {
    const __m512i byteMask = _mm512_set1_epi32(0xFF);
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i l = _mm512_i32gather_epi32(lumaAt, luma, 1);
    const __m512i ch = _mm512_i32gather_epi32(chromaAt, chroma, 1);
    const __m512i ch1 = _mm512_srlv_epi32(ch, chromaShift);
    const __m512i y0 = _mm512_and_si512(l, byteMask);
    const __m512i y1 = _mm512_and_si512(_mm512_srlv_epi32(l, lumaShift), byteMask);
    const __m512i u0 = _mm512_sub_epi32(_mm512_and_si512(ch, byteMask), uCentre);
    const __m512i v0 = _mm512_sub_epi32(_mm512_and_si512(_mm512_srli_epi32(ch, 8), byteMask), vCentre);
    const __m512i u1 = _mm512_sub_epi32(_mm512_and_si512(ch1, byteMask), uCentre);
    const __m512i v1 = _mm512_sub_epi32(_mm512_and_si512(_mm512_srli_epi32(ch1, 8), byteMask), vCentre);
    return TapPairs{PairLow(y0, u0), PairLow(y1, u1), PairLow(v0, one), PairLow(v1, one)};
}

// The bytes of a 128-byte window (low, high) that `at` indexes, in the bytes `keep` names; zero elsewhere.
NNX_AVX512_VBMI inline __m512i PickBytes(__mmask64 keep, __m512i low, __m512i at, __m512i high) {
    return _mm512_maskz_permutex2var_epi8(keep, low, at, high);
}

// The same pairs from byte permutes of 128-byte windows of the luma and chroma rows, for blocks whose
// taps lie within one window (downscales up to about 7.9 times): gathers cost more than the whole
// conversion.
NNX_AVX512_VBMI inline TapPairs PermuteTaps(const uint8_t* luma, const uint8_t* chroma, int32_t lumaFirst,
                                            int32_t chromaFirst, __m512i lumaAt, __m512i chromaAt,
                                            __m512i lumaShift, __m512i chromaShift, __m512i yuCentre,
                                            __m512i vCentres) {
    const __m512i lumaLow = _mm512_loadu_si512(luma + lumaFirst);
    const __m512i lumaHigh = _mm512_loadu_si512(luma + lumaFirst + 64);
    const __m512i chromaLow = _mm512_loadu_si512(chroma + chromaFirst);
    const __m512i chromaHigh = _mm512_loadu_si512(chroma + chromaFirst + 64);
    // Byte 0 of each lane indexes the luma window, byte 2 the chroma window.
    const __m512i y0At = _mm512_sub_epi32(lumaAt, _mm512_set1_epi32(lumaFirst));
    const __m512i u0At = _mm512_sub_epi32(chromaAt, _mm512_set1_epi32(chromaFirst));
    const __m512i yu0At = _mm512_or_si512(y0At, _mm512_slli_epi32(u0At, 16));
    const __m512i yu1At = _mm512_add_epi32(
        yu0At, _mm512_or_si512(_mm512_srli_epi32(lumaShift, 3), _mm512_slli_epi32(chromaShift, 13)));
    const __m512i v0At = _mm512_add_epi32(u0At, _mm512_set1_epi32(1));
    const __m512i v1At = _mm512_add_epi32(v0At, _mm512_srli_epi32(chromaShift, 3));
    constexpr __mmask64 kByte0 = 0x1111111111111111ULL;
    constexpr __mmask64 kByte2 = 0x4444444444444444ULL;
    const __m512i yu0 = _mm512_or_si512(PickBytes(kByte0, lumaLow, yu0At, lumaHigh),
                                        PickBytes(kByte2, chromaLow, yu0At, chromaHigh));
    const __m512i yu1 = _mm512_or_si512(PickBytes(kByte0, lumaLow, yu1At, lumaHigh),
                                        PickBytes(kByte2, chromaLow, yu1At, chromaHigh));
    const __m512i v0 = PickBytes(kByte0, chromaLow, v0At, chromaHigh);
    const __m512i v1 = PickBytes(kByte0, chromaLow, v1At, chromaHigh);
    // (y, u - uCentre) and (v - vCentre, 1) in 16-bit halves.
    return TapPairs{_mm512_sub_epi16(yu0, yuCentre), _mm512_sub_epi16(yu1, yuCentre),
                    _mm512_sub_epi16(v0, vCentres), _mm512_sub_epi16(v1, vCentres)};
}

// The conversion's coefficients, as the 16-bit multiply-adds take them.
struct Avx512Matrix {
    __m512i k1[kAippChannels];
    __m512i k2[kAippChannels];
};

NNX_AVX512 inline Avx512Matrix MatrixAvx512(const Conversion& k) {
    Avx512Matrix matrix;
    for (int c = 0; c < kAippChannels; ++c) {
        const int* m = k.m + 3 * static_cast<ptrdiff_t>(c);
        matrix.k1[c] = _mm512_set1_epi32(
            static_cast<int>((static_cast<uint32_t>(m[1]) << 16) | (static_cast<uint32_t>(m[0]) & 0xFFFFU)));
        matrix.k2[c] =
            _mm512_set1_epi32(static_cast<int>((128U << 16) | (static_cast<uint32_t>(m[2]) & 0xFFFFU)));
    }
    return matrix;
}

// Converts both taps of 16 columns and interpolates across, into the three planes at column x.
NNX_AVX512 inline void StoreColumnsAvx512(const TapPairs& p, const Avx512Matrix& matrix, __m512 weight,
                                          size_t width, size_t x, float* rgb) {
    for (int c = 0; c < kAippChannels; ++c) {
        const __m512 a = ConvertAvx512(p.yu0, p.vo0, matrix.k1[c], matrix.k2[c]);
        const __m512 b = ConvertAvx512(p.yu1, p.vo1, matrix.k1[c], matrix.k2[c]);
        const __m512 h = _mm512_add_ps(a, _mm512_mul_ps(_mm512_sub_ps(b, a), weight));
        _mm512_storeu_ps(rgb + static_cast<size_t>(c) * width + x, h);
    }
}

// Blocks of 16 columns; the last block ends at the last column that fits, overlapping the one
// before.
inline size_t BlockStart(size_t block, const AippColumnTaps& t) {
    return std::min(16 * block, t.vectorColumns - 16);
}

NNX_AVX512 size_t ResizeRowAvx512(const Conversion& k, const uint8_t* luma, const uint8_t* chroma,
                                  const AippColumnTaps& t, size_t width, float* rgb) {
    if (t.vectorColumns < 16) {
        return 0;
    }
    const Avx512Matrix matrix = MatrixAvx512(k);
    const __m512i uCentre = _mm512_set1_epi32(k.uCentre);
    const __m512i vCentre = _mm512_set1_epi32(k.vCentre);
    for (size_t b = 0; b < (t.vectorColumns + 15) / 16; ++b) {
        const size_t x = BlockStart(b, t);
        const TapPairs p =
            GatherTaps(luma, chroma, _mm512_loadu_si512(t.x0.data() + x), _mm512_loadu_si512(t.c0.data() + x),
                       _mm512_loadu_si512(t.lumaShift.data() + x),
                       _mm512_loadu_si512(t.chromaShift.data() + x), uCentre, vCentre);
        StoreColumnsAvx512(p, matrix, _mm512_loadu_ps(t.weight.data() + x), width, x, rgb);
    }
    return t.vectorColumns;
}

NNX_AVX512_VBMI size_t ResizeRowAvx512Vbmi(const Conversion& k, const uint8_t* luma, const uint8_t* chroma,
                                           size_t rowBytes, const AippColumnTaps& t, size_t width,
                                           float* rgb) {
    if (t.vectorColumns < 16) {
        return 0;
    }
    const Avx512Matrix matrix = MatrixAvx512(k);
    const __m512i uCentre = _mm512_set1_epi32(k.uCentre);
    const __m512i vCentre = _mm512_set1_epi32(k.vCentre);
    // (0, uCentre) and (vCentre, -1) as 16-bit pairs: subtracted, they centre the chroma and set the
    // rounding term's 1.
    const __m512i yuCentre = _mm512_set1_epi32(static_cast<int>(static_cast<uint32_t>(k.uCentre) << 16));
    const __m512i vCentres =
        _mm512_set1_epi32(static_cast<int>((0xFFFFU << 16) | (static_cast<uint32_t>(k.vCentre) & 0xFFFFU)));
    const int32_t lastWindow = static_cast<int32_t>(rowBytes) - 128;
    for (size_t b = 0; b < (t.vectorColumns + 15) / 16; ++b) {
        const size_t x = BlockStart(b, t);
        const __m512i lumaAt = _mm512_loadu_si512(t.x0.data() + x);
        const __m512i chromaAt = _mm512_loadu_si512(t.c0.data() + x);
        const __m512i lumaShift = _mm512_loadu_si512(t.lumaShift.data() + x);
        const __m512i chromaShift = _mm512_loadu_si512(t.chromaShift.data() + x);
        // Windows start at the block's first taps, pulled back so that they end in the row. The taps
        // ascend: the block's last column holds its highest bytes (its V at c1 + 1).
        const int32_t lumaFirst = std::min(t.x0[x], lastWindow);
        const int32_t chromaFirst = std::min(t.c0[x], lastWindow);
        const bool inWindow =
            lastWindow >= 0 && t.x1[x + 15] - lumaFirst < 128 && t.c1[x + 15] + 1 - chromaFirst < 128;
        const TapPairs p =
            inWindow ? PermuteTaps(luma, chroma, lumaFirst, chromaFirst, lumaAt, chromaAt, lumaShift,
                                   chromaShift, yuCentre, vCentres)
                     : GatherTaps(luma, chroma, lumaAt, chromaAt, lumaShift, chromaShift, uCentre, vCentre);
        StoreColumnsAvx512(p, matrix, _mm512_loadu_ps(t.weight.data() + x), width, x, rgb);
    }
    return t.vectorColumns;
}

NNX_AVX512 size_t BlendRowsAvx512(const float* top, const float* bottom, float wy, const Normalisation& n,
                                  size_t width, size_t outPlane, float* out) {
    const size_t done = width / 16 * 16;
    const __m512 w = _mm512_set1_ps(wy);
    for (int c = 0; c < kAippChannels; ++c) {
        const size_t at = static_cast<size_t>(c) * width;
        float* target = out + static_cast<size_t>(c) * outPlane;
        const __m512 mean = _mm512_set1_ps(n.mean[c]);
        const __m512 min = _mm512_set1_ps(n.min[c]);
        const __m512 factor = _mm512_set1_ps(n.factor[c]);
        for (size_t x = 0; x < done; x += 16) {
            const __m512 t = _mm512_loadu_ps(top + at + x);
            const __m512 b = _mm512_loadu_ps(bottom + at + x);
            const __m512 value = _mm512_add_ps(t, _mm512_mul_ps(_mm512_sub_ps(b, t), w));
            _mm512_storeu_ps(target + x,
                             _mm512_mul_ps(_mm512_sub_ps(_mm512_sub_ps(value, mean), min), factor));
        }
    }
    return done;
}
#pragma GCC diagnostic pop
#endif

}  // namespace

bool AippTierAvailable(AippTier tier) {
    switch (tier) {
        case AippTier::Scalar:
            return true;
#if defined(__x86_64__)
        case AippTier::Avx2:
            return __builtin_cpu_supports("avx2");
        case AippTier::Avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
        case AippTier::Avx512Vbmi:
            return AippTierAvailable(AippTier::Avx512) && __builtin_cpu_supports("avx512vbmi");
#endif
        default:
            return false;
    }
}

AippTier BestAippTier() {
    for (AippTier tier : {AippTier::Avx512Vbmi, AippTier::Avx512, AippTier::Avx2}) {
        if (AippTierAvailable(tier)) {
            return tier;
        }
    }
    return AippTier::Scalar;
}

void PlanAipp(const AippSettings& settings, const NNTensorBuffer& image, size_t bands, AippScratch& scratch) {
    // A stream runs one size run after run: its taps are placed once.
    const int64_t sizes[5] = {settings.cropWidth, settings.outputWidth, image.width, settings.cropHeight,
                              settings.outputHeight};
    if (!std::equal(sizes, sizes + 5, scratch.plannedFor)) {
        ColumnTapsOf(settings.cropWidth, settings.outputWidth, image.width, scratch.columns);
        BilinearTaps(settings.cropHeight, settings.outputHeight, scratch.y0, scratch.y1, scratch.wy);
        std::copy(sizes, sizes + 5, scratch.plannedFor);
    }
    scratch.bands.resize(std::max<size_t>(bands, 1));
    for (AippRowSlots& slots : scratch.bands) {
        for (std::vector<float>& row : slots.rows) {
            row.resize(kAippChannels * static_cast<size_t>(settings.outputWidth));
        }
    }
}

AippRowRange AippBandRows(const AippSettings& settings, size_t bands, size_t band) {
    const size_t rows = static_cast<size_t>(settings.outputHeight);
    bands = std::max<size_t>(bands, 1);
    return AippRowRange{rows * band / bands, rows * (band + 1) / bands};
}

void RunAippRows(AippTier tier, const AippSettings& settings, const NNTensorBuffer& image,
                 const AippScratch& plan, AippRowSlots& slots, AippRowRange rows, float* out) {
    // Rows are interpolated across first (only at the output columns' taps), then blended in pairs;
    // every value comes from the same operations in the same order as a direct bilinear resize of
    // the converted image.
    const size_t width = static_cast<size_t>(settings.outputWidth);
    const size_t outPlane = width * static_cast<size_t>(settings.outputHeight);
    const Conversion conversion = ConversionOf(settings);
    Normalisation n{};
    for (int c = 0; c < kAippChannels; ++c) {
        n.mean[c] = settings.mean[c];
        n.min[c] = settings.min[c];
        n.factor[c] = settings.varReci[c];
    }
    const uint8_t* luma = image.storage.get();
    const uint8_t* chroma = luma + static_cast<size_t>(image.width) * image.height;
    slots.rowOf[0] = slots.rowOf[1] = -1;
    // The row's slot, converted if not yet there, without evicting the row `keep`.
    auto sourceRow = [&](int row, int keep) -> const float* {
        for (int s = 0; s < 2; ++s) {
            if (slots.rowOf[s] == row) {
                return slots.rows[s].data();
            }
        }
        const int s = slots.rowOf[0] == keep ? 1 : 0;
        float* rgb = slots.rows[s].data();
        const size_t at = static_cast<size_t>(row) * image.width;
        const uint8_t* lumaRow = luma + at;
        // A luma image has no chroma plane; its matrix ignores chroma, so the vector path may read
        // the luma row in its place.
        const uint8_t* chromaRow = conversion.readChroma ? chroma + at : lumaRow;
        size_t done = 0;
#if defined(__x86_64__)
        if (tier == AippTier::Avx512Vbmi) {
            done = ResizeRowAvx512Vbmi(conversion, lumaRow, chromaRow, image.width, plan.columns, width, rgb);
        } else if (tier == AippTier::Avx512) {
            done = ResizeRowAvx512(conversion, lumaRow, chromaRow, plan.columns, width, rgb);
        } else if (tier == AippTier::Avx2) {
            done = ResizeRowAvx2(conversion, lumaRow, chromaRow, plan.columns, width, rgb);
        }
#endif
        ResizeRowScalar(conversion, lumaRow, chromaRow, plan.columns, done, width, rgb);
        slots.rowOf[s] = row;
        return rgb;
    };
    for (size_t y = rows.begin; y < rows.end; ++y) {
        const float* top = sourceRow(plan.y0[y], plan.y1[y]);
        const float* bottom = sourceRow(plan.y1[y], plan.y0[y]);
        float* target = out + y * width;
        size_t done = 0;
#if defined(__x86_64__)
        if (tier == AippTier::Avx512 || tier == AippTier::Avx512Vbmi) {
            done = BlendRowsAvx512(top, bottom, plan.wy[y], n, width, outPlane, target);
        } else if (tier == AippTier::Avx2) {
            done = BlendRowsAvx2(top, bottom, plan.wy[y], n, width, outPlane, target);
        }
#endif
        BlendRowsScalar(top, bottom, plan.wy[y], n, done, width, outPlane, target);
    }
}

void RunAippOnTier(AippTier tier, const AippSettings& settings, const NNTensorBuffer& image,
                   AippScratch& scratch, float* out, size_t bands) {
    PlanAipp(settings, image, bands, scratch);
    for (size_t band = 0; band < scratch.bands.size(); ++band) {
        RunAippRows(tier, settings, image, scratch, scratch.bands[band],
                    AippBandRows(settings, scratch.bands.size(), band), out);
    }
}

}  // namespace nnx
