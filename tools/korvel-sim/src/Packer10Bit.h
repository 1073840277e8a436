// The camera's packed 10-bit YUV 4:2:2 frame: each pixel pair is one 40-bit little-endian group of
// U, Y0, V, Y1 (10 bits each, U in the lowest bits), and every line is padded to a multiple of 128
// bytes. The simulator builds its frames in 10-bit planes and packs them; previews unpack them.
#ifndef KORVEL_SIM_PACKER_10BIT_H
#define KORVEL_SIM_PACKER_10BIT_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KorvelSim {

// Bytes per line of a packed frame: width * 2.5 rounded up to a multiple of 128.
uint32_t PackedStride(uint32_t width);
size_t PackedFrameBytes(uint32_t width, uint32_t height);

// 10-bit samples (0..1023); chroma has one U and one V per pixel pair. Width must be even.
struct Yuv422Planes {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint16_t> y;  // width * height
    std::vector<uint16_t> u;  // width / 2 * height
    std::vector<uint16_t> v;  // width / 2 * height

    void Resize(uint32_t newWidth, uint32_t newHeight);
};

// packed must hold PackedFrameBytes(planes.width, planes.height); line padding is written as 0.
void PackYuv422To10Bit(const Yuv422Planes& planes, uint8_t* packed);
void UnpackYuv422From10Bit(const uint8_t* packed, uint32_t width, uint32_t height, Yuv422Planes& planes);

}  // namespace KorvelSim

#endif
