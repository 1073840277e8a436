// ITU-R BT.601 conversion of 8-bit YUV 4:2:2 semi-planar images to packed RGB.
#ifndef KORVEL_IMAGE_YUV_TO_RGB_H
#define KORVEL_IMAGE_YUV_TO_RGB_H

#include <cstdint>

namespace KorvelSpace {

// src: height luma rows of stride bytes, then height chroma rows of stride bytes (U at even, V at
// odd offsets, shared by the two pixels of a pair). dst: width * height * 3 bytes R, G, B, rows
// packed without padding. Channels are truncated to bytes. width must be even.
void ConvertYuv422spToRGB(const uint8_t* src, uint8_t* dst, uint16_t width, uint16_t height, uint16_t stride);

// Full-range BT.601; inputs 0..255, outputs clamped to 0..255.
void Yuv2RgbBt601Full(float y, float u, float v, float& r, float& g, float& b);

// Limited-range BT.601 (luma 16..235); outputs clamped to 0..255.
void Yuv2RgbBt601Limited(float y, float u, float v, float& r, float& g, float& b);

}  // namespace KorvelSpace

#endif
