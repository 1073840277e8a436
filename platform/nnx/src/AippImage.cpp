#include "AippImage.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace nnx {
namespace {

// `>>` on a negative sum floors, as the hardware's shifter does.

// 8-bit fixed point with rounding, on coefficients held in locals.
inline int ApplyCoefficients(int c0, int c1, int c2, int y, int u, int v) {
    const int sum = c0 * y + c1 * u + c2 * v + 128;
    return std::clamp(sum >> 8, 0, 255);
}

// Converts the pixels at the taken rows and columns only, into planes of rows x columns. The
// settings are copied to locals first: the stores into the planes could otherwise alias them.
void ConvertColour(const AippSettings& s, const NNTensorBuffer& image, const std::vector<int>& rows,
                   const std::vector<int>& columns, std::vector<float>& rgb) {
    const size_t width = columns.size();
    const size_t plane = rows.size() * width;
    rgb.resize(plane * kAippChannels);
    float* red = rgb.data();
    float* green = red + plane;
    float* blue = green + plane;
    const int m[9] = {s.matrix[0], s.matrix[1], s.matrix[2], s.matrix[3], s.matrix[4],
                      s.matrix[5], s.matrix[6], s.matrix[7], s.matrix[8]};
    const int uCentre = s.uCentre;
    const int vCentre = s.vCentre;
    const bool yuvInput = s.yuvInput;
    const bool colourConvert = s.colourConvert;
    const uint8_t* luma = image.storage.get();
    const uint8_t* chroma = luma + static_cast<size_t>(image.width) * image.height;
    for (size_t r = 0; r < rows.size(); ++r) {
        const size_t y = static_cast<size_t>(rows[r]);
        const uint8_t* lumaRow = luma + y * image.width;
        const uint8_t* chromaRow = chroma + y * image.width;
        for (size_t c = 0; c < width; ++c) {
            const int x = columns[c];
            const size_t at = r * width + c;
            const int luminance = lumaRow[x];
            if (!yuvInput) {
                red[at] = green[at] = blue[at] = static_cast<float>(luminance);
                continue;
            }
            const int pair = x & ~1;
            const int u = chromaRow[pair];
            const int v = chromaRow[pair + 1];
            if (colourConvert) {
                const int uc = u - uCentre;
                const int vc = v - vCentre;
                red[at] = static_cast<float>(ApplyCoefficients(m[0], m[1], m[2], luminance, uc, vc));
                green[at] = static_cast<float>(ApplyCoefficients(m[3], m[4], m[5], luminance, uc, vc));
                blue[at] = static_cast<float>(ApplyCoefficients(m[6], m[7], m[8], luminance, uc, vc));
            } else {
                red[at] = static_cast<float>(luminance);
                green[at] = static_cast<float>(u);
                blue[at] = static_cast<float>(v);
            }
        }
    }
}

// The ascending set of source positions the taps take; the taps then index into it. Both tap
// lists ascend, so one merge finds the set.
void KeepTakenOnly(std::vector<int>& lower, std::vector<int>& upper, std::vector<int>& taken) {
    taken.clear();
    for (size_t i = 0; i < lower.size(); ++i) {
        for (int* tap : {&lower[i], &upper[i]}) {
            if (taken.empty() || taken.back() < *tap) {
                taken.push_back(*tap);
            }
            *tap = static_cast<int>(std::lower_bound(taken.begin(), taken.end(), *tap) - taken.begin());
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
    // Only the pixels the resize reads are converted: at 1080p in, 448 x 344 out, a tenth of them.
    BilinearTaps(settings.cropWidth, settings.outputWidth, scratch.x0, scratch.x1, scratch.wx);
    BilinearTaps(settings.cropHeight, settings.outputHeight, scratch.y0, scratch.y1, scratch.wy);
    KeepTakenOnly(scratch.x0, scratch.x1, scratch.columns);
    KeepTakenOnly(scratch.y0, scratch.y1, scratch.rows);
    ConvertColour(settings, image, scratch.rows, scratch.columns, scratch.rgb);

    const size_t inPlane = scratch.rows.size() * scratch.columns.size();
    const size_t outWidth = static_cast<size_t>(settings.outputWidth);
    const size_t outPlane = outWidth * static_cast<size_t>(settings.outputHeight);
    const size_t inWidth = scratch.columns.size();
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
