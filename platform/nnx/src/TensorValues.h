// Moving values between tensors of any element type and the model's float32 blobs.
#ifndef NNX_TENSOR_VALUES_H
#define NNX_TENSOR_VALUES_H

#include "TensorBuffer.h"

namespace nnx {

// Writes the tensor's ElementCount() values to `out`: floats unchanged, integers divided by their
// full scale (255 or 65535).
void ReadAsFloat(const NNTensorBuffer& tensor, float* out);

// Stores tensor.ElementCount() values: floats unchanged, integers as round(clamp(v, 0, 1) x full
// scale), NaN as 0.
void WriteFromFloat(const float* values, NNTensorBuffer& tensor);

}  // namespace nnx

#endif
