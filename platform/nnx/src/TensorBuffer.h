// The runtime's tensors: plain tensors described by NNTensorBufferDesc and image tensors made for
// the pre-processing. Both own zero-filled storage for their whole life.
#ifndef NNX_TENSOR_BUFFER_H
#define NNX_TENSOR_BUFFER_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "nnx/NnxRuntime.h"

struct NNTensorBuffer {
    bool isImage = false;
    uint32_t batch = 0;
    uint32_t channels = 0;  // image tensors: 2 for YUV 4:2:2 semi-planar, 1 for luma
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t dataType = NN_TYPE_UINT8;
    NNImageFormat imageFormat = NN_IMAGE_LUMA;  // image tensors only
    size_t byteSize = 0;
    std::unique_ptr<uint8_t[]> storage;

    size_t ElementCount() const { return static_cast<size_t>(batch) * channels * height * width; }
};

namespace nnx {

constexpr size_t kMaxTensorBytes = size_t{256} << 20;

// Bytes per element of a type code, 0 for codes the runtime does not know.
size_t ElementSize(uint32_t dataType);
const char* TypeName(uint32_t dataType);

}  // namespace nnx

#endif
