/*
 * Carries one inference from the caller's tensors to the caller's tensors on a loaded model. Both
 * exported functions pack their arguments into a RunRequest and call Run inside Guarded, so an
 * exception becomes an error code. Run checks the handles and output shapes, fills one float blob
 * per model input, runs the network forward and copies the results out. The blobs and the
 * pre-processing scratch live in the manager and are reused by later runs. A failing step reports
 * its reason and ends the run with its code.
 */
#include <string>

#include "AippImage.h"
#include "AippPara.h"
#include "AippSettings.h"
#include "ApiGuard.h"
#include "ModelManager.h"
#include "NnxReport.h"
#include "ShapeFit.h"
#include "TensorBuffer.h"
#include "TensorValues.h"

namespace nnx {
namespace {

Extents ExtentsOf(const NNTensorBuffer& tensor) {
    return Extents{tensor.batch, tensor.channels, tensor.height, tensor.width};
}

// Both entry points reduce to this one form. It holds the caller's pointers without owning them,
// so it is good only for the duration of the call.
struct RunRequest {
    const char* function;
    const char* modelName;
    NNTensorBuffer** inputs;
    uint32_t inputCount;
    const NNTensorAippPara* para;  // applies to input 0 when set
    NNTensorBuffer** outputs;
    uint32_t outputCount;
};

// Has to come first: the later steps index the signature by tensor number and dereference the
// tensors without checking again.
NNErrorCode CheckHandles(const NNModelManager& manager, const RunRequest& run) {
    if (!manager.loaded) {
        Report(run.function, "no model loaded");
        return NN_WRONG_STATE;
    }
    // The null test must stay ahead of the comparison, because comparing a std::string with a null
    // char pointer is undefined.
    if (run.modelName == nullptr || manager.modelName != run.modelName) {
        Report(run.function, "model name '%s' is not the loaded '%s'",
               run.modelName == nullptr ? "(null)" : run.modelName, manager.modelName.c_str());
        return NN_INVALID_ARGUMENT;
    }
    // A null array is refused whatever count came with it, and is reported as 0 inputs.
    if (run.inputs == nullptr || run.inputCount != manager.signature.inputs.size()) {
        Report(run.function, "%u inputs given, the model takes %zu",
               run.inputs == nullptr ? 0u : run.inputCount, manager.signature.inputs.size());
        return NN_INVALID_ARGUMENT;
    }
    if (run.outputs == nullptr || run.outputCount != manager.signature.outputs.size()) {
        Report(run.function, "%u outputs given, the model gives %zu",
               run.outputs == nullptr ? 0u : run.outputCount, manager.signature.outputs.size());
        return NN_INVALID_ARGUMENT;
    }
    for (uint32_t i = 0; i < run.inputCount; ++i) {
        if (run.inputs[i] == nullptr) {
            Report(run.function, "input %u is null", i);
            return NN_INVALID_ARGUMENT;
        }
    }
    for (uint32_t i = 0; i < run.outputCount; ++i) {
        if (run.outputs[i] == nullptr) {
            Report(run.function, "output %u is null", i);
            return NN_INVALID_ARGUMENT;
        }
    }
    return NN_SUCCESS;
}

// Decodes the raw block afresh on each call, so parameters changed between runs take effect. The
// pixel work starts only once the settings are accepted and their result fits the declared input.
NNErrorCode FillPreprocessedInput(NNModelManager& manager, const RunRequest& run, cv::Mat& blob) {
    const NNTensorBuffer& image = *run.inputs[0];
    const OnnxValueInfo& declared = manager.signature.inputs[0];
    AippSettings settings;
    std::string why;
    const NNErrorCode decoded = DecodeAippSettings(run.para->raw, image, settings, why);
    if (decoded != NN_SUCCESS) {
        Report(run.function, "pre-processing refused: %s", why.c_str());
        return decoded;
    }
    // The shape comes from the settings, not from the image: an output height of 224 and width of
    // 320 give 1 x 3 x 224 x 320, with the batch fixed at 1.
    const Extents produced{1, static_cast<uint32_t>(kAippChannels),
                           static_cast<uint32_t>(settings.outputHeight),
                           static_cast<uint32_t>(settings.outputWidth)};
    std::vector<int> sizes;
    if (!FitShape(declared.dims, produced, sizes)) {
        Report(run.function, "pre-processing gives %s, model input is %s", DescribeExtents(produced).c_str(),
               DescribeValue(declared).c_str());
        return NN_SHAPE_MISMATCH;
    }
    // create keeps the present allocation when size and type are unchanged. The data pointer is
    // taken after it, since a new size may move the buffer.
    blob.create(static_cast<int>(sizes.size()), sizes.data(), CV_32F);
    RunAipp(settings, image, manager.aippScratch, blob.ptr<float>());
    return NN_SUCCESS;
}

// Handles each input that has no parameter set, including input 0 when none was given. An image
// tensor is therefore refused here.
NNErrorCode FillPlainInput(const NNModelManager& manager, const RunRequest& run, uint32_t index,
                           cv::Mat& blob) {
    const NNTensorBuffer& tensor = *run.inputs[index];
    const OnnxValueInfo& declared = manager.signature.inputs[index];
    if (tensor.isImage) {
        Report(run.function, "input %u is an image tensor, which needs a pre-processing parameter set",
               index);
        return NN_SHAPE_MISMATCH;
    }
    std::vector<int> sizes;
    if (!FitShape(declared.dims, ExtentsOf(tensor), sizes)) {
        Report(run.function, "input %u %s does not fit model input %s", index,
               DescribeExtents(ExtentsOf(tensor)).c_str(), DescribeValue(declared).c_str());
        return NN_SHAPE_MISMATCH;
    }
    blob.create(static_cast<int>(sizes.size()), sizes.data(), CV_32F);
    ReadAsFloat(tensor, blob.ptr<float>());
    return NN_SUCCESS;
}

// Runs before the inputs are filled, so a badly shaped output is refused without paying for an
// inference. Only FitShape's verdict matters; the sizes are discarded.
NNErrorCode CheckOutputs(const NNModelManager& manager, const RunRequest& run) {
    for (uint32_t i = 0; i < run.outputCount; ++i) {
        const NNTensorBuffer& tensor = *run.outputs[i];
        std::vector<int> sizes;
        if (tensor.isImage || !FitShape(manager.signature.outputs[i].dims, ExtentsOf(tensor), sizes)) {
            Report(run.function, "output %u %s%s does not fit model output %s", i,
                   DescribeExtents(ExtentsOf(tensor)).c_str(), tensor.isImage ? " (an image tensor)" : "",
                   DescribeValue(manager.signature.outputs[i]).c_str());
            return NN_SHAPE_MISMATCH;
        }
    }
    return NN_SUCCESS;
}

NNErrorCode StoreOutputs(const NNModelManager& manager, const RunRequest& run) {
    // Every output is checked before any is written, so a refused run leaves all of them as they were.
    for (uint32_t i = 0; i < run.outputCount; ++i) {
        const cv::Mat& blob = manager.outputBlobs[i];
        // Tests what the network really produced, which the declared shape checked earlier may not
        // settle. Only the number of values is compared: a 1 x 1000 blob fills a 1 x 1000 x 1 x 1
        // tensor. The copy reads through a single float pointer, hence the need for continuous
        // CV_32F data.
        if (blob.type() != CV_32F || !blob.isContinuous() || blob.total() != run.outputs[i]->ElementCount()) {
            Report(run.function, "model output %u gave %zu values, the tensor holds %zu", i, blob.total(),
                   run.outputs[i]->ElementCount());
            return NN_SHAPE_MISMATCH;
        }
    }
    for (uint32_t i = 0; i < run.outputCount; ++i) {
        WriteFromFloat(manager.outputBlobs[i].ptr<float>(), *run.outputs[i]);
    }
    return NN_SUCCESS;
}

NNErrorCode Run(const NNModelManager* handle, const RunRequest& run) {
    if (handle == nullptr) {
        Report(run.function, "null manager");
        return NN_INVALID_ARGUMENT;
    }
    // A run changes the manager's blobs, scratch and network and takes no lock here, so runs on
    // the same manager must not overlap.
    NNModelManager& manager = Mutable(*handle);
    NNErrorCode result = CheckHandles(manager, run);
    if (result == NN_SUCCESS) {
        result = CheckOutputs(manager, run);
    }
    // Stops at the first input that fails. Blobs filled before it keep their new contents, but no
    // output tensor has been written yet.
    for (uint32_t i = 0; i < run.inputCount && result == NN_SUCCESS; ++i) {
        cv::Mat& blob = manager.inputBlobs[i];
        result = (i == 0 && run.para != nullptr) ? FillPreprocessedInput(manager, run, blob)
                                                 : FillPlainInput(manager, run, i, blob);
        if (result == NN_SUCCESS) {
            manager.net.setInput(blob, manager.signature.inputs[i].name);
        }
    }
    if (result != NN_SUCCESS) {
        return result;
    }
    // Caught here rather than left to Guarded so that the message names inference as the step that
    // failed; the returned code is the same.
    try {
        manager.net.forward(manager.outputBlobs, manager.outputNames);
    } catch (const std::exception& error) {
        Report(run.function, "inference failed: %s", error.what());
        return NN_MODEL_ERROR;
    }
    return StoreOutputs(manager, run);
}

}  // namespace
}  // namespace nnx

