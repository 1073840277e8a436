/*
 * Makes pictures in linear light and encodes them again at a chosen exposure. Both sources raise
 * encoded channel values to kGamma and store them row by row. ExposedRgb scales and clips before
 * applying the inverse power, and ExposedLuma repeats that for each pixel, giving the row layout
 * that MeanBeforeAfter indexes.
 */
#include "ReferencePicture.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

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
            // The product of sines stays within -1 to 1, so texture stays within 0.25 to 0.75.
            const float texture =
                0.5f + 0.25f * std::sin(40.0f * u + 7.0f * v) * std::sin(23.0f * v - 11.0f * u);
            float rgb[3];
            if (v < 0.35f) {
                // u and v are each scaled to their own side, so the radius of 0.05 spans 48 pixels
                // across but 27 down.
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
                // Blue inside the sun reaches 1.22, so it is clipped before the power to keep
                // linear light at most 1.
                picture.linear[(static_cast<size_t>(y) * kWidth + x) * 3 + c] =
                    std::pow(std::min(rgb[c], 1.0f), kGamma);
            }
        }
    }
    return picture;
}

bool LoadPicture(const std::string& path, Picture& picture) {
    const cv::Mat bgr = cv::imread(path, cv::IMREAD_COLOR);
    if (bgr.empty()) {
        return false;
    }
    cv::Mat resized;
    // Both sides are forced to the frame size, so a photograph of another shape is stretched.
    cv::resize(bgr, resized, cv::Size(kWidth, kHeight), 0, 0, cv::INTER_AREA);
    const size_t slash = path.find_last_of('/');
    picture.name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    picture.linear.resize(kPixels * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const cv::Vec3b p = resized.at<cv::Vec3b>(y, x);
            for (int c = 0; c < 3; ++c) {
                // OpenCV stores B, G, R; 2 - c turns that into R, G, B.
                picture.linear[(static_cast<size_t>(y) * kWidth + x) * 3 + c] =
                    std::pow(p[2 - c] / 255.0f, kGamma);
            }
        }
    }
    return true;
}

void ExposedRgb(const Picture& picture, size_t i, float scale, float (&rgb)[3]) {
    for (int c = 0; c < 3; ++c) {
        // Linear 0.25 at one stop up becomes 0.5 and encodes to about 0.73. The clip acts on the
        // scaled value only, so the picture can be exposed again.
        rgb[c] = std::pow(std::min(picture.linear[i * 3 + c] * scale, 1.0f), 1.0f / kGamma);
    }
}

std::vector<float> ExposedLuma(const Picture& picture, float ev) {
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
