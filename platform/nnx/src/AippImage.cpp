#include "AippImage.h"

#include <algorithm>
#include <cmath>

namespace nnx {
namespace {

// 8-bit fixed point with rounding; `>>` on a negative sum floors, as the hardware's shifter does.
int ApplyRow(const int16_t* row, int y, int u, int v) {
    const int sum = row[0] * y + row[1] * u + row[2] * v + 128;
    return std::clamp(sum >> 8, 0, 255);
}

void ConvertColour(const AippSettings& s, const NNTensorBuffer& image, std::vector<float>& rgb) {
    const size_t plane = static_cast<size_t>(s.cropWidth) * static_cast<size_t>(s.cropHeight);
    rgb.resize(plane * kAippChannels);
    const uint8_t* luma = image.storage.get();
    const uint8_t* chroma = luma + static_cast<size_t>(image.width) * image.height;
    for (int y = 0; y < s.cropHeight; ++y) {
        const uint8_t* lumaRow = luma + static_cast<size_t>(y) * image.width;
        const uint8_t* chromaRow = chroma + static_cast<size_t>(y) * image.width;
        for (int x = 0; x < s.cropWidth; ++x) {
            const size_t at =
                static_cast<size_t>(y) * static_cast<size_t>(s.cropWidth) + static_cast<size_t>(x);
            const int luminance = lumaRow[x];
            if (!s.yuvInput) {
                rgb[at] = rgb[plane + at] = rgb[2 * plane + at] = static_cast<float>(luminance);
                continue;
            }
            const int pair = x & ~1;
            const int u = chromaRow[pair];
            const int v = chromaRow[pair + 1];
            if (s.colourConvert) {
                rgb[at] = static_cast<float>(ApplyRow(&s.matrix[0], luminance, u - s.uCentre, v - s.vCentre));
                rgb[plane + at] =
                    static_cast<float>(ApplyRow(&s.matrix[3], luminance, u - s.uCentre, v - s.vCentre));
                rgb[2 * plane + at] =
                    static_cast<float>(ApplyRow(&s.matrix[6], luminance, u - s.uCentre, v - s.vCentre));
            } else {
                rgb[at] = static_cast<float>(luminance);
                rgb[plane + at] = static_cast<float>(u);
                rgb[2 * plane + at] = static_cast<float>(v);
            }
        }
    }
}

// Source taps of each output position: pixel centres aligned, clamped at the borders.
void BilinearTaps(int inSize, int outSize, std::vector<int>& lower, std::vector<int>& upper,
                  std::vector<float>& weight) {
    lower.resize(static_cast<size_t>(outSize));
    upper.resize(static_cast<size_t>(outSize));
    weight.resize(static_cast<size_t>(outSize));
    const float scale = static_cast<float>(inSize) / static_cast<float>(outSize);
    for (int i = 0; i < outSize; ++i) {
        const float position =
            std::clamp((static_cast<float>(i) + 0.5f) * scale - 0.5f, 0.0f, static_cast<float>(inSize - 1));
        const int first = static_cast<int>(std::floor(position));
        lower[static_cast<size_t>(i)] = first;
        upper[static_cast<size_t>(i)] = std::min(first + 1, inSize - 1);
        weight[static_cast<size_t>(i)] = position - static_cast<float>(first);
    }
}

}  // namespace

void RunAipp(const AippSettings& settings, const NNTensorBuffer& image, AippScratch& scratch, float* out) {
    ConvertColour(settings, image, scratch.rgb);
    BilinearTaps(settings.cropWidth, settings.outputWidth, scratch.x0, scratch.x1, scratch.wx);
    BilinearTaps(settings.cropHeight, settings.outputHeight, scratch.y0, scratch.y1, scratch.wy);

    const size_t inPlane = static_cast<size_t>(settings.cropWidth) * static_cast<size_t>(settings.cropHeight);
    const size_t outWidth = static_cast<size_t>(settings.outputWidth);
    const size_t outPlane = outWidth * static_cast<size_t>(settings.outputHeight);
    const size_t inWidth = static_cast<size_t>(settings.cropWidth);
    for (int c = 0; c < kAippChannels; ++c) {
        const float* source = scratch.rgb.data() + static_cast<size_t>(c) * inPlane;
        float* target = out + static_cast<size_t>(c) * outPlane;
        const float mean = settings.mean[c];
        const float min = settings.min[c];
        const float factor = settings.varReci[c];
        for (size_t y = 0; y < static_cast<size_t>(settings.outputHeight); ++y) {
            const float* upperRow = source + static_cast<size_t>(scratch.y0[y]) * inWidth;
            const float* lowerRow = source + static_cast<size_t>(scratch.y1[y]) * inWidth;
            const float wy = scratch.wy[y];
            for (size_t x = 0; x < outWidth; ++x) {
                const size_t left = static_cast<size_t>(scratch.x0[x]);
                const size_t right = static_cast<size_t>(scratch.x1[x]);
                const float wx = scratch.wx[x];
                const float top = upperRow[left] + (upperRow[right] - upperRow[left]) * wx;
                const float bottom = lowerRow[left] + (lowerRow[right] - lowerRow[left]) * wx;
                const float value = top + (bottom - top) * wy;
                target[y * outWidth + x] = (value - mean - min) * factor;
            }
        }
    }
}

}  // namespace nnx
