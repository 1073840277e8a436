// The pre-processing a raw block asks for, decoded and checked against the image it applies to.
#ifndef NNX_AIPP_SETTINGS_H
#define NNX_AIPP_SETTINGS_H

#include <cstdint>
#include <string>

#include "TensorBuffer.h"

namespace nnx {

constexpr int kAippChannels = 3;

struct AippSettings {
    bool yuvInput = false;  // format 8; otherwise luma (format 10)
    bool colourConvert = false;
    int32_t cropWidth = 0;  // region at the source's top-left corner
    int32_t cropHeight = 0;
    int32_t outputWidth = 0;  // equals the crop size when resizing is off
    int32_t outputHeight = 0;
    int16_t matrix[9] = {};
    int32_t uCentre = 0;
    int32_t vCentre = 0;
    float mean[kAippChannels] = {};
    float min[kAippChannels] = {};
    float varReci[kAippChannels] = {};
};

// Decodes `raw` (NN_AIPP_RAW_BLOCK_SIZE bytes) for `image`. On a refusal returns its code and says
// why: NN_INVALID_ARGUMENT for codes it does not know, NN_SHAPE_MISMATCH for sizes that do not fit.
NNErrorCode DecodeAippSettings(const uint8_t* raw, const NNTensorBuffer& image, AippSettings& settings,
                               std::string& why);

}  // namespace nnx

#endif
