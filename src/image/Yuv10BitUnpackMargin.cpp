/*
 * Fills each destination row from the end of its unpacked pairs to the row's end, in every
 * requested plane.
 */
#include "image/Yuv10BitUnpackMargin.h"

#include <algorithm>

#include "image/Yuv10BitUnpackWalk.h"

namespace KorvelSpace {

void FillUnpackMargin(uint8_t* dst, uint16_t width, uint16_t height, uint16_t inWidth_16, uint8_t div_w,
                      uint8_t div_h, uint32_t planes, uint8_t fill) {
    if (div_w == 0 || div_h == 0) {
        return;
    }
    const Yuv10BitUnpackWalk walk(width, height, inWidth_16, div_w, div_h);
    const size_t rowBytes = walk.dstRowBytes;
    const size_t planeBytes = rowBytes * walk.rows;
    for (uint32_t r = 0; r < walk.rows; ++r) {
        // A pair gives two bytes in either plane, so 3 pairs in an 8-byte row leave bytes 6 and 7;
        // an unusable walk leaves whole rows.
        const size_t written = walk.usable ? 2U * static_cast<size_t>(walk.PairsInRow(r)) : 0U;
        for (uint32_t plane = 0; plane < planes; ++plane) {
            uint8_t* row = dst + plane * planeBytes + r * rowBytes;
            std::fill(row + written, row + rowBytes, fill);
        }
    }
}

}  // namespace KorvelSpace
