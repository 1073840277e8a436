// The image input of a network without hardware pre-processing (aippEnable off), which the engine
// fills itself and the runtime takes as it is:
//
//   three planes one after the other, R, then G, then B, each netInW x netInH elements in rows;
//   every element is sampled from the frame's RGB image at the pixel centre, nearest neighbour:
//   source column (2x + 1) * frameWidth / (2 * netInW), source row likewise (integer division);
//   an 8-bit input holds the byte value, a float input the value / 256 (the normalisation that the
//   runtime's own pre-processing applies to the other networks).
//
// The RGB image is packed R, G, B bytes, rows of frameWidth * 3 bytes without padding.
#ifndef KORVEL_CORE_NET_IMAGE_INPUT_H
#define KORVEL_CORE_NET_IMAGE_INPUT_H

#include <cstdint>

namespace KorvelSpace {

constexpr uint32_t kNetImagePlanes = 3;

// Element is uint8_t or float; input holds kNetImagePlanes * netWidth * netHeight of them, at any
// alignment.
template <typename Element>
void WriteNetImageInput(const uint8_t* rgb, uint16_t frameWidth, uint16_t frameHeight, uint8_t* input,
                        uint16_t netWidth, uint16_t netHeight);

// The same input straight from the caller's packed 10-bit frame (image/Yuv10BitUnpack.h): only the
// pixels the resize samples are read and converted (full-range BT.601, channels truncated). The
// bytes equal those of unpacking the whole frame at divisors 1 into rows of even length,
// converting it with ConvertYuv422spToRGB and sampling that with WriteNetImageInput; a half pair
// the unpack does not take (the last one of an odd-width frame ending at its stride) reads as the
// zeros of a cleared work image.
template <typename Element>
void WriteNetImageInputFromFrame(const uint8_t* frame, uint16_t frameWidth, uint16_t frameHeight,
                                 uint8_t* input, uint16_t netWidth, uint16_t netHeight);

}  // namespace KorvelSpace

#endif
