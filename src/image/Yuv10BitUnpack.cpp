#include "image/Yuv10BitUnpack.h"

#include "base/KorvelLog.h"
#include "image/Yuv10BitUnpackRows.h"
#include "image/Yuv10BitUnpackWalk.h"

namespace KorvelSpace {
namespace {

// Output larger than a core's second-level cache goes around the caches: kept there it would only
// push out the source rows still to come, and its write-backs compete with their reads.
constexpr size_t kStreamOutputAboveBytes = size_t{1} << 20;
// 16 bytes: the kernels stream from any 16-byte aligned start, which every allocator gives, so the
// rows of such a buffer need no scalar pairs before the kernel.
constexpr uintptr_t kStreamAlign = 16;

// Scalar pairs before the kernel so that streamed stores start aligned; none when the two planes
// can never be aligned together.
uint32_t HeadPairs(const uint8_t* luma, const uint8_t* chroma, uint32_t pairs) {
    const uintptr_t l = reinterpret_cast<uintptr_t>(luma);
    const uintptr_t c = reinterpret_cast<uintptr_t>(chroma);
    // A pair writes two bytes per plane, so an odd address never reaches a 32-byte boundary, and
    // planes whose addresses differ modulo 32 never reach one together.
    if ((l & 1U) != 0 || ((l - c) & (kStreamAlign - 1U)) != 0) {
        return 0;
    }
    // Bytes to the next boundary, halved into pairs: an address 20 past a boundary needs 12 bytes,
    // so 6 pairs. The outer mask turns the 32 of an already aligned address into 0.
    const uint32_t head =
        static_cast<uint32_t>(((kStreamAlign - (l & (kStreamAlign - 1U))) & (kStreamAlign - 1U)) / 2U);
    // A row shorter than the head is done entirely by the scalar code.
    return head < pairs ? head : pairs;
}

// Returns the number of over-exposed samples.
uint32_t UnpackLuma(UnpackTier tier, const uint8_t* src, uint8_t* dst, uint16_t width, uint16_t height,
                    uint16_t inWidth_16, float& oeRatio, uint8_t div_w, uint8_t div_h) {
    const Yuv10BitUnpackWalk walk(width, height, inWidth_16, div_w, div_h);
    if (!walk.usable) {
        // Nothing sampled: a ratio over no samples would be 0 / 0.
        oeRatio = 0.0F;
        return 0;
    }
    const UnpackRowKernels kernels = UnpackRowKernelsOf(tier);
    const bool stream = walk.lumaPlaneSize > kStreamOutputAboveBytes;
    uint32_t oeNum = 0;
    for (uint32_t r = 0; r < walk.rows; ++r) {
        const uint8_t* groups = src + r * walk.srcRowStep;
        uint8_t* luma = dst + walk.DstRowStart(r);
        const uint32_t pairs = walk.PairsInRow(r);
        const uint32_t head = stream ? HeadPairs(luma, luma, pairs) : 0U;
        oeNum += UnpackRowYScalar(groups, walk.srcPairStep, head, luma);
        const uint32_t done = head + kernels.y(groups + head * walk.srcPairStep, div_w, pairs - head,
                                               luma + 2 * size_t{head}, oeNum, stream);
        oeNum += UnpackRowYScalar(groups + done * walk.srcPairStep, walk.srcPairStep, pairs - done,
                                  luma + 2 * size_t{done});
    }
    kernels.finish();
    oeRatio = static_cast<float>(oeNum) / static_cast<float>(walk.oeSamples);
    return oeNum;
}

}  // namespace

// Works because 128 is a power of two: 129 + 127 = 256 stays 256, 128 stays 128 and 0 stays 0.
// Sizes above 2^32 - 128 wrap to 0.
uint32_t ALLOC_ALIGN_128(uint32_t size) { return (size + 127U) & ~127U; }

void UYUV10BitTo8bitYUVOnTier(UnpackTier tier, const uint8_t* src, uint8_t* dst, uint16_t width,
                              uint16_t height, uint16_t inWidth_16, uint8_t div_w, uint8_t div_h) {
    const Yuv10BitUnpackWalk walk(width, height, inWidth_16, div_w, div_h);
    if (!walk.usable) {
        return;
    }
    const UnpackRowKernels kernels = UnpackRowKernelsOf(tier);
    const bool stream = 2U * walk.lumaPlaneSize > kStreamOutputAboveBytes;
    for (uint32_t r = 0; r < walk.rows; ++r) {
        const uint8_t* groups = src + r * walk.srcRowStep;
        uint8_t* luma = dst + walk.DstRowStart(r);
        uint8_t* chroma = luma + walk.lumaPlaneSize;
        const uint32_t pairs = walk.PairsInRow(r);
        const uint32_t head = stream ? HeadPairs(luma, chroma, pairs) : 0U;
        UnpackRowYuvScalar(groups, walk.srcPairStep, head, luma, chroma);
        const uint32_t done = head + kernels.yuv(groups + head * walk.srcPairStep, div_w, pairs - head,
                                                 luma + 2 * size_t{head}, chroma + 2 * size_t{head}, stream);
        UnpackRowYuvScalar(groups + done * walk.srcPairStep, walk.srcPairStep, pairs - done,
                           luma + 2 * size_t{done}, chroma + 2 * size_t{done});
    }
    kernels.finish();
}

void UYUV10BitTo8bitYOnTier(UnpackTier tier, const uint8_t* src, uint8_t* dst, uint16_t width,
                            uint16_t height, uint16_t inWidth_16, float& oeRatio, uint8_t div_w,
                            uint8_t div_h) {
    UnpackLuma(tier, src, dst, width, height, inWidth_16, oeRatio, div_w, div_h);
}

void UYUV10BitTo8bitYUV(const uint8_t* src, uint8_t* dst, uint16_t width, uint16_t height,
                        uint16_t inWidth_16, uint8_t div_w, uint8_t div_h) {
    KORVEL_LOG(LOG_DEBUG, ai, "UYUV10BitTo8bitYUV width:%d, height:%d, inWidth_16:%d, div_w:%d, div_h:%d!\n",
               width, height, inWidth_16, div_w, div_h);
    UYUV10BitTo8bitYUVOnTier(BestUnpackTier(), src, dst, width, height, inWidth_16, div_w, div_h);
}

void UYUV10BitTo8bitY(const uint8_t* src, uint8_t* dst, uint16_t width, uint16_t height, uint16_t inWidth_16,
                      float& oeRatio, uint8_t div_w, uint8_t div_h) {
    KORVEL_LOG(LOG_DEBUG, ai, "UYUV10BitTo8bitY width:%d, height:%d, inWidth_16:%d, div_w:%d, div_h:%d!\n",
               width, height, inWidth_16, div_w, div_h);
    const uint32_t oeNum =
        UnpackLuma(BestUnpackTier(), src, dst, width, height, inWidth_16, oeRatio, div_w, div_h);
    KORVEL_LOG(LOG_DEBUG, ai, "oe_num:%d, oe_ratio:%f\n", oeNum, static_cast<double>(oeRatio));
}

}  // namespace KorvelSpace
