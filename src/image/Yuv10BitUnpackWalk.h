// The sampling walk both unpack forms share: which source rows and pixel pairs are taken and
// where they land.
#ifndef KORVEL_IMAGE_YUV10BIT_UNPACK_WALK_H
#define KORVEL_IMAGE_YUV10BIT_UNPACK_WALK_H

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "image/Yuv10BitUnpack.h"

namespace KorvelSpace {

struct Yuv10BitUnpackWalk {
    static constexpr size_t kGroupBytes = 5;  // one pixel pair: U, Y0, V, Y1 at 10 bits each

    size_t srcStride = 0;       // bytes from one source row to the next
    size_t srcRowStep = 0;      // bytes from one taken source row to the next
    size_t srcPairStep = 0;     // bytes from one taken pixel pair to the next
    size_t lumaPlaneSize = 0;   // where the chroma plane begins
    uint32_t rows = 0;          // output rows
    uint32_t pairs = 0;         // pixel pairs taken per row
    uint32_t lastRowPairs = 0;  // pixel pairs taken on the last output row
    uint32_t oeSamples = 0;     // denominator of the over-exposure ratio
    size_t dstRowBytes = 0;     // inWidth_16 / div_w: no row is written past it
    bool usable = false;        // false: divisor 0, frame smaller than one sampling step or rows too short

    Yuv10BitUnpackWalk(uint16_t width, uint16_t height, uint16_t inWidth_16, uint8_t div_w, uint8_t div_h) {
        if (div_w == 0 || div_h == 0) {
            return;
        }
        const uint32_t count = std::min(width, inWidth_16);
        rows = height / div_h;
        oeSamples = rows * (count / div_w);
        dstRowBytes = static_cast<size_t>(inWidth_16 / div_w);
        const uint32_t columnStep = 2U * div_w;
        // A pair whose two bytes would not both fit the row is not taken: with inWidth_16 no
        // multiple of 2 x div_w the row's last byte stays as it was.
        pairs = std::min((count + columnStep - 1U) / columnStep, static_cast<uint32_t>(dstRowBytes / 2U));
        if (oeSamples == 0 || pairs == 0) {
            return;
        }
        srcStride = ALLOC_ALIGN_128(static_cast<uint32_t>(width) * 2U * 10U / 8U);
        srcRowStep = srcStride * div_h;
        srcPairStep = kGroupBytes * static_cast<size_t>(div_w);
        lumaPlaneSize = dstRowBytes * rows;
        // With an odd width the last pair is half a pixel pair; when the row's bytes end exactly at
        // the stride its group runs into the next row. That is only a problem where it would pass
        // the frame's end: there, and only there, the half pair is not taken.
        const size_t frameBytes = srcStride * height;
        const size_t lastRowEnd = (rows - 1U) * srcRowStep + srcPairStep * (pairs - 1U) + kGroupBytes;
        lastRowPairs = (lastRowEnd > frameBytes) ? pairs - 1U : pairs;
        usable = true;
    }

    size_t DstRowStart(uint32_t row) const { return static_cast<size_t>(row) * dstRowBytes; }
    uint32_t PairsInRow(uint32_t row) const { return (row + 1U == rows) ? lastRowPairs : pairs; }
};

}  // namespace KorvelSpace

#endif
