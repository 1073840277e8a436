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

// The three channels of full-range BT.601 before clamping, each product rounded on its own: the
// one place the float, the byte and the lane forms take them from. Value is float or a generic
// vector of floats, whose lanes then go through the very same operations in the same order.
template <typename Value>
inline void Yuv2RgbBt601FullUnclamped(const Value& y, const Value& u, const Value& v, Value& r, Value& g,
                                      Value& b) {
#if defined(__clang__)
#pragma clang fp contract(off)
#endif
    // The single-precision coefficients of the device pipeline, not the rounded textbook ones.
    const Value uc = u - 128.0F;
    const Value vc = v - 128.0F;
    r = y - 0.0003086456F * uc + 1.4077389F * vc;
    g = y - 0.3460532F * uc - 0.7167079F * vc;
    b = y + 1.7783936F * uc - 0.00022688878F * vc;
}

// A channel clamped to 0..255 and truncated, in integers: truncating first and clamping after gives
// the same byte for every finite value, and compiles to min / max rather than branches.
inline uint8_t ChannelByte(float value) {
    return static_cast<uint8_t>(std::min(std::max(static_cast<int32_t>(value), 0), 255));
}

// Inline byte form of Yuv2RgbBt601Full for per-pixel callers, bytes as ConvertYuv422spToRGB gives.
inline void Yuv2RgbBt601FullBytes(uint8_t y, uint8_t u, uint8_t v, uint8_t& r, uint8_t& g, uint8_t& b) {
    float rf = 0.0F;
    float gf = 0.0F;
    float bf = 0.0F;
    Yuv2RgbBt601FullUnclamped<float>(y, u, v, rf, gf, bf);
    r = ChannelByte(rf);
    g = ChannelByte(gf);
    b = ChannelByte(bf);
}

// Yuv2RgbBt601FullBytes for kLanes pixels at once in the compiler's generic vectors (SSE2 on the
// host, NEON on the device), byte for byte the same. Inputs are 0..255 in 16-bit lanes, the
// channels come out as their bytes' values in 16-bit lanes. Vectors go by reference: wider than
// the baseline's registers, they have no settled way to be passed by value.
struct Yuv2RgbBt601FullLanes {
    static constexpr int kLanes = 16;
    typedef float Floats __attribute__((vector_size(4 * kLanes)));
    typedef int32_t Ints __attribute__((vector_size(4 * kLanes)));
    typedef int16_t Shorts __attribute__((vector_size(2 * kLanes)));
    typedef uint16_t Words __attribute__((vector_size(2 * kLanes)));
    typedef uint8_t Bytes __attribute__((vector_size(kLanes)));

    // Truncated first, clamped after, as ChannelByte. The channels of byte inputs lie within
    // -230..490, so the narrowing to 16 bits is exact and the clamp can use the 16-bit min / max
    // that SSE2 and NEON both have.
    // cppcheck reads the lane comparisons below as assignments to a variable named 'low>255'.
    // cppcheck-suppress constParameter ; channel is written
    static void ChannelValues(const Floats& value, Shorts& channel) {
        const Shorts truncated = __builtin_convertvector(__builtin_convertvector(value, Ints), Shorts);
        const Shorts low = truncated < 0 ? Shorts{} : truncated;
        // cppcheck-suppress redundantAssignment ; lane comparison, not an assignment
        // cppcheck-suppress unreadVariable ; lane comparison, not an assignment
        channel = low > 255 ? Shorts{} + 255 : low;
    }

    static void Convert(const Words& y, const Words& u, const Words& v, Shorts& r, Shorts& g, Shorts& b) {
        Floats rf;
        Floats gf;
        Floats bf;
        Yuv2RgbBt601FullUnclamped<Floats>(__builtin_convertvector(y, Floats),
                                          __builtin_convertvector(u, Floats),
                                          __builtin_convertvector(v, Floats), rf, gf, bf);
        ChannelValues(rf, r);
        ChannelValues(gf, g);
        ChannelValues(bf, b);
    }
};

// Limited-range BT.601 (luma 16..235); outputs clamped to 0..255.
void Yuv2RgbBt601Limited(float y, float u, float v, float& r, float& g, float& b);

}  // namespace KorvelSpace

#endif
