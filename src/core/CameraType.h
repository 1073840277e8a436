// Camera types that change what the library does (the cameraType of the init and input records).
#ifndef KORVEL_CORE_CAMERA_TYPE_H
#define KORVEL_CORE_CAMERA_TYPE_H

#include <cstdint>

namespace KorvelSpace {

inline bool IsFrontCamera(uint32_t cameraType) { return cameraType == 4 || cameraType == 5; }

}  // namespace KorvelSpace

#endif
