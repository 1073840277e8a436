// A model manager: the configuration it was made with and at most one loaded ONNX model with the
// blobs that carry its inputs and outputs between runs.
#ifndef NNX_MODEL_MANAGER_H
#define NNX_MODEL_MANAGER_H

#include <opencv2/dnn.hpp>
#include <string>
#include <vector>

#include "AippImage.h"
#include "OnnxSignature.h"
#include "nnx/NnxRuntime.h"

struct NNModelManager {
    NNModelManagerConfig config{};
    bool loaded = false;
    std::string modelName;
    std::string modelPath;
    nnx::OnnxSignature signature;
    cv::dnn::Net net;
    std::vector<cv::String> outputNames;
    std::vector<cv::Mat> inputBlobs;  // reused run after run while the sizes stay
    std::vector<cv::Mat> outputBlobs;
    nnx::AippScratch aippScratch;
};

namespace nnx {

// The interface hands managers out as const, but they are ours, created mutable, and a run changes
// their blobs; this is the one place that says so.
inline NNModelManager& Mutable(const NNModelManager& manager) { return const_cast<NNModelManager&>(manager); }

}  // namespace nnx

#endif
