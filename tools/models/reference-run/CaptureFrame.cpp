/*
 * Turns a float capture into 10-bit 4:2:2 samples once, at construction, and serves them in two
 * layouts. The constructor fills the luma and chroma planes, then packs them into the buffer that
 * Yuv() points into, so that pointer must not outlive the object. SemiPlanar8() reads the planes
 * rather than the packed bytes, so both layouts carry the same samples, noise included.
 */
#include "CaptureFrame.h"

namespace KorvelReference {

namespace {

constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;

// A pixel pair takes 40 bits, so 480 pixels need 1200 bytes, which round up to 1280.
uint32_t PackedStride() { return (static_cast<uint32_t>(kWidth) * 20u / 8u + 127u) & ~127u; }

}  // namespace

CaptureFrame::CaptureFrame(const Capture& capture, std::mt19937* noise)
    : y_(kPixels, 0), u_(kPixels / 2, 512), v_(kPixels / 2, 512) {
    std::normal_distribution<float> grain(0.0f, 2.0f / 1023.0f);
    for (size_t i = 0; i < kPixels; i += 2) {
        float cb = 0.0f;
        float cr = 0.0f;
        for (size_t k = 0; k < 2; ++k) {
            const float* rgb = &capture.rgb[(i + k) * 3];
            const float luma = capture.luma[i + k];
            cb += 0.564f * (rgb[2] - luma);
            cr += 0.713f * (rgb[0] - luma);
            // Grain is added after the chroma differences were taken from the clean luma, so it
            // leaves U and V untouched.
            y_[i + k] = LumaCode(luma + (noise != nullptr ? grain(*noise) : 0.0f));
        }
        u_[i / 2] = LumaCode(0.5f + cb / 2.0f);
        v_[i / 2] = LumaCode(0.5f + cr / 2.0f);
    }
    const uint32_t stride = PackedStride();
    packed_.assign(static_cast<size_t>(stride) * kHeight, 0);
    for (uint16_t row = 0; row < kHeight; ++row) {
        uint8_t* line = &packed_[static_cast<size_t>(row) * stride];
        for (uint16_t col = 0; col < kWidth; col += 2) {
            const size_t i = static_cast<size_t>(row) * kWidth + col;
            // Each sample is widened to 64 bits before its shift, because Y1 ends at bit 39.
            const uint64_t group = static_cast<uint64_t>(u_[i / 2]) | static_cast<uint64_t>(y_[i]) << 10 |
                                   static_cast<uint64_t>(v_[i / 2]) << 20 |
                                   static_cast<uint64_t>(y_[i + 1]) << 30;
            for (int b = 0; b < 5; ++b) {
                line[col / 2 * 5 + static_cast<size_t>(b)] = static_cast<uint8_t>(group >> (8 * b));
            }
        }
    }
}

std::vector<uint8_t> CaptureFrame::SemiPlanar8(uint16_t rowLength) const {
    std::vector<uint8_t> image(static_cast<size_t>(rowLength) * kHeight * 2, 0);
    for (uint16_t row = 0; row < kHeight; ++row) {
        for (uint16_t col = 0; col < kWidth; ++col) {
            const size_t i = static_cast<size_t>(row) * kWidth + col;
            image[static_cast<size_t>(row) * rowLength + col] = static_cast<uint8_t>(y_[i] >> 2);
            const size_t chroma =
                static_cast<size_t>(rowLength) * kHeight + static_cast<size_t>(row) * rowLength + col;
            // Columns 6 and 7 of row 0 read u_[3] and v_[3]: both samples belong to one pixel
            // pair.
            image[chroma] = static_cast<uint8_t>((col % 2 == 0 ? u_[i / 2] : v_[i / 2]) >> 2);
        }
    }
    return image;
}

}  // namespace KorvelReference
