/*
 * Applies tone and saturation curves to a captured picture and measures or returns the result.
 * CaptureAt() encodes the picture at one exposure, and MapPixel() takes each pixel through the
 * curves, so Render()'s figures and RenderRgb()'s image rest on the same mapping. Chroma is scaled
 * with the luma gain and then reduced until the colour fits the RGB range.
 */
#include "ReferenceRendering.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace KorvelReference {

namespace {

constexpr float kNeutralSaturation = 1.5f;
constexpr float kSaturationFloor = 0.05f;  // darker pixels carry mostly noise in their chroma

float SaturationAt(const std::array<float, kCsPoints>& curve, float x) {
    const float position = std::clamp(x, 0.0f, 1.0f) * static_cast<float>(kCsPoints - 1);
    // Stopping at the last but one point keeps i + 1 inside the curve: x = 1 gives position 16, i
    // = 15 and t = 1.
    const size_t i = std::min(static_cast<size_t>(position), kCsPoints - 2);
    const float t = position - static_cast<float>(i);
    return curve[i] + t * (curve[i + 1] - curve[i]);
}

// The largest t in [0, 1] for which y + t k stays in [0, 1], y itself in [0, 1].
float ChromaRoom(float y, float k) {
    // With y = 0.8 and k = 0.4 only half the chroma fits.
    if (k > 0.0f) {
        return std::min(1.0f, (1.0f - y) / k);
    }
    if (k < 0.0f) {
        return std::min(1.0f, -y / k);
    }
    return 1.0f;
}

}  // namespace

Curves NeutralCurves() {
    Curves curves;
    curves.gain.fill(1.0f);
    curves.csp.fill(kNeutralSaturation);
    curves.csn.fill(kNeutralSaturation);
    return curves;
}

Capture CaptureAt(const Picture& picture, float ev) {
    const float scale = std::exp2(ev);
    const size_t pixels = picture.linear.size() / 3;
    Capture capture{std::vector<float>(pixels * 3), std::vector<float>(pixels)};
    for (size_t i = 0; i < pixels; ++i) {
        float rgb[3];
        ExposedRgb(picture, i, scale, rgb);
        std::copy(rgb, rgb + 3, capture.rgb.begin() + static_cast<std::ptrdiff_t>(i * 3));
        capture.luma[i] = Luma(rgb);
    }
    return capture;
}

// One pixel through the curves: Y' and the two chroma components after the gamut step.
struct MappedPixel {
    float y, cb, cr;
};

MappedPixel MapPixel(const float* rgb, float luma, const Curves& curves) {
    // The curve is read at the quantised luma, while the chroma differences below use the
    // unquantised one they were encoded with.
    const float y = static_cast<float>(LumaCode(luma)) / 1023.0f;
    const float cb = 0.564f * (rgb[2] - luma);
    const float cr = 0.713f * (rgb[0] - luma);
    const float gain = GainAt(curves, y);
    const float mapped = std::min(1.0f, y * gain);
    // Chroma takes the full gain even where the luma was capped at 1; the gamut step then removes
    // the excess. Dividing by the neutral value makes a curve of 1.5 leave saturation alone.
    float cbOut = cb * gain * SaturationAt(cb >= 0.0f ? curves.csp : curves.csn, y) / kNeutralSaturation;
    float crOut = cr * gain * SaturationAt(cr >= 0.0f ? curves.csp : curves.csn, y) / kNeutralSaturation;
    // Both components shrink by one factor until R, G and B fit: the hue is kept.
    const float room = std::min({ChromaRoom(mapped, 1.402f * crOut),
                                 ChromaRoom(mapped, -0.344136f * cbOut - 0.714136f * crOut),
                                 ChromaRoom(mapped, 1.772f * cbOut)});
    // For a mapped luma of 0.8 with crOut 0.2 and no cb, red limits the room to about 0.713 and
    // lands on 1. The floor at zero keeps a negative room from reversing the hue.
    cbOut *= std::max(room, 0.0f);
    crOut *= std::max(room, 0.0f);
    return {mapped, cbOut, crOut};
}

Rendering Render(const Capture& capture, const Curves& curves, const Capture& reference) {
    const size_t pixels = capture.luma.size();
    std::vector<float> lumas(pixels);
    double luma = 0.0;
    double light = 0.0;
    double saturation = 0.0;
    size_t coloured = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const MappedPixel p = MapPixel(&capture.rgb[i * 3], capture.luma[i], curves);
        lumas[i] = p.y;
        luma += p.y;
        light += std::pow(p.y, kGamma);
        // Saturation per pixel, so that a tone change alone does not move it; black has none.
        if (reference.luma[i] >= kSaturationFloor && p.y > 0.0f) {
            // The set of pixels is chosen by the reference luma, so reference needs at least as
            // many pixels as capture, in the same order.
            saturation += std::hypot(p.cb, p.cr) / p.y;
            ++coloured;
        }
    }
    Rendering rendering;
    const double count = static_cast<double>(pixels);
    rendering.meanLuma = luma / count;
    rendering.linearLight = light / count;
    rendering.colourfulness = coloured > 0 ? saturation / static_cast<double>(coloured) : 0.0;
    // For 129600 pixels this is index 1296. The partial sort reorders lumas, so their positions no
    // longer match pixels afterwards.
    auto low = lumas.begin() + static_cast<std::ptrdiff_t>(pixels / 100);
    std::nth_element(lumas.begin(), low, lumas.end());
    rendering.lowLuma = *low;
    return rendering;
}

std::vector<float> RenderRgb(const Capture& capture, const Curves& curves) {
    std::vector<float> rgb(capture.rgb.size());
    for (size_t i = 0; i < capture.luma.size(); ++i) {
        const MappedPixel p = MapPixel(&capture.rgb[i * 3], capture.luma[i], curves);
        // The gamut step already fits the channels; the clamp catches float rounding at the
        // limits.
        rgb[i * 3] = std::clamp(p.y + 1.402f * p.cr, 0.0f, 1.0f);
        rgb[i * 3 + 1] = std::clamp(p.y - 0.344136f * p.cb - 0.714136f * p.cr, 0.0f, 1.0f);
        rgb[i * 3 + 2] = std::clamp(p.y + 1.772f * p.cb, 0.0f, 1.0f);
    }
    return rgb;
}

float SlopeAtWhite(const Curves& curves) {
    const float last = static_cast<float>(kTmsPoints - 1);
    // The transfer is g at the last point and 63/64 g one point earlier, 1/64 apart. Neutral gain
    // gives a slope of 1; a gain of 1.01 before a final 1 gives 0.37.
    return (curves.gain[kTmsPoints - 1] - (last - 1.0f) / last * curves.gain[kTmsPoints - 2]) * last;
}

}  // namespace KorvelReference
