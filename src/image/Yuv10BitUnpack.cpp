#include "image/Yuv10BitUnpack.h"

#include "core/KorvelLog.h"
#include "image/Yuv10BitUnpackRows.h"
#include "image/Yuv10BitUnpackWalk.h"

namespace KorvelSpace {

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
    const bool vector = UnpackRowsVectorAvailable();
    for (uint32_t r = 0; r < walk.rows; ++r) {
        const uint8_t* groups = src + r * walk.srcRowStep;
        uint8_t* luma = dst + walk.DstRowStart(r);
        uint8_t* chroma = luma + walk.lumaPlaneSize;
        const uint32_t pairs = walk.PairsInRow(r);
        const uint32_t done = vector ? UnpackRowYuvVector(groups, div_w, pairs, luma, chroma) : 0U;
        UnpackRowYuvScalar(groups + done * walk.srcPairStep, walk.srcPairStep, pairs - done, luma + 2U * done,
                           chroma + 2U * done);
    }
}

void UYUV10BitTo8bitY(const uint8_t* src, uint8_t* dst, uint16_t width, uint16_t height, uint16_t inWidth_16,
                      float& oeRatio, uint8_t div_w, uint8_t div_h)
{
    KORVEL_LOG(LOG_DEBUG, "[%s.%-4d] [ltm+ ai] UYUV10BitTo8bitY width:%d, height:%d, inWidth_16:%d, div_w:%d, div_h:%d!\n",
               width, height, inWidth_16, div_w, div_h);
    const Yuv10BitUnpackWalk walk(width, height, inWidth_16, div_w, div_h);
    uint32_t oeNum = 0;
    if (!walk.usable) {
        // Nothing sampled: a ratio over no samples would be 0 / 0.
        oeRatio = 0.0F;
        KORVEL_LOG(LOG_DEBUG, "[%s.%-4d] [ltm+ ai] oe_num:%d, oe_ratio:%f\n", oeNum, static_cast<double>(oeRatio));
        return;
    }
    const bool vector = UnpackRowsVectorAvailable();
    for (uint32_t r = 0; r < walk.rows; ++r) {
        const uint8_t* groups = src + r * walk.srcRowStep;
        uint8_t* luma = dst + walk.DstRowStart(r);
        const uint32_t pairs = walk.PairsInRow(r);
        const uint32_t done = vector ? UnpackRowYVector(groups, div_w, pairs, luma, oeNum) : 0U;
        oeNum += UnpackRowYScalar(groups + done * walk.srcPairStep, walk.srcPairStep, pairs - done, luma + 2U * done);
    }
    oeRatio = static_cast<float>(oeNum) / static_cast<float>(walk.oeSamples);
    KORVEL_LOG(LOG_DEBUG, "[%s.%-4d] [ltm+ ai] oe_num:%d, oe_ratio:%f\n", oeNum, static_cast<double>(oeRatio));
}

}  // namespace KorvelSpace
