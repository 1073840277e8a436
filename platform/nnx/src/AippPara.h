// A pre-processing parameter set: its raw block, written by the caller and read at every run.
#ifndef NNX_AIPP_PARA_H
#define NNX_AIPP_PARA_H

#include <cstdint>

#include "nnx/NnxRuntime.h"

struct NNTensorAippPara {
    uint32_t batchCount = 1;
    alignas(8) uint8_t raw[NN_AIPP_RAW_BLOCK_SIZE] = {};
};

#endif
