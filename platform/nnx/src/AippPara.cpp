/*
 * Makes, hands out and frees the parameter set whose raw bytes a caller fills before a run; the
 * caller owns it from creation until destroy.
 */
#include "AippPara.h"

#include <new>

#include "NnxReport.h"

extern "C" NNTensorAippPara* NNTensorAipp_create(const NNModelManager* manager, uint32_t batchCount) {
    constexpr const char* kFunction = "NNTensorAipp_create";
    if (manager == nullptr) {
        nnx::Report(kFunction, "null manager");
        return nullptr;
    }
    // The raw block describes batch 0 only.
    if (batchCount != 1) {
        nnx::Report(kFunction, "batch count %u refused (only 1)", batchCount);
        return nullptr;
    }
    // Starts with a zeroed raw block. The nothrow form turns a failed allocation into null, as no
    // exception may leave a C function.
    NNTensorAippPara* para = new (std::nothrow) NNTensorAippPara();
    if (para == nullptr) {
        nnx::Report(kFunction, "out of memory");
    }
    return para;
}

extern "C" void* NNTensorAipp_getRawBuffer(NNTensorAippPara* para) {
    if (para == nullptr) {
        nnx::Report("NNTensorAipp_getRawBuffer", "null parameter set");
        return nullptr;
    }
    return para->raw;
}

extern "C" void NNTensorAipp_destroy(NNTensorAippPara* para) { delete para; }
