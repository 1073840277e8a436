// A packed 10-bit YUV 4:2:2 frame as the camera delivers it (groups of U, Y0, V, Y1 in five bytes,
// rows rounded up to 128 bytes), painted once with a luma ramp and a brighter block.
#ifndef KORVEL_SOAK_PACKED_FRAME_H
#define KORVEL_SOAK_PACKED_FRAME_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Korvel.h"

namespace KorvelSoak {

class PackedFrame {
public:
    PackedFrame(uint16_t width, uint16_t height);
    YuvFrame Yuv() { return YuvFrame{height_, width_, pixels_.data()}; }
    uint16_t Width() const { return width_; }
    uint16_t Height() const { return height_; }

private:
    uint16_t width_;
    uint16_t height_;
    std::vector<uint8_t> pixels_;
};

}  // namespace KorvelSoak

#endif