extern "C" NNErrorCode NNModelManager_runAippModel(const NNModelManager* manager, NNTensorBuffer** inputs,
                                                   uint32_t inputCount, NNTensorAippPara** paras,
                                                   uint32_t paraCount, NNTensorBuffer** outputs,
                                                   uint32_t outputCount, [[maybe_unused]] int32_t timeout,
                                                   const char* modelName) {
    // The host runs to completion on the CPU: there is no accelerator queue for a timeout to bound.
    constexpr const char* kFunction = "NNModelManager_runAippModel";
    // With paraCount 0 the array is not looked at and may be null; with 1 it must exist, though
    // its single entry may be null.
    if (paraCount > 1 || (paraCount == 1 && paras == nullptr)) {
        nnx::Report(kFunction, "%u parameter sets%s (0 or 1)", paraCount,
                    paras == nullptr ? " in a null array" : "");
        return NN_INVALID_ARGUMENT;
    }
    // A null parameter set runs the image input like any other tensor.
    const NNTensorAippPara* para = paraCount == 1 ? paras[0] : nullptr;
    const nnx::RunRequest run{kFunction, modelName, inputs, inputCount, para, outputs, outputCount};
    return nnx::Guarded(kFunction, NN_MODEL_ERROR, [&]() { return nnx::Run(manager, run); });
}

// Passes no parameter set, so every input takes the plain path and an image tensor is refused with
// NN_SHAPE_MISMATCH.
extern "C" NNErrorCode NNModelRun(const NNModelManager* manager, const char* modelName,
                                  NNTensorBuffer** inputs, uint32_t inputCount, NNTensorBuffer** outputs,
                                  uint32_t outputCount, [[maybe_unused]] int32_t timeout) {
    // As above: no accelerator queue on the host.
    constexpr const char* kFunction = "NNModelRun";
    const nnx::RunRequest run{kFunction, modelName, inputs, inputCount, nullptr, outputs, outputCount};
    return nnx::Guarded(kFunction, NN_MODEL_ERROR, [&]() { return nnx::Run(manager, run); });
}
