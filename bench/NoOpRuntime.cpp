// A runtime that does nothing: the run-frame benchmark's libnnx.so, so that a frame's time is the
// library's work alone. Objects hold only their storage (zero-filled, as large as the runtime's own
// would be); loads and runs succeed at once and leave the outputs as they are.
#include <cstdlib>

#include "nnrt/NNRuntimeTypes.h"

namespace {

struct Object {
    void* storage = nullptr;
};

constexpr size_t kRawBlockSize = 256;

size_t ElementSize(uint32_t typeCode) {
    switch (typeCode) {
        case NN_TENSOR_TYPE_UINT8:
            return 1;
        case NN_TENSOR_TYPE_UINT16:
            return 2;
        default:
            return 4;
    }
}

Object* NewObject(size_t storageSize) {
    Object* object = new Object;
    // As an allocator gives it: 16-byte aligned, not necessarily to a cache line.
    object->storage = storageSize == 0 ? nullptr : std::calloc(storageSize, 1);
    return object;
}

void DeleteObject(void* handle) {
    Object* object = static_cast<Object*>(handle);
    if (object != nullptr) {
        std::free(object->storage);
        delete object;
    }
}

void* StorageOf(const void* handle) {
    return handle == nullptr ? nullptr : static_cast<const Object*>(handle)->storage;
}

}  // namespace

extern "C" {

NNModelManager* NNModelManagerCreateWithConfig(const NNModelManagerConfig*) {
    return reinterpret_cast<NNModelManager*>(NewObject(0));
}

NNErrorCode NNModelLoadFromFiles(const NNModelManager*, const NNModelFileDesc*, uint32_t) {
    return NN_ERROR_NONE;
}

NNTensorBuffer* NNTensorBufferCreateWithConfig(const NNModelManager*, const NNTensorBufferDesc* desc) {
    size_t size = ElementSize(desc->dataType);
    for (uint32_t extent : desc->extent) {
        size *= extent;
    }
    return reinterpret_cast<NNTensorBuffer*>(NewObject(size));
}

NNTensorBuffer* NNTImageBufferCreate(const NNModelManager*, int32_t batch, int32_t height, int32_t width,
                                     NNImageFormat format) {
    const size_t channels = format == NN_IMAGE_YUV422_SEMIPLANAR ? 2 : 1;
    return reinterpret_cast<NNTensorBuffer*>(NewObject(
        static_cast<size_t>(batch) * static_cast<size_t>(height) * static_cast<size_t>(width) * channels));
}

void* NNTensorBufferGetData(const NNTensorBuffer* tensor) { return StorageOf(tensor); }

NNTensorAippPara* NNTensorAipp_create(const NNModelManager*, uint32_t) {
    return reinterpret_cast<NNTensorAippPara*>(NewObject(kRawBlockSize));
}

void* NNTensorAipp_getRawBuffer(NNTensorAippPara* para) { return StorageOf(para); }

NNErrorCode NNModelManager_runAippModel(const NNModelManager*, NNTensorBuffer**, uint32_t, NNTensorAippPara**,
                                        uint32_t, NNTensorBuffer**, uint32_t, int32_t, const char*) {
    return NN_ERROR_NONE;
}

NNErrorCode NNModelRun(const NNModelManager*, const char*, NNTensorBuffer**, uint32_t, NNTensorBuffer**,
                       uint32_t, int32_t) {
    return NN_ERROR_NONE;
}

void NNTensorBufferDestroy(NNTensorBuffer* tensor) { DeleteObject(tensor); }

void NNTensorAipp_destroy(NNTensorAippPara* para) { DeleteObject(para); }

NNErrorCode NNModelUnload(const NNModelManager*) { return NN_ERROR_NONE; }

void NNModelManagerDestroy(NNModelManager* manager) { DeleteObject(manager); }

}  // extern "C"
