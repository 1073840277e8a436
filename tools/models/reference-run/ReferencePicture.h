// Pictures for the reference networks at kWidth x kHeight, kept in linear light so that they can be
// shown at any exposure: one generated here, or a photograph read and resized with OpenCV.
#ifndef KORVEL_TOOLS_MODELS_REFERENCE_PICTURE_H
#define KORVEL_TOOLS_MODELS_REFERENCE_PICTURE_H

#include <string>
#include <vector>

namespace KorvelReference {

constexpr float kGamma = 2.2f;

struct Picture {
    std::string name;           // the file name, or "generated"
    std::vector<float> linear;  // R, G, B interleaved, linear light
};

// A sunny scene: a bright sky with a sun, textured hills in the mid-tones, a dark foreground.
Picture GeneratedPicture();

// Generated scenes for the cases photographs rarely show on purpose.
enum class Scene {
    kDaylight,  // GeneratedPicture()
    kLowKey,    // a lit object with a specular highlight on a dark ground: dark, but not under-exposed
    kDusk,      // a twilight sky over dark hills with a few lit windows
    kNight,     // a black sky with a moon, stars and sensor noise
    kPaper,     // a printed page filling the frame: bright, nothing clipped, no colour
    kBacklit,   // a dark figure against a bright sky
    kColours,   // saturated patches on grey
};
Picture GeneratedScene(Scene scene);
const char* SceneName(Scene scene);
// False when the file cannot be read as a picture.
bool LoadPicture(const std::string& path, Picture& picture);

// Pixel i's encoded R, G, B in [0, 1] with the linear light scaled by `scale` and clipped.
void ExposedRgb(const Picture& picture, size_t i, float scale, float (&rgb)[3]);
inline float Luma(const float (&rgb)[3]) { return 0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2]; }
// Luma in [0, 1] of the picture at `ev` stops.
std::vector<float> ExposedLuma(const Picture& picture, float ev);

}  // namespace KorvelReference

#endif
