// Row kernels of the 10-bit unpack: one taken source row into its output row. The scalar kernels
// handle any sampling step; each vector tier does whole blocks of taken pairs for every step and
// reports how many pairs it did, leaving the rest of the row (a short tail) to the scalar ones.
// A vector kernel reads no byte past the end of the last group it is given.
#ifndef KORVEL_IMAGE_YUV10BIT_UNPACK_ROWS_H
#define KORVEL_IMAGE_YUV10BIT_UNPACK_ROWS_H

#include <cstddef>
#include <cstdint>

namespace KorvelSpace {

constexpr uint8_t kOverExposedAbove = 252;  // 8-bit luma above this counts as over-exposed

// luma and chroma receive 2 bytes per pair (Y0 Y1 and U V); groups are pairStep bytes apart.
void UnpackRowYuvScalar(const uint8_t* groups, size_t pairStep, uint32_t pairs, uint8_t* luma,
                        uint8_t* chroma);
// Returns the number of over-exposed samples written.
uint32_t UnpackRowYScalar(const uint8_t* groups, size_t pairStep, uint32_t pairs, uint8_t* luma);

// The kernel sets of the machines the library runs on. Scalar exists everywhere; Ssse3 and Avx2
// on x86-64 processors that have the instructions, Neon on every aarch64 processor.
enum class UnpackTier { Scalar, Ssse3, Avx2, Neon };

// One tier's vector kernels. stream: the frame is larger than the caches, so the output may be
// written around them (the caller fences once the frame is done).
struct UnpackRowKernels {
    uint32_t (*yuv)(const uint8_t* groups, uint8_t divW, uint32_t pairs, uint8_t* luma, uint8_t* chroma,
                    bool stream);
    uint32_t (*y)(const uint8_t* groups, uint8_t divW, uint32_t pairs, uint8_t* luma, uint32_t& oeCount,
                  bool stream);
    void (*finish)();  // orders streamed stores before the frame is handed on
};

// True when this build has the tier and this processor runs it.
bool UnpackTierAvailable(UnpackTier tier);
// The fastest available tier.
UnpackTier BestUnpackTier();
// The kernels of an available tier; Scalar gives kernels that do no pair.
UnpackRowKernels UnpackRowKernelsOf(UnpackTier tier);

// Per-tier kernel sets; each exists in every build and does no pair where the tier is absent.
UnpackRowKernels UnpackRowKernelsSsse3();
UnpackRowKernels UnpackRowKernelsAvx2();
UnpackRowKernels UnpackRowKernelsNeon();
bool UnpackSsse3Built();
bool UnpackAvx2Built();
bool UnpackNeonBuilt();

// Whole blocks of blockPairs pairs, groups pairStep bytes apart, whose reads of readSpan bytes from
// each block's first group stay within the row's taken groups.
inline uint32_t SafeBlocks(uint32_t pairs, size_t pairStep, uint32_t blockPairs, size_t readSpan) {
    if (pairs == 0) {
        return 0;
    }
    const size_t end = (pairs - 1U) * pairStep + 5U;
    if (end < readSpan) {
        return 0;
    }
    const size_t lastStart = (end - readSpan) / (blockPairs * pairStep);
    const uint32_t whole = pairs / blockPairs;
    return static_cast<uint32_t>(lastStart + 1U < whole ? lastStart + 1U : whole);
}

}  // namespace KorvelSpace

#endif
