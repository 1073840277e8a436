// The two small network inputs besides the image: the statistics vector ("Ipu_TmcIn2") and the
// face mask ("Ipu_TmcInFace"). Each template has one instance per input element type (uint8_t and
// float): 0/255 or 0.0/1.0 in the mask, bytes or normalised floats in the statistics.
#ifndef KORVEL_AITMC_NET_INPUT_COOK_H
#define KORVEL_AITMC_NET_INPUT_COOK_H

#include <cstddef>
#include <cstdint>

#include "Korvel.h"
#include "aitmc/AiTmcInfo.h"
#include "aitmc/AiTmcParam.h"

namespace KorvelSpace {

// The scene index handed to the network ("senseindex") and the divisor that normalises it.
struct SceneIndex {
    uint8_t index;
    float divisor;
};
SceneIndex GetSceneIndex(const AiTmcInfo& info);

// Fills the statistics and, with useFaceRect, the face mask. faceRefW/H: the size face
// rectangles are given in. 1 when the mask cannot be written.
template <typename T>
KorvelResult CookInputBuffer(T* statistics, T* faceMask, const AiTmcParam& param, const AiTmcInfo& info,
                             const Frame& frame, uint32_t faceRefW, uint32_t faceRefH,
                             const KorvelInputInfo* input);

// Zeroes byteCount bytes of the mask.
template <typename T>
KorvelResult ClearFaceRect(T* faceMask, size_t byteCount);

// Marks every face of info in the mask, each shrunk about its centre to at most faceRoiRatioHigh
// of the frame and clipped to the frame.
template <typename T>
KorvelResult FillFaceRect(T* faceMask, const AiTmcParam& param, const AiTmcInfo& info, uint32_t faceRefW,
                          uint32_t faceRefH);

}  // namespace KorvelSpace

#endif
