/*
 * Builds test images from one 10-bit luma value per pixel and a single chroma pair for the whole
 * frame. The drawing methods change these values, clear packedCurrent_ and return the builder for
 * chaining. Yuv packs the 10-bit rows again only when that flag is clear, while SemiPlanar8
 * computes a new 8-bit image on each call.
 */
#include "FrameBuilder.h"

#include <algorithm>

namespace KorvelTest {
namespace {

constexpr uint16_t kMax10 = 1023;
constexpr uint32_t kGroupBytes = 5;
constexpr uint32_t kSampleBits = 10;

}  // namespace

FrameBuilder::FrameBuilder(uint16_t width, uint16_t height)
    : width_(width), height_(height), luma_(static_cast<size_t>(width) * height, 512) {}

uint32_t FrameBuilder::Stride(uint16_t width) {
    // Two 10-bit samples per pixel, rounded up to a multiple of 128 bytes: width 100 needs 250
    // bytes and gets 256.
    return (static_cast<uint32_t>(width) * 2u * 10u / 8u + 127u) & ~127u;
}

FrameBuilder& FrameBuilder::HorizontalRamp(uint16_t left10, uint16_t right10) {
    // A one-pixel-wide frame would otherwise divide by zero.
    const double span = width_ > 1 ? static_cast<double>(width_ - 1) : 1.0;
    for (uint16_t x = 0; x < width_; ++x) {
        // Width 5 from 0 to 1023 gives 255.75 at x = 1, stored as 256. At x = 4 the added 0.5
        // makes 1023.5, which the clamp brings back to 1023.
        const double value = left10 + (static_cast<double>(right10) - left10) * x / span;
        const uint16_t luma =
            static_cast<uint16_t>(std::clamp(value + 0.5, 0.0, static_cast<double>(kMax10)));
        for (uint16_t y = 0; y < height_; ++y) {
            luma_[Index(x, y)] = luma;
        }
    }
    packedCurrent_ = false;
    return *this;
}

FrameBuilder& FrameBuilder::FillRect(uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint16_t luma10) {
    // The end is computed in 32 bits and clipped to the frame, so a rectangle reaching past the
    // edge is cut and one starting outside draws nothing.
    const uint32_t xEnd = std::min<uint32_t>(static_cast<uint32_t>(x) + w, width_);
    const uint32_t yEnd = std::min<uint32_t>(static_cast<uint32_t>(y) + h, height_);
    for (uint32_t row = y; row < yEnd; ++row) {
        for (uint32_t column = x; column < xEnd; ++column) {
            luma_[Index(static_cast<uint16_t>(column), static_cast<uint16_t>(row))] =
                std::min(luma10, kMax10);
        }
    }
    packedCurrent_ = false;
    return *this;
}

FrameBuilder& FrameBuilder::SetLuma(uint16_t x, uint16_t y, uint16_t luma10) {
    if (x < width_ && y < height_) {
        luma_[Index(x, y)] = std::min(luma10, kMax10);
        packedCurrent_ = false;
    }
    return *this;
}

FrameBuilder& FrameBuilder::Chroma(uint16_t u10, uint16_t v10) {
    u10_ = std::min(u10, kMax10);
    v10_ = std::min(v10, kMax10);
    packedCurrent_ = false;
    return *this;
}

void FrameBuilder::Pack() {
    const uint32_t stride = Stride(width_);
    packed_.assign(static_cast<size_t>(stride) * height_, 0);
    for (uint16_t y = 0; y < height_; ++y) {
        uint8_t* line = packed_.data() + static_cast<size_t>(y) * stride;
        for (uint32_t pair = 0; pair < width_ / 2u; ++pair) {
            // Two pixels share one chroma pair, in the order U, Y, V, Y, with the first sample in
            // the lowest bits. Four samples of 512 become the bytes 00 02 08 20 80.
            const uint16_t samples[4] = {u10_, luma_[Index(static_cast<uint16_t>(2 * pair), y)], v10_,
                                         luma_[Index(static_cast<uint16_t>(2 * pair + 1), y)]};
            uint64_t group = 0;
            for (uint32_t k = 0; k < 4; ++k) {
                group |= static_cast<uint64_t>(samples[k] & kMax10) << (kSampleBits * k);
            }
            for (uint32_t byte = 0; byte < kGroupBytes; ++byte) {
                line[pair * kGroupBytes + byte] = static_cast<uint8_t>(group >> (8 * byte));
            }
        }
    }
    packedCurrent_ = true;
}

YuvFrame FrameBuilder::Yuv() {
    if (!packedCurrent_) {
        Pack();
    }
    // The frame points into packed_, so it is valid while the builder lives and until a later Yuv
    // call packs again.
    return YuvFrame{height_, width_, packed_.data()};
}

std::vector<uint8_t> FrameBuilder::SemiPlanar8(uint16_t rowLength) const {
    const size_t plane = static_cast<size_t>(rowLength) * height_;
    // Both planes have full height. A rowLength above the width leaves zeros at the row ends; a
    // smaller one cuts the rows.
    std::vector<uint8_t> image(2 * plane, 0);
    for (uint16_t y = 0; y < height_; ++y) {
        for (uint16_t x = 0; x < width_ && x < rowLength; ++x) {
            const size_t at = static_cast<size_t>(y) * rowLength + x;
            // Dropping the two low bits turns 1023 into 255 and 512 into 128.
            image[at] = static_cast<uint8_t>(luma_[Index(x, y)] >> 2);
            // Even columns hold U and odd columns V.
            image[plane + at] = static_cast<uint8_t>(((x % 2 == 0) ? u10_ : v10_) >> 2);
        }
    }
    return image;
}

}  // namespace KorvelTest
