/*
 * Builds a flat frame and the records for one call. The input record points at faces and ae inside
 * the same object, so the object must stay where it is while the input is in use.
 */
#include "NetRunFrame.h"

namespace KorvelTest {

NetRunFrame::NetRunFrame(uint16_t frameWidth, uint16_t frameHeight, uint16_t luma10)
    : width(frameWidth),
      height(frameHeight),
      pixels(static_cast<size_t>(Stride(frameWidth)) * frameHeight, 0),
      input(new KorvelInputInfo()) {
    FillRows(0, height, luma10);
    input->faceInfo = &faces;
    input->aeInfo = &ae;
    input->expo = 1;
    input->gain = 1;
    input->shortExpo = 1;
    input->shortGain = 1;
    input->zoomRatio = 1.0f;
    ae.luxIndex = 100.0f;
    ae.aeLV = 200;
}

uint32_t NetRunFrame::Stride(uint16_t frameWidth) {
    // Width 448 needs 1120 bytes, which rounds up to 1152.
    return (static_cast<uint32_t>(frameWidth) * 2 * 10 / 8 + 127u) & ~127u;
}

void NetRunFrame::FillRows(uint16_t firstRow, uint16_t endRow, uint16_t value10) {
    // Four equal 10-bit samples packed little-endian into five bytes.
    uint64_t group = 0;
    for (int sample = 0; sample < 4; ++sample) {
        // Value 512 sets bits 9, 19, 29 and 39, so the five bytes become 00 02 08 20 80.
        group |= static_cast<uint64_t>(value10 & 0x3FF) << (10 * sample);
    }
    for (uint32_t row = firstRow; row < endRow && row < height; ++row) {
        uint8_t* line = pixels.data() + static_cast<size_t>(row) * Stride(width);
        for (uint32_t pair = 0; pair < width / 2u; ++pair) {
            for (int byte = 0; byte < 5; ++byte) {
                line[pair * 5 + byte] = static_cast<uint8_t>(group >> (8 * byte));
            }
        }
    }
}

void NetRunFrame::AddFace(uint32_t left, uint32_t top, uint32_t faceWidth, uint32_t faceHeight) {
    // Faces beyond KORVEL_MAX_FACES are dropped without notice.
    if (faces.faceNum < KORVEL_MAX_FACES) {
        faces.faceRect[faces.faceNum++] = KorvelFaceRect{left, top, faceWidth, faceHeight};
    }
}

YuvFrame NetRunFrame::Yuv() { return YuvFrame{height, width, pixels.data()}; }

}  // namespace KorvelTest
