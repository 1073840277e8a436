// One frame for KorvelProcess: a packed 10-bit UYVY image and the input records that go with it,
// filled with steady, neutral values (camera type 0, exposure products 1.0, no faces).
#ifndef KORVEL_TESTS_SUPPORT_NET_RUN_FRAME_H
#define KORVEL_TESTS_SUPPORT_NET_RUN_FRAME_H

#include <cstdint>
#include <memory>
#include <vector>

#include "Korvel.h"

namespace KorvelTest {

class NetRunFrame {
public:
    explicit NetRunFrame(uint16_t width = 448, uint16_t height = 340, uint16_t luma10 = 512);

    // Every sample of rows [firstRow, endRow) set to the 10-bit value.
    void FillRows(uint16_t firstRow, uint16_t endRow, uint16_t value10);
    void AddFace(uint32_t left, uint32_t top, uint32_t width, uint32_t height);
    void ClearFaces() { faces.faceNum = 0; }

    YuvFrame Yuv();
    KorvelInputInfo* Input() { return input.get(); }
    static uint32_t Stride(uint16_t width);

    uint16_t width;
    uint16_t height;
    std::vector<uint8_t> pixels;
    KorvelFaceInfo faces = {};
    KorvelAeInfo ae = {};
    std::unique_ptr<KorvelInputInfo> input;
};

}  // namespace KorvelTest

#endif
