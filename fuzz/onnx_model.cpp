// The host runtime's reading of an ONNX file: the signature reader on any bytes, and a model whose
// signature reads loaded through the runtime's interface (import, checks, trial run, unload).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFiles.h"
#include "OnnxSignature.h"
#include "nnx/NnxRuntime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nnx::OnnxSignature signature;
    std::string why;
    if (!nnx::ReadOnnxSignature(data, size, signature, why)) {
        return 0;
    }
    for (const nnx::OnnxValueInfo& value : signature.inputs) {
        (void)nnx::DescribeValue(value);
    }
    const std::string path = KorvelFuzz::ScratchPath("model.onnx");
    KorvelFuzz::WriteFile(path, data, size);
    NNModelManagerConfig config = {};
    NNModelManager* manager = NNModelManagerCreateWithConfig(&config);
    if (manager == nullptr) {
        KorvelFuzz::Finding("no model manager");
    }
    NNModelFileDesc file = {};
    file.modelName = "fuzz";
    file.modelPath = path.c_str();
    file.fileFormat = NN_FILE_FORMAT_ONNX;
    (void)NNModelLoadFromFiles(manager, &file, 1);
    if (NNModelUnload(manager) != NN_SUCCESS) {
        KorvelFuzz::Finding("the unload of a manager failed");
    }
    NNModelManagerDestroy(manager);
    return 0;
}
