#include "image/Yuv10BitUnpack.h"

#include <cstring>

#include "core/KorvelLog.h"
#include "image/Yuv10BitUnpackWalk.h"

namespace KorvelSpace {
namespace {

constexpr uint32_t kOverExposedAbove = 252;

// The group's first four bytes as one little-endian word: sample k of the group starts at bit
// 10k, so its top 8 bits are bits 10k+2..10k+9. Y1's top bits are exactly the fifth byte.
inline uint32_t LowWord(const uint8_t* group)
{
    uint32_t word = 0;
    std::memcpy(&word, group, sizeof(word));
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap32(word);
#endif
    return word;
}

inline uint8_t TopBits(uint32_t word, unsigned sampleIndex)
{
    return static_cast<uint8_t>(word >> (10U * sampleIndex + 2U));
}

inline void StorePair(uint8_t* dst, uint8_t first, uint8_t second)
{
    dst[0] = first;
    dst[1] = second;
}

}  // namespace

uint32_t ALLOC_ALIGN_128(uint32_t size)
{
    return (size + 127U) & ~127U;
}

void UYUV10BitTo8bitYUV(const uint8_t* src, uint8_t* dst, uint16_t width, uint16_t height, uint16_t inWidth_16,
                        uint8_t div_w, uint8_t div_h)
{
    KORVEL_LOG(LOG_DEBUG, "[%s.%-4d] [ltm+ ai] UYUV10BitTo8bitYUV width:%d, height:%d, inWidth_16:%d, div_w:%d, div_h:%d!\n",
               width, height, inWidth_16, div_w, div_h);
    const Yuv10BitUnpackWalk walk(width, height, inWidth_16, div_w, div_h);
    if (!walk.usable) {
        return;
    }
    const size_t pairStep = walk.srcPairStep;
    for (uint32_t r = 0; r < walk.rows; ++r) {
        const uint8_t* group = src + r * walk.srcRowStep;
        uint8_t* luma = dst + walk.DstRowStart(r);
        uint8_t* chroma = luma + walk.lumaPlaneSize;
        for (uint32_t p = 0; p < walk.pairs; ++p) {
            const uint32_t word = LowWord(group);
            StorePair(luma, TopBits(word, 1), group[4]);
            StorePair(chroma, TopBits(word, 0), TopBits(word, 2));
            group += pairStep;
            luma += 2;
            chroma += 2;
        }
    }
}

void UYUV10BitTo8bitY(const uint8_t* src, uint8_t* dst, uint16_t width, uint16_t height, uint16_t inWidth_16,
                      float& oeRatio, uint8_t div_w, uint8_t div_h)
{
    KORVEL_LOG(LOG_DEBUG, "[%s.%-4d] [ltm+ ai] UYUV10BitTo8bitY width:%d, height:%d, inWidth_16:%d, div_w:%d, div_h:%d!\n",
               width, height, inWidth_16, div_w, div_h);
    const Yuv10BitUnpackWalk walk(width, height, inWidth_16, div_w, div_h);
    if (!walk.usable) {
        oeRatio = 0.0F;
        KORVEL_LOG(LOG_DEBUG, "[%s.%-4d] [ltm+ ai] oe_num:%d, oe_ratio:%f\n", 0, 0.0);
        return;
    }
    const size_t pairStep = walk.srcPairStep;
    uint32_t oeNum = 0;
    for (uint32_t r = 0; r < walk.rows; ++r) {
        const uint8_t* group = src + r * walk.srcRowStep;
        uint8_t* luma = dst + walk.DstRowStart(r);
        for (uint32_t p = 0; p < walk.pairs; ++p) {
            const uint8_t y0 = TopBits(LowWord(group), 1);
            const uint8_t y1 = group[4];
            StorePair(luma, y0, y1);
            oeNum += static_cast<uint32_t>(y0 > kOverExposedAbove) + static_cast<uint32_t>(y1 > kOverExposedAbove);
            group += pairStep;
            luma += 2;
        }
    }
    oeRatio = static_cast<float>(oeNum) / static_cast<float>(walk.oeSamples);
    KORVEL_LOG(LOG_DEBUG, "[%s.%-4d] [ltm+ ai] oe_num:%d, oe_ratio:%f\n", oeNum, static_cast<double>(oeRatio));
}

}  // namespace KorvelSpace
