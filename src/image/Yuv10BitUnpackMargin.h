// The bytes of an unpack's destination that no pixel of the frame reaches: the columns past the
// frame when the destination rows are wider than the frame (a run width rounded up), and a pair the
// walk leaves out at the frame's end. The unpacks leave them as they were; an image handed to a
// network again and again would carry an earlier frame's pixels there.
#ifndef KORVEL_IMAGE_YUV10BIT_UNPACK_MARGIN_H
#define KORVEL_IMAGE_YUV10BIT_UNPACK_MARGIN_H

#include <cstdint>

namespace KorvelSpace {

// Sets to fill every byte of the planes (1: luma, 2: luma and chroma) that UYUV10BitTo8bitY or
// UYUV10BitTo8bitYUV with the same sizes does not write, and nothing else; the same destination
// size rules apply. Divisors of 0 write nothing.
void FillUnpackMargin(uint8_t* dst, uint16_t width, uint16_t height, uint16_t inWidth_16, uint8_t div_w,
                      uint8_t div_h, uint32_t planes, uint8_t fill);

}  // namespace KorvelSpace

#endif
