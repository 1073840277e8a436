#include "image/YuvToRgb.h"

#include <algorithm>

// Each product is rounded on its own, as on the workstation: a fused multiply-add here would move
// channels by an ulp and flip some truncated bytes between builds.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

namespace KorvelSpace {
namespace {

float ClampChannel(float value) { return std::min(std::max(value, 0.0F), 255.0F); }

}  // namespace

void Yuv2RgbBt601Full(float y, float u, float v, float& r, float& g, float& b) {
    Yuv2RgbBt601FullUnclamped(y, u, v, r, g, b);
    r = ClampChannel(r);
    g = ClampChannel(g);
    b = ClampChannel(b);
}

void Yuv2RgbBt601Limited(float y, float u, float v, float& r, float& g, float& b) {
    const float yc = y - 16.0F;
    const float uc = u - 128.0F;
    const float vc = v - 128.0F;
    r = ClampChannel(1.1644F * yc + 1.596027F * vc);
    g = ClampChannel(1.1644F * yc - 0.391762F * uc - 0.812968F * vc);
    b = ClampChannel(1.1644F * yc + 2.017232F * uc);
}

void ConvertYuv422spToRGB(const uint8_t* src, uint8_t* dst, uint16_t width, uint16_t height,
                          uint16_t stride) {
    const uint8_t* chroma = src + static_cast<size_t>(stride) * height;
    for (size_t i = 0; i < height; ++i) {
        const uint8_t* lumaRow = src + i * stride;
        const uint8_t* chromaRow = chroma + i * stride;
        uint8_t* out = dst + i * width * 3U;
        float u = 0.0F;
        float v = 0.0F;
        for (size_t j = 0; j < width; ++j) {
            if ((j & 1U) == 0U) {
                u = chromaRow[j];
                v = chromaRow[j + 1];
            }
            float r = 0.0F;
            float g = 0.0F;
            float b = 0.0F;
            Yuv2RgbBt601Full(lumaRow[j], u, v, r, g, b);
            // The channels are clamped to 0..255, so the truncating conversions stay in range.
            out[j * 3U + 0U] = static_cast<uint8_t>(r);
            out[j * 3U + 1U] = static_cast<uint8_t>(g);
            out[j * 3U + 2U] = static_cast<uint8_t>(b);
        }
    }
}

}  // namespace KorvelSpace
