/*
 * Accepts a face by its share of the reference area, the zoom and the capture mode: 40 x 40 in
 * 1000 x 1000 gives 0.0016 and is refused, 50 x 50 gives 0.0025 and passes.
 */
#include "core/UsableFace.h"

#include "base/DomainCodes.h"

namespace KorvelSpace {
namespace {

constexpr float FACE_AREA_RATIO_MIN = 0.002F;
constexpr float FACE_ZOOM_LIMIT = 20.0F;

}  // namespace

bool IsUsableFace(uint32_t faceWidth, uint32_t faceHeight, float refWidth, float refHeight, float zoomRatio,
                  int32_t captureMode) {
    float widthRatio = static_cast<float>(faceWidth) / refWidth;
    float heightRatio = static_cast<float>(faceHeight) / refHeight;
    return widthRatio * heightRatio > FACE_AREA_RATIO_MIN && zoomRatio < FACE_ZOOM_LIMIT &&
           !IsCaptureMode(captureMode, kCaptureModeMacro);
}

}  // namespace KorvelSpace
