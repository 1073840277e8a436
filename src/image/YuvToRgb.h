// ITU-R BT.601 conversion of 8-bit YUV 4:2:2 semi-planar images to packed RGB.
#ifndef KORVEL_IMAGE_YUV_TO_RGB_H
#define KORVEL_IMAGE_YUV_TO_RGB_H

#include <algorithm>
#include <cstdint>

namespace KorvelSpace {

// src: height luma rows of stride bytes, then height chroma rows of stride bytes (U at even, V at
// odd offsets, shared by the two pixels of a pair). dst: width * height * 3 bytes R, G, B, rows
// packed without padding. Channels are truncated to bytes. width must be even.
void ConvertYuv422spToRGB(const uint8_t* src, uint8_t* dst, uint16_t width, uint16_t height, uint16_t stride);

// Full-range BT.601; inputs 0..255, outputs clamped to 0..255.
void Yuv2RgbBt601Full(float y, float u, float v, float& r, float& g, float& b);

// Inline form of Yuv2RgbBt601Full for per-pixel callers: the same operations in the same order,
// each product rounded on its own, and clamps that compile to min / max rather than branches.
inline void Yuv2RgbBt601FullInline(float y, float u, float v, float& r, float& g, float& b)
{
#if defined(__clang__)
#pragma clang fp contract(off)
#endif
    // The single-precision coefficients of the device pipeline, not the rounded textbook ones.
    const float uc = u - 128.0F;
    const float vc = v - 128.0F;
    r = std::min(std::max(y - 0.0003086456F * uc + 1.4077389F * vc, 0.0F), 255.0F);
    g = std::min(std::max(y - 0.3460532F * uc - 0.7167079F * vc, 0.0F), 255.0F);
    b = std::min(std::max(y + 1.7783936F * uc - 0.00022688878F * vc, 0.0F), 255.0F);
}

// Limited-range BT.601 (luma 16..235); outputs clamped to 0..255.
void Yuv2RgbBt601Limited(float y, float u, float v, float& r, float& g, float& b);

}  // namespace KorvelSpace

#endif
