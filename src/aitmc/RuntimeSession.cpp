#include "aitmc/RuntimeSession.h"

namespace KorvelSpace {

namespace {

void ReleaseTensor(NNModelInterface& nnModel, NNTensorBuffer*& tensor) {
    if (tensor != nullptr) {
        nnModel.NNTensorBufferDestroy(tensor);
        tensor = nullptr;
    }
}

}  // namespace

void RuntimeSession::ReleaseSourceImage() {
    if (srcBufAipp == nullptr) {
        return;
    }
    ReleaseTensor(nnModel, srcBufAipp);
    srcBufAippData = nullptr;
    runImgTensor = nullptr;
    inputImgData = nullptr;
}

void RuntimeSession::ReleaseTensorsAndParameters() {
    for (NNTensorBuffer** tensor :
         {&inputImgTensor, &srcBufAipp, &inputStatTensor, &inputFaceTensor, &outputTensor}) {
        ReleaseTensor(nnModel, *tensor);
    }
    if (aippPara != nullptr) {
        nnModel.NNTensorAipp_destroy(aippPara);
        aippPara = nullptr;
    }
    // Nothing may point into released runtime memory, also when the unload that follows is refused.
    runImgTensor = nullptr;
    inputImgData = nullptr;
    srcBufAippData = nullptr;
    inputStatData = nullptr;
    inputFaceData = nullptr;
    outputData = nullptr;
    aippSrcW = nullptr;
    aippBatchInW = nullptr;
    aippSrcH = nullptr;
    aippBatchInH = nullptr;
}

NNErrorCode RuntimeSession::ReleaseManager() {
    if (modelManager == nullptr) {
        return NN_ERROR_NONE;
    }
    NNErrorCode code = nnModel.NNModelUnload(modelManager);
    if (code != NN_ERROR_NONE) {
        return code;
    }
    nnModel.NNModelManagerDestroy(modelManager);
    modelManager = nullptr;
    return NN_ERROR_NONE;
}

}  // namespace KorvelSpace
