// Packed 10-bit YUV 4:2:2 test frames as the camera delivers them: each pixel pair is one group of
// four 10-bit samples U, Y0, V, Y1, packed into five bytes as a little-endian bit stream (sample k
// at bits 10k to 10k + 9); rows of width * 20 / 8 bytes rounded up to a multiple of 128.
//
// A frame starts grey (luma 512, chroma 512) and is painted with luma ramps and rectangles; chroma
// stays neutral unless set. Sizes must be even in width.
#ifndef KORVEL_TESTS_SUPPORT_FRAME_BUILDER_H
#define KORVEL_TESTS_SUPPORT_FRAME_BUILDER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Korvel.h"

namespace KorvelTest {

class FrameBuilder {
public:
    FrameBuilder(uint16_t width, uint16_t height);

    static uint32_t Stride(uint16_t width);

    // Luma rising linearly from left10 in the first column to right10 in the last, every row.
    FrameBuilder& HorizontalRamp(uint16_t left10, uint16_t right10);
    // Every pixel of [x, x + w) x [y, y + h), clipped to the frame, set to the 10-bit luma.
    FrameBuilder& FillRect(uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint16_t luma10);
    // One pixel's 10-bit luma (clamped to 1023); nothing when (x, y) lies outside the frame.
    FrameBuilder& SetLuma(uint16_t x, uint16_t y, uint16_t luma10);
    // Chroma of every pixel pair, 10-bit, 512 is neutral.
    FrameBuilder& Chroma(uint16_t u10, uint16_t v10);

    uint16_t Luma(uint16_t x, uint16_t y) const { return luma_[Index(x, y)]; }
    uint16_t Width() const { return width_; }
    uint16_t Height() const { return height_; }

    // The packed frame; the pointer stays valid while the builder lives and is not painted again.
    YuvFrame Yuv();
    // The frame as the engine hands it to the runtime's pre-processing: 8-bit luma plane then an
    // interleaved U, V plane, rows of rowLength bytes (rowLength >= width), samples >> 2.
    std::vector<uint8_t> SemiPlanar8(uint16_t rowLength) const;

private:
    size_t Index(uint16_t x, uint16_t y) const { return static_cast<size_t>(y) * width_ + x; }
    void Pack();

    uint16_t width_;
    uint16_t height_;
    std::vector<uint16_t> luma_;
    uint16_t u10_ = 512;
    uint16_t v10_ = 512;
    std::vector<uint8_t> packed_;
    bool packedCurrent_ = false;
};

}  // namespace KorvelTest

#endif
