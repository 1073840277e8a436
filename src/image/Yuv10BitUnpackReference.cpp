/*
 * Unpacks five-byte groups of 10-bit U Y0 V Y1 samples to 8 bits, one pair at a time in plain byte
 * arithmetic. Both entry points build a walk from the frame size and sampling steps, stop if it is
 * unusable, then follow its row starts, pair counts and steps. One writes luma and interleaved
 * chroma, the other luma and an over-exposure ratio.
 */
#include "image/Yuv10BitUnpack.h"
#include "image/Yuv10BitUnpackRows.h"
#include "image/Yuv10BitUnpackWalk.h"

namespace KorvelSpace {
namespace {

struct Samples8 {
    uint8_t u;
    uint8_t y0;
    uint8_t v;
    uint8_t y1;
};

// The top 8 bits of each 10-bit sample, read byte by byte from the group.
Samples8 ReduceGroup(const uint8_t* g) {
    // The casts cut off the neighbouring sample's bits: g[0] = 0xFC and g[1] = 0x07 give 0x1FF,
    // stored as 0xFF; the lost bit is Y0's.
    return Samples8{static_cast<uint8_t>((g[1] << 6) | (g[0] >> 2)),
                    static_cast<uint8_t>((g[2] << 4) | (g[1] >> 4)),
                    static_cast<uint8_t>((g[3] << 2) | (g[2] >> 6)), g[4]};
}

}  // namespace

void UYUV10BitTo8bitYUVReference(const uint8_t* src, uint8_t* dst, uint16_t width, uint16_t height,
                                 uint16_t inWidth_16, uint8_t div_w, uint8_t div_h) {
    const Yuv10BitUnpackWalk walk(width, height, inWidth_16, div_w, div_h);
    if (!walk.usable) {
        return;
    }
    for (uint32_t r = 0; r < walk.rows; ++r) {
        const uint8_t* group = src + r * walk.srcRowStep;
        size_t index = walk.DstRowStart(r);
        for (uint32_t p = 0; p < walk.PairsInRow(r); ++p) {
            const Samples8 s = ReduceGroup(group);
            dst[index] = s.y0;
            dst[index + 1] = s.y1;
            // Chroma shares the luma index, as each taken pair fills two bytes in either plane.
            dst[walk.lumaPlaneSize + index] = s.u;
            dst[walk.lumaPlaneSize + index + 1] = s.v;
            group += walk.srcPairStep;
            index += 2;
        }
    }
}

void UYUV10BitTo8bitYReference(const uint8_t* src, uint8_t* dst, uint16_t width, uint16_t height,
                               uint16_t inWidth_16, float& oeRatio, uint8_t div_w, uint8_t div_h) {
    const Yuv10BitUnpackWalk walk(width, height, inWidth_16, div_w, div_h);
    if (!walk.usable) {
        // The ratio is set even when dst stays untouched.
        oeRatio = 0.0F;
        return;
    }
    uint32_t oeNum = 0;
    for (uint32_t r = 0; r < walk.rows; ++r) {
        const uint8_t* group = src + r * walk.srcRowStep;
        size_t index = walk.DstRowStart(r);
        for (uint32_t p = 0; p < walk.PairsInRow(r); ++p) {
            const Samples8 s = ReduceGroup(group);
            dst[index] = s.y0;
            dst[index + 1] = s.y1;
            // Tested after reduction: 10-bit 1012 becomes 253 and counts, 1011 becomes 252 and
            // does not.
            oeNum += (s.y0 > kOverExposedAbove) ? 1U : 0U;
            oeNum += (s.y1 > kOverExposedAbove) ? 1U : 0U;
            group += walk.srcPairStep;
            index += 2;
        }
    }
    oeRatio = static_cast<float>(oeNum) / static_cast<float>(walk.oeSamples);
}

}  // namespace KorvelSpace
