// IEEE 754 half precision, as the pre-processing parameters carry their normalisation values.
#ifndef NNX_HALF_FLOAT_H
#define NNX_HALF_FLOAT_H

#include <cstdint>

namespace nnx {

float HalfToFloat(uint16_t bits);

}  // namespace nnx

#endif
