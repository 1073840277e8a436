/*
 * Supplies test pictures in linear light, either painted from formulas or read from a photograph,
 * and exposes them. Colours are designed or loaded as encoded values and raised to kGamma for
 * storage; ExposedRgb() scales that light, clips it and encodes it again. Scenes are painted by
 * small functions of the relative position, which PaintScene() calls for each pixel.
 * GeneratedScene() selects among them and falls back to the daylight picture.
 */
#include "ReferencePicture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>

#include "ReferenceNetworkRun.h"

namespace KorvelReference {

namespace {

constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;

}  // namespace

Picture GeneratedPicture() {
    Picture picture{"generated", std::vector<float>(kPixels * 3)};
    for (uint16_t y = 0; y < kHeight; ++y) {
        for (uint16_t x = 0; x < kWidth; ++x) {
            const float u = static_cast<float>(x) / kWidth;
            const float v = static_cast<float>(y) / kHeight;
            // The product of sines lies in [-1, 1], which keeps the texture between 0.25 and 0.75.
            const float texture =
                0.5f + 0.25f * std::sin(40.0f * u + 7.0f * v) * std::sin(23.0f * v - 11.0f * u);
            float rgb[3];
            if (v < 0.35f) {
                // The radius is measured in fractions of width and height alike, so the sun spans
                // 24 pixels sideways but 13.5 up and down.
                const float sun = std::hypot(u - 0.75f, v - 0.12f) < 0.05f ? 0.3f : 0.0f;
                rgb[0] = 0.55f + 0.3f * v + sun;
                rgb[1] = 0.7f + 0.2f * v + sun;
                rgb[2] = 0.92f + sun;
            } else if (v < 0.75f) {
                rgb[0] = 0.25f + 0.35f * texture;
                rgb[1] = 0.35f + 0.4f * texture;
                rgb[2] = 0.15f + 0.2f * texture;
            } else {
                rgb[0] = rgb[1] = rgb[2] = 0.06f + 0.2f * texture * (1.0f - v);
            }
            for (int c = 0; c < 3; ++c) {
                // Only the upper end needs a limit here: the sun lifts blue to 1.22, while no
                // branch produces a negative colour.
                picture.linear[(static_cast<size_t>(y) * kWidth + x) * 3 + c] =
                    std::pow(std::min(rgb[c], 1.0f), kGamma);
            }
        }
    }
    return picture;
}

namespace {

using Rgb = std::array<float, 3>;

// Fills the picture from an encoded colour per pixel (u, v in [0, 1)), converted to linear light.
template <typename Paint>
Picture PaintScene(const char* name, Paint paint) {
    Picture picture{name, std::vector<float>(kPixels * 3)};
    for (uint16_t y = 0; y < kHeight; ++y) {
        for (uint16_t x = 0; x < kWidth; ++x) {
            // Pixels are painted row by row, one call each; a paint function that draws random
            // numbers depends on this order to repeat its picture.
            const Rgb rgb = paint(static_cast<float>(x) / kWidth, static_cast<float>(y) / kHeight);
            for (int c = 0; c < 3; ++c) {
                // The lower clamp matters as much as the upper one, since noise can push a dark
                // colour below zero and a fractional power of a negative number is NaN.
                picture.linear[(static_cast<size_t>(y) * kWidth + x) * 3 + c] =
                    std::pow(std::clamp(rgb[c], 0.0f, 1.0f), kGamma);
            }
        }
    }
    return picture;
}

// Distance in picture heights, so that circles stay round.
float Distance(float u, float v, float cu, float cv) {
    // A step of 0.1 in u is 48 pixels, or 0.178 picture heights.
    return std::hypot((u - cu) * kWidth / kHeight, v - cv);
}

Picture LowKey() {
    return PaintScene("low-key", [](float u, float v) -> Rgb {
        const float d = Distance(u, v, 0.5f, 0.5f);
        if (d >= 0.27f) {
            return {0.07f, 0.06f, 0.06f};
        }
        // Shading is centred up and left of the object's middle, falling from 0.95 there to about
        // 0.17 at the far edge, so it stays positive over the whole disc.
        const float shade = 0.35f + 0.6f * (1.0f - Distance(u, v, 0.45f, 0.42f) / 0.3f);
        // The glint drives red to about 1.35, which PaintScene() clips to 1.
        const float glint = Distance(u, v, 0.44f, 0.4f) < 0.03f ? 0.5f : 0.0f;
        return {shade * 0.95f + glint, shade * 0.75f + glint, shade * 0.55f + glint};
    });
}

Picture Dusk() {
    return PaintScene("dusk", [](float u, float v) -> Rgb {
        // The ridge line moves between 0.49 and 0.61 of the height.
        const float hill = 0.55f + 0.06f * std::sin(9.0f * u);
        if (v > hill) {
            const int column = static_cast<int>(u * kWidth) / 24;
            const int row = static_cast<int>(v * kHeight) / 20;
            // With 20-pixel rows, row 13 is the only one that passes both tests, so the windows
            // sit in the bottom ten lines, one in every fifth 24-pixel column.
            const bool window = v > 0.75f && column % 5 == 0 && row % 4 == 1;
            return window ? Rgb{0.9f, 0.75f, 0.4f} : Rgb{0.05f, 0.05f, 0.07f};
        }
        const float h = v / 0.6f;
        return {0.10f + 0.45f * h * h, 0.10f + 0.22f * h * h, 0.28f + 0.05f * h};
    });
}

Picture Night() {
    // The fixed seed restarts the sequence on every call, so repeated calls give the same picture.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::normal_distribution<float> noise(0.0f, 0.012f);
    return PaintScene("night", [&](float u, float v) -> Rgb {
        // Both draws happen at every pixel, even where the ground or the moon hides a star, so
        // changing those shapes does not shift the noise elsewhere. The same n goes to all three
        // channels, which makes the grain grey.
        const float n = noise(random);
        const bool star = unit(random) < 0.002f;
        Rgb rgb{0.03f, 0.035f, 0.06f};
        if (v > 0.8f) {
            rgb = {0.02f, 0.02f, 0.02f};
        } else if (Distance(u, v, 0.3f, 0.25f) < 0.07f) {
            rgb = {0.92f, 0.92f, 0.88f};
        } else if (star) {
            rgb = {0.8f, 0.8f, 0.85f};
        }
        return {rgb[0] + n, rgb[1] + n, rgb[2] + n};
    });
}

Picture Paper() {
    return PaintScene("paper", [](float u, float v) -> Rgb {
        const int x = static_cast<int>(u * kWidth);
        const int y = static_cast<int>(v * kHeight);
        // Text lines are 8 pixels high and repeat every 36. One 14-pixel cell in nine stays blank,
        // leaving words of 112 pixels inside the page margins.
        const bool text = y % 36 < 8 && (x / 14) % 9 != 0 && u > 0.08f && u < 0.92f && v > 0.1f && v < 0.9f;
        return text ? Rgb{0.25f, 0.25f, 0.27f} : Rgb{0.9f, 0.89f, 0.86f};
    });
}

Picture Backlit() {
    return PaintScene("backlit", [](float u, float v) -> Rgb {
        // The head reaches down to 0.34 of the height and the body starts at 0.3, so they join
        // into one figure.
        if ((std::fabs(u - 0.5f) < 0.15f && v > 0.3f) || Distance(u, v, 0.5f, 0.22f) < 0.12f) {
            return {0.18f, 0.14f, 0.12f};
        }
        return {0.93f, 0.95f, 0.98f};
    });
}

Picture Colours() {
    return PaintScene("colours", [](float u, float v) -> Rgb {
        const Rgb patches[] = {{0.85f, 0.1f, 0.1f}, {0.1f, 0.7f, 0.15f}, {0.15f, 0.25f, 0.85f},
                               {0.9f, 0.8f, 0.1f},  {0.8f, 0.2f, 0.7f},  {0.1f, 0.7f, 0.75f}};
        // Since u and v stay below 1, column is at most 2 and row at most 1, and the patch index
        // ends at 5.
        const int column = static_cast<int>(u * 3.0f);
        const int row = static_cast<int>(v * 2.0f);
        const float cu = u * 3.0f - static_cast<float>(column);
        const float cv = v * 2.0f - static_cast<float>(row);
        if (cu > 0.1f && cu < 0.9f && cv > 0.1f && cv < 0.9f) {
            return patches[row * 3 + column];
        }
        return {0.45f, 0.45f, 0.45f};
    });
}

}  // namespace

Picture GeneratedScene(Scene scene) {
    switch (scene) {
        case Scene::kLowKey:
            return LowKey();
        case Scene::kDusk:
            return Dusk();
        case Scene::kNight:
            return Night();
        case Scene::kPaper:
            return Paper();
        case Scene::kBacklit:
            return Backlit();
        case Scene::kColours:
            return Colours();
        case Scene::kDaylight:
            // Leaving the switch hands daylight, and any value outside the enumeration, to the
            // final return.
            break;
    }
    return GeneratedPicture();
}

// These strings repeat the names the scene functions store in Picture::name; change both together.
const char* SceneName(Scene scene) {
    switch (scene) {
        case Scene::kLowKey:
            return "low-key";
        case Scene::kDusk:
            return "dusk";
        case Scene::kNight:
            return "night";
        case Scene::kPaper:
            return "paper";
        case Scene::kBacklit:
            return "backlit";
        case Scene::kColours:
            return "colours";
        case Scene::kDaylight:
            break;
    }
    return "generated";
}

bool LoadPicture(const std::string& path, Picture& picture) {
    // A failed read returns before anything is written, so the caller's picture keeps its content.
    const cv::Mat bgr = cv::imread(path, cv::IMREAD_COLOR);
    if (bgr.empty()) {
        return false;
    }
    cv::Mat resized;
    // The whole photograph is stretched to the frame size without keeping its aspect ratio, and
    // averaged in encoded values, before the conversion to linear light.
    cv::resize(bgr, resized, cv::Size(kWidth, kHeight), 0, 0, cv::INTER_AREA);
    const size_t slash = path.find_last_of('/');
    picture.name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    picture.linear.resize(kPixels * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const cv::Vec3b p = resized.at<cv::Vec3b>(y, x);
            for (int c = 0; c < 3; ++c) {
                // OpenCV stores B, G, R, so index 2 - c yields R first.
                picture.linear[(static_cast<size_t>(y) * kWidth + x) * 3 + c] =
                    std::pow(p[2 - c] / 255.0f, kGamma);
            }
        }
    }
    return true;
}

void ExposedRgb(const Picture& picture, size_t i, float scale, float (&rgb)[3]) {
    for (int c = 0; c < 3; ++c) {
        // Clipping happens in linear light, per channel, before encoding: at scale 0.25 full white
        // becomes about 0.53, while at scale 4 a linear 0.5 saturates at 1.
        rgb[c] = std::pow(std::min(picture.linear[i * 3 + c] * scale, 1.0f), 1.0f / kGamma);
    }
}

std::vector<float> ExposedLuma(const Picture& picture, float ev) {
    // One stop doubles the light, so ev = -2 gives a scale of 0.25.
    const float scale = std::exp2(ev);
    std::vector<float> luma(kPixels);
    for (size_t i = 0; i < luma.size(); ++i) {
        float rgb[3];
        ExposedRgb(picture, i, scale, rgb);
        luma[i] = Luma(rgb);
    }
    return luma;
}

}  // namespace KorvelReference
