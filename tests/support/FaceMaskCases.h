// Face-mask rows run on the input cooking and on whole frames through a handle: one face in
// reference coordinates (four times the 448 x 340 frame) and the block of the 56 x 43 mask it
// marks.
#ifndef KORVEL_TESTS_SUPPORT_FACE_MASK_CASES_H
#define KORVEL_TESTS_SUPPORT_FACE_MASK_CASES_H

#include <cstdint>

namespace KorvelTest {

constexpr uint32_t kFaceRefW = 4 * 448;
constexpr uint32_t kFaceRefH = 4 * 340;

struct FaceMaskCase {
    const char* name;
    float faceRoiRatioHigh;
    uint32_t left;
    uint32_t top;
    uint32_t width;
    uint32_t height;
    // The marked block: rows firstRow..endRow - 1, columns firstColumn..endColumn - 1.
    int firstRow;
    int endRow;
    int firstColumn;
    int endColumn;
};

// L 14, N 28, T 11, M 22.
inline const FaceMaskCase kWholeFrameFace = {
    "whole frame, shrunk about its centre", 0.25F, 0, 0, kFaceRefW, kFaceRefH, 11, 33, 14, 42};
// l 0.9, w 0.5 cut to 0.1: columns 50 to 55; t 0, h 0.1: rows 0 to 3.
inline const FaceMaskCase kFacePastTheRightEdge = {
    "past the right edge", 0.25F, kFaceRefW * 9 / 10, 0, kFaceRefW / 2, kFaceRefH / 10, 0, 4, 50, 56};

inline const FaceMaskCase kFaceMaskCases[] = {kWholeFrameFace, kFacePastTheRightEdge};

}  // namespace KorvelTest

#endif
