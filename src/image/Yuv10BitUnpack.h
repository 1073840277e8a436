// Unpacking of the camera's packed 10-bit UYVY frame into the 8-bit images the networks take.
//
// Source layout: each pixel pair is one 5-byte group holding U, Y0, V, Y1 as 10-bit samples of a
// little-endian bit stream (sample k at bits 10k..10k+9). Rows follow each other at a stride of
// ALLOC_ALIGN_128(width * 2 * 10 / 8) bytes. Every 8-bit sample is the top 8 bits of its 10-bit one.
//
// Downscaling is done while unpacking: the pairs starting at source columns 0, 2 div_w, 4 div_w, ...
// of source rows 0, div_h, 2 div_h, ... are kept, nothing is filtered. Destination rows are
// inWidth_16 / div_w bytes long, row r starting at byte r x (inWidth_16 / div_w), and there are
// height / div_h of them. For any sizes no byte is written past a row's end: a pair whose two bytes
// do not both fit (inWidth_16 no multiple of 2 x div_w) is not taken. Bytes that no taken pair
// reaches are left as they were. The caller owns every buffer and guarantees its size: a plane is
// (inWidth_16 / div_w) x (height / div_h) bytes.
//
// A divisor of 0, or a frame smaller than one sampling step (height < div_h or
// min(width, inWidth_16) < div_w), or rows shorter than one pair (inWidth_16 / div_w < 2) leave the
// destination untouched and give a ratio of 0.
#ifndef KORVEL_IMAGE_YUV10BIT_UNPACK_H
#define KORVEL_IMAGE_YUV10BIT_UNPACK_H

#include <cstdint>

#include "image/Yuv10BitUnpackRows.h"

namespace KorvelSpace {

// size rounded up to a multiple of 128, in 32-bit unsigned arithmetic
uint32_t ALLOC_ALIGN_128(uint32_t size);

// Luma plane followed directly by a chroma plane of the same shape holding U, V byte pairs.
void UYUV10BitTo8bitYUV(const uint8_t* src, uint8_t* dst, uint16_t width, uint16_t height,
                        uint16_t inWidth_16, uint8_t div_w, uint8_t div_h);

// Luma plane only. oeRatio receives the share of written luma samples above 252 over
// (height / div_h) * (min(width, inWidth_16) / div_w).
void UYUV10BitTo8bitY(const uint8_t* src, uint8_t* dst, uint16_t width, uint16_t height, uint16_t inWidth_16,
                      float& oeRatio, uint8_t div_w, uint8_t div_h);

// The two unpacks on a chosen kernel tier (an unavailable one runs the scalar walk), without
// logging; the forms above take the fastest tier of the machine.
void UYUV10BitTo8bitYUVOnTier(UnpackTier tier, const uint8_t* src, uint8_t* dst, uint16_t width,
                              uint16_t height, uint16_t inWidth_16, uint8_t div_w, uint8_t div_h);
void UYUV10BitTo8bitYOnTier(UnpackTier tier, const uint8_t* src, uint8_t* dst, uint16_t width,
                            uint16_t height, uint16_t inWidth_16, float& oeRatio, uint8_t div_w,
                            uint8_t div_h);

// Plain byte-by-byte forms of the two unpacks, without logging: the reference the fast forms are
// tested against.
void UYUV10BitTo8bitYUVReference(const uint8_t* src, uint8_t* dst, uint16_t width, uint16_t height,
                                 uint16_t inWidth_16, uint8_t div_w, uint8_t div_h);
void UYUV10BitTo8bitYReference(const uint8_t* src, uint8_t* dst, uint16_t width, uint16_t height,
                               uint16_t inWidth_16, float& oeRatio, uint8_t div_w, uint8_t div_h);

}  // namespace KorvelSpace

#endif
