// A capture as the camera delivers it, colour included: packed 10-bit YUV 4:2:2 (each pixel pair
// one 40-bit little-endian group U, Y0, V, Y1; rows rounded up to 128 bytes), with BT.601 chroma
// averaged over the pair, and optionally sensor noise on the luma. A network that sees chroma
// (the two-channel inputs) needs it to tell a colourless bright page from a colourful scene.
#ifndef KORVEL_TOOLS_MODELS_CAPTURE_FRAME_H
#define KORVEL_TOOLS_MODELS_CAPTURE_FRAME_H

#include <cstdint>
#include <random>
#include <vector>

#include "Korvel.h"
#include "ReferenceRendering.h"

namespace KorvelReference {

class CaptureFrame {
public:
    // `noise`, when given, adds Gaussian grain of 2 codes to every luma sample.
    explicit CaptureFrame(const Capture& capture, std::mt19937* noise = nullptr);

    YuvFrame Yuv() { return YuvFrame{kHeight, kWidth, packed_.data()}; }
    // The frame as the engine hands it to the runtime's pre-processing: 8-bit luma plane then an
    // interleaved U, V plane, rows of rowLength bytes (rowLength >= kWidth), samples >> 2.
    std::vector<uint8_t> SemiPlanar8(uint16_t rowLength) const;

private:
    std::vector<uint16_t> y_, u_, v_;  // u_, v_: one per pixel pair
    std::vector<uint8_t> packed_;
};

}  // namespace KorvelReference

#endif
