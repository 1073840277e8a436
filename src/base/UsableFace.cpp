/*
 * Decides whether a face counts from its share of the reference area, the zoom and the capture
 * mode, keeping no state.
 */
#include "base/UsableFace.h"

#include "base/DomainCodes.h"

namespace KorvelSpace {
namespace {

constexpr float kFaceAreaRatioMin = 0.002F;
constexpr float kFaceZoomLimit = 20.0F;

}  // namespace

bool IsUsableFace(uint32_t faceWidth, uint32_t faceHeight, float refWidth, float refHeight, float zoomRatio,
                  int32_t captureMode) {
    // In 4000 x 3000, a 200 x 200 face gives 0.05 * 0.067 = 0.0033 and passes; 100 x 100 gives
    // 0.0008 and fails.
    float widthRatio = static_cast<float>(faceWidth) / refWidth;
    float heightRatio = static_cast<float>(faceHeight) / refHeight;
    return widthRatio * heightRatio > kFaceAreaRatioMin && zoomRatio < kFaceZoomLimit &&
           !IsCaptureMode(captureMode, kCaptureModeMacro);
}

}  // namespace KorvelSpace
