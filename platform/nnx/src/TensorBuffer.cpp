/*
 * Makes, exposes and frees tensors behind a C interface. Both creators check their arguments,
 * build the object under a unique_ptr, fill in type and extents, and pass it to WithStorage, which
 * allocates the bytes and gives ownership to the caller. A refusal on the way is reported and
 * returns null, and the unique_ptr frees the half-built tensor. What a creator returns must go
 * back through NNTensorBufferDestroy.
 */
#include "TensorBuffer.h"

#include <initializer_list>
#include <new>

#include "NnxReport.h"

namespace nnx {

size_t ElementSize(uint32_t dataType) {
    switch (dataType) {
        case NN_TYPE_FLOAT32:
            return sizeof(float);
        case NN_TYPE_UINT8:
            return sizeof(uint8_t);
        case NN_TYPE_UINT16:
            return sizeof(uint16_t);
        default:
            return 0;
    }
}

const char* TypeName(uint32_t dataType) {
    switch (dataType) {
        case NN_TYPE_FLOAT32:
            return "float32";
        case NN_TYPE_UINT8:
            return "uint8";
        case NN_TYPE_UINT16:
            return "uint16";
        default:
            return "unknown";
    }
}

namespace {

// Allocates zero-filled storage of `bytes` (1 to kMaxTensorBytes); null when that fails.
NNTensorBuffer* WithStorage(std::unique_ptr<NNTensorBuffer> tensor, uint64_t bytes, const char* function) {
    // The 64-bit size is checked before it is narrowed to size_t. The cap also keeps
    // ElementCount() from overflowing.
    if (bytes == 0 || bytes > kMaxTensorBytes) {
        Report(function, "storage of %llu bytes refused (at most %zu)",
               static_cast<unsigned long long>(bytes), kMaxTensorBytes);
        return nullptr;
    }
    tensor->byteSize = static_cast<size_t>(bytes);
    // The trailing parentheses zero the array. The nothrow form turns an allocation failure into
    // null, so no exception crosses the C interface.
    tensor->storage.reset(new (std::nothrow) uint8_t[tensor->byteSize]());
    if (!tensor->storage) {
        Report(function, "out of memory for %zu bytes", tensor->byteSize);
        return nullptr;
    }
    // Ownership leaves the unique_ptr only here, after the last step that can fail.
    return tensor.release();
}

}  // namespace
}  // namespace nnx

extern "C" NNTensorBuffer* NNTensorBufferCreateWithConfig(const NNModelManager* manager,
                                                          const NNTensorBufferDesc* desc) {
    constexpr const char* kFunction = "NNTensorBufferCreateWithConfig";
    // The manager is only checked for null; the tensor keeps no link to it.
    if (manager == nullptr || desc == nullptr) {
        nnx::Report(kFunction, "null %s", manager == nullptr ? "manager" : "description");
        return nullptr;
    }
    const size_t elementSize = nnx::ElementSize(desc->dataType);
    if (elementSize == 0) {
        nnx::Report(kFunction, "unknown element type code %u", desc->dataType);
        return nullptr;
    }
    if (desc->memoryFlag > 1) {
        nnx::Report(kFunction, "unknown memory flag %u", desc->memoryFlag);
        return nullptr;
    }
    if (desc->batch == 0 || desc->channels == 0 || desc->width == 0 || desc->height == 0) {
        nnx::Report(kFunction, "empty extent (%u, %u, %u, %u)", desc->batch, desc->channels, desc->width,
                    desc->height);
        return nullptr;
    }
    std::unique_ptr<NNTensorBuffer> tensor(new (std::nothrow) NNTensorBuffer());
    if (!tensor) {
        nnx::Report(kFunction, "out of memory");
        return nullptr;
    }
    tensor->batch = desc->batch;
    tensor->channels = desc->channels;
    tensor->width = desc->width;
    tensor->height = desc->height;
    tensor->dataType = desc->dataType;
    // Each factor is below 2^32, so the product of two fits; stop as soon as the cap is passed.
    uint64_t bytes = elementSize;
    // With float32 and extents (1, 100000, 10000, 10) the product reaches 4,000,000,000 at the
    // height and the loop stops. WithStorage then refuses it, so the size it reports may leave out
    // later extents.
    for (uint32_t extent : {desc->batch, desc->channels, desc->height, desc->width}) {
        bytes *= extent;
        if (bytes > nnx::kMaxTensorBytes) {
            break;
        }
    }
    return nnx::WithStorage(std::move(tensor), bytes, kFunction);
}

extern "C" NNTensorBuffer* NNTImageBufferCreate(const NNModelManager* manager, int32_t batch, int32_t height,
                                                int32_t width, NNImageFormat format) {
    constexpr const char* kFunction = "NNTImageBufferCreate";
    if (manager == nullptr) {
        nnx::Report(kFunction, "null manager");
        return nullptr;
    }
    if (format != NN_IMAGE_LUMA && format != NN_IMAGE_YUV422_SEMIPLANAR) {
        nnx::Report(kFunction, "unknown image format %d", static_cast<int>(format));
        return nullptr;
    }
    // The sizes arrive signed, so negative ones must be refused before the casts to uint32_t
    // below, which would turn them into huge extents.
    if (batch != 1 || width <= 0 || height <= 0) {
        nnx::Report(kFunction, "batch %d, width %d, height %d refused (batch 1 and sizes of at least 1)",
                    batch, width, height);
        return nullptr;
    }
    std::unique_ptr<NNTensorBuffer> tensor(new (std::nothrow) NNTensorBuffer());
    if (!tensor) {
        nnx::Report(kFunction, "out of memory");
        return nullptr;
    }
    tensor->isImage = true;
    tensor->batch = 1;
    // Semi-planar 4:2:2 has a luma plane followed by an interleaved U/V plane of the same byte
    // size, hence two channels: 8 x 6 pixels take 96 bytes.
    tensor->channels = format == NN_IMAGE_YUV422_SEMIPLANAR ? 2 : 1;
    tensor->height = static_cast<uint32_t>(height);
    tensor->width = static_cast<uint32_t>(width);
    tensor->dataType = NN_TYPE_UINT8;
    tensor->imageFormat = format;
    // Two positive int32_t values times 2 stay below 2^63, so this product needs no early stop.
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * tensor->channels;
    return nnx::WithStorage(std::move(tensor), bytes, kFunction);
}

extern "C" void* NNTensorBufferGetData(const NNTensorBuffer* tensor) {
    if (tensor == nullptr) {
        nnx::Report("NNTensorBufferGetData", "null tensor");
        return nullptr;
    }
    // The tensor keeps ownership: the pointer is valid until NNTensorBufferDestroy. It is writable
    // even though the tensor is const.
    return tensor->storage.get();
}

// Deleting null does nothing, and the storage goes with the object.
extern "C" void NNTensorBufferDestroy(NNTensorBuffer* tensor) { delete tensor; }
