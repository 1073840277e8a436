/*
 * Creates model managers and loads, unloads and destroys the one ONNX model each can hold. A load
 * reads the file into memory, extracts and checks the declared inputs and outputs, lets OpenCV
 * import the network, and runs it once on zeros when all input sizes are fixed. The loaded flag is
 * set only after those steps, and a failed load is wiped by the same routine that serves
 * unloading. Exceptions during creation and loading are turned into failure results at the C
 * functions. A manager must be unloaded before it can take another model.
 */
#include "ModelManager.h"

#include <cstdio>
#include <memory>
#include <new>

#include "ApiGuard.h"
#include "NnxReport.h"
#include "ShapeFit.h"

namespace nnx {
namespace {

constexpr long kMaxModelBytes = 1L << 30;

// Takes the most significant byte as index 0: for 0x41424344, index 0 shifts by 24 and gives 'A',
// index 3 shifts by 0 and gives 'D'. Unprintable bytes become dots so that they cannot garble the
// report line.
char FourCcChar(uint32_t code, int index) {
    const char c = static_cast<char>((code >> (24 - 8 * index)) & 0xFFu);
    return c >= 0x20 && c < 0x7F ? c : '.';
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes, std::string& why) {
    // The file is closed on every return path by the pointer's deleter, which is not called when
    // the open failed and the pointer is null.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), &std::fclose);
    if (!file) {
        why = "cannot open the model file";
        return false;
    }
    if (std::fseek(file.get(), 0, SEEK_END) != 0) {
        why = "cannot seek in the model file";
        return false;
    }
    const long size = std::ftell(file.get());
    // The last condition also does work: it moves back to the start after the seek to the end that
    // measured the size. Without it the read below would find no bytes.
    if (size <= 0 || size > kMaxModelBytes || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        why = "model file empty, unreadable or larger than 1 GiB";
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        why = "short read of the model file";
        return false;
    }
    return true;
}

// What the runtime can bind: float32 everywhere, inputs of rank 2 to 4 (the importer's blobs),
// outputs of rank at most 4.
bool CheckSignature(const OnnxSignature& signature, std::string& why) {
    if (signature.inputs.empty() || signature.outputs.empty()) {
        why = "the model declares no inputs or no outputs";
        return false;
    }
    for (const OnnxValueInfo& input : signature.inputs) {
        if (input.elementType != kOnnxFloat || input.dims.size() < 2 || input.dims.size() > kMaxRank) {
            why = "input " + DescribeValue(input) + " is not a float32 tensor of rank 2 to 4";
            return false;
        }
        // No tensor of this runtime could feed a larger input, and the trial run would allocate
        // whatever the file declares.
        uint64_t bytes = sizeof(float);
        for (int64_t dim : input.dims) {
            const uint64_t extent = dim == kSymbolicDim ? 1 : static_cast<uint64_t>(dim);
            // Dividing the limit avoids overflow in the product. For 1x3x8192x8192 the running
            // size goes 4, 12, 98304; the limit of 268435456 divided by 98304 is 2730, so the last
            // 8192 is refused. The signature reader leaves only positive or symbolic dimensions,
            // so the divisor is never zero. A symbolic dimension counts as 1 because its size is
            // known only at a run.
            if (extent > kMaxTensorBytes / bytes) {
                why = "input " + DescribeValue(input) + " is larger than 256 MiB";
                return false;
            }
            bytes *= extent;
        }
    }
    for (const OnnxValueInfo& output : signature.outputs) {
        if (output.elementType != kOnnxFloat || output.dims.size() > kMaxRank) {
            why = "output " + DescribeValue(output) + " is not a float32 tensor of rank at most 4";
            return false;
        }
    }
    return true;
}

// Decides whether a trial run is possible: a symbolic dimension gives no size to allocate. Such a
// model meets its first execution at the caller's first run.
bool AllDimsFixed(const OnnxSignature& signature) {
    for (const OnnxValueInfo& input : signature.inputs) {
        for (int64_t dim : input.dims) {
            if (dim == kSymbolicDim) {
                return false;
            }
        }
    }
    return true;
}

// One run on zeros, so that a model the importer takes but cannot execute (an unused input, an
// unsupported broadcast) is refused at load and not on the first frame.
void TryRun(NNModelManager& manager) {
    for (size_t i = 0; i < manager.signature.inputs.size(); ++i) {
        const std::vector<int64_t>& dims = manager.signature.inputs[i].dims;
        // Narrowing to int loses nothing, since the byte limit in CheckSignature keeps each fixed
        // dimension at or below 2^26.
        const std::vector<int> sizes(dims.begin(), dims.end());
        manager.inputBlobs[i].create(static_cast<int>(sizes.size()), sizes.data(), CV_32F);
        manager.inputBlobs[i].setTo(0.0f);
        manager.net.setInput(manager.inputBlobs[i], manager.signature.inputs[i].name);
    }
    // An exception from the network is not caught here; it ends the load as a model error in
    // NNModelLoadFromFiles.
    manager.net.forward(manager.outputBlobs, manager.outputNames);
}

std::string DescribeSignature(const OnnxSignature& signature) {
    std::string text = "inputs";
    for (const OnnxValueInfo& input : signature.inputs) {
        text += " " + DescribeValue(input);
    }
    text += "; outputs";
    for (const OnnxValueInfo& output : signature.outputs) {
        text += " " + DescribeValue(output);
    }
    return text;
}

// Fills the manager step by step and may stop or throw halfway, so the caller has to reset it with
// Forget unless the result is success.
NNErrorCode Load(NNModelManager& manager, const NNModelFileDesc& file) {
    constexpr const char* kFunction = "NNModelLoadFromFiles";
    if (file.modelName == nullptr || file.modelName[0] == '\0' || file.modelPath == nullptr) {
        Report(kFunction, "model name or path missing");
        return NN_INVALID_ARGUMENT;
    }
    if (file.fileFormat != NN_FILE_FORMAT_ONNX) {
        Report(kFunction, "unknown file format code 0x%08X (only 'ONNX')", file.fileFormat);
        return NN_INVALID_ARGUMENT;
    }
    std::vector<uint8_t> bytes;
    std::string why;
    // The order matters: each step uses what the one before produced, and the first to fail leaves
    // its reason in the text. The signature is thus checked before OpenCV sees the bytes.
    if (!ReadWholeFile(file.modelPath, bytes, why) ||
        !ReadOnnxSignature(bytes.data(), bytes.size(), manager.signature, why) ||
        !CheckSignature(manager.signature, why)) {
        Report(kFunction, "'%s': %s", file.modelPath, why.c_str());
        return NN_MODEL_ERROR;
    }
    manager.net = cv::dnn::readNetFromONNX(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    manager.net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    manager.net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    // The names follow the signature's order, so output blob i of a run belongs to declared output
    // i, which is how the results are matched to the caller's tensors.
    manager.outputNames.clear();
    for (const OnnxValueInfo& output : manager.signature.outputs) {
        manager.outputNames.push_back(output.name);
    }
    // One blob per declared input, by index; the trial run below already writes to them.
    manager.inputBlobs.resize(manager.signature.inputs.size());
    if (AllDimsFixed(manager.signature)) {
        TryRun(manager);
    }
    manager.modelName = file.modelName;
    manager.modelPath = file.modelPath;
    manager.loaded = true;
    Report(kFunction, "model '%s' loaded from '%s' (format level %u): %s", file.modelName, file.modelPath,
           file.formatLevel, DescribeSignature(manager.signature).c_str());
    return NN_SUCCESS;
}

// Returns the manager to its unloaded state but keeps its configuration. It also works on a
// half-filled manager or one that never held a model.
void Forget(NNModelManager& manager) noexcept {
    manager.loaded = false;
    manager.modelName.clear();
    manager.modelPath.clear();
    manager.signature = OnnxSignature();
    manager.outputNames.clear();
    manager.inputBlobs.clear();
    manager.outputBlobs.clear();
    manager.aippScratch = AippScratch();
    try {
        manager.net = cv::dnn::Net();
    } catch (...) {
        // The manager already counts as empty; the old network goes with the manager.
    }
}

}  // namespace
}  // namespace nnx

extern "C" NNModelManager* NNModelManagerCreateWithConfig(const NNModelManagerConfig* config) {
    constexpr const char* kFunction = "NNModelManagerCreateWithConfig";
    if (config == nullptr) {
        nnx::Report(kFunction, "null configuration");
        return nullptr;
    }
    return nnx::Guarded(kFunction, static_cast<NNModelManager*>(nullptr), [config]() {
        // The smart pointer frees the manager if anything throws before release, after which it
        // belongs to the caller until NNModelManagerDestroy.
        std::unique_ptr<NNModelManager> manager(new NNModelManager());
        manager->config = *config;
        const uint32_t family = config->deviceFamily;
        nnx::Report(
            kFunction,
            "manager %p: device kind %u, variant %u, family '%c%c%c%c', option %u, queue %u, float16 %u; "
            "runs on the CPU in float32",
            static_cast<void*>(manager.get()), config->deviceKind, config->deviceVariant,
            nnx::FourCcChar(family, 0), nnx::FourCcChar(family, 1), nnx::FourCcChar(family, 2),
            nnx::FourCcChar(family, 3), config->option44, config->queuePriority, config->float16Precision);
        return manager.release();
    });
}

extern "C" NNErrorCode NNModelLoadFromFiles(const NNModelManager* manager, const NNModelFileDesc* files,
                                            uint32_t fileCount) {
    constexpr const char* kFunction = "NNModelLoadFromFiles";
    if (manager == nullptr || files == nullptr) {
        nnx::Report(kFunction, "null %s", manager == nullptr ? "manager" : "file description");
        return NN_INVALID_ARGUMENT;
    }
    if (fileCount != 1) {
        nnx::Report(kFunction, "file count %u refused (one model per manager)", fileCount);
        return NN_INVALID_ARGUMENT;
    }
    NNModelManager& target = nnx::Mutable(*manager);
    // This refusal returns before the cleanup below, so a second load attempt leaves the model
    // already held untouched.
    if (target.loaded) {
        nnx::Report(kFunction, "manager %p already holds model '%s'", static_cast<const void*>(manager),
                    target.modelName.c_str());
        return NN_WRONG_STATE;
    }
    const NNErrorCode result =
        nnx::Guarded(kFunction, NN_MODEL_ERROR, [&]() { return nnx::Load(target, *files); });
    if (result != NN_SUCCESS) {
        nnx::Forget(target);
    }
    return result;
}

extern "C" NNErrorCode NNModelUnload(const NNModelManager* manager) {
    if (manager == nullptr) {
        nnx::Report("NNModelUnload", "null manager");
        return NN_INVALID_ARGUMENT;
    }
    // Nothing loaded is not an error: creation failures tear down through this call.
    nnx::Forget(nnx::Mutable(*manager));
    return NN_SUCCESS;
}

extern "C" void NNModelManagerDestroy(NNModelManager* manager) { delete manager; }
