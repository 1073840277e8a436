/*
 * Paints a synthetic camera picture into one buffer when the object is built. For each pair of
 * pixels the constructor takes two values from Luma10 and packs them with constant chroma.
 */
#include "PackedFrame.h"

namespace KorvelSoak {
namespace {

// Two pixels take five bytes: 1920 wide needs 4800 bytes, rounded up to 4864.
uint32_t Stride(uint16_t width) { return (static_cast<uint32_t>(width) * 20u / 8u + 127u) & ~127u; }

uint64_t Luma10(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    bool inBlock = x > width / 3 && x < width / 2 && y > height / 4 && y < height / 2;
    return inBlock ? 900u : 64u + 700u * x / width;
}

}  // namespace

PackedFrame::PackedFrame(uint16_t width, uint16_t height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(Stride(width)) * height, 0) {
    const uint32_t stride = Stride(width);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = pixels_.data() + static_cast<size_t>(y) * stride;
        for (uint32_t pair = 0; pair < width / 2u; ++pair) {
            const uint64_t y0 = Luma10(2 * pair, y, width, height);
            const uint64_t y1 = Luma10(2 * pair + 1, y, width, height);
            // Chroma 512 is the 10-bit neutral value, so the picture is grey. The 40 bits are
            // stored lowest byte first.
            const uint64_t group = 512ull | (y0 << 10) | (512ull << 20) | (y1 << 30);
            for (uint32_t byte = 0; byte < 5; ++byte) {
                row[pair * 5 + byte] = static_cast<uint8_t>(group >> (8 * byte));
            }
        }
    }
}

}  // namespace KorvelSoak
