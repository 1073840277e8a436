// Which detected faces are large enough to matter: the same test steers the network choice and
// tells a network that the frame holds a face.
#ifndef KORVEL_BASE_USABLE_FACE_H
#define KORVEL_BASE_USABLE_FACE_H

#include <cstdint>

namespace KorvelSpace {

// The face detector's coordinates are this many times the frame size in each direction.
constexpr uint32_t kFaceCoordinateScale = 4;

// A face of faceWidth x faceHeight, in coordinates of refWidth x refHeight, counts when it covers
// more than 0.002 of that area, while the zoom is below 20 and the capture mode is not the macro mode.
bool IsUsableFace(uint32_t faceWidth, uint32_t faceHeight, float refWidth, float refHeight, float zoomRatio,
                  int32_t captureMode);

}  // namespace KorvelSpace

#endif
