#include "aitmc/RuntimeSession.h"

namespace KorvelSpace {

void RuntimeSession::ReleaseSourceImage() {
    if (srcBufAipp.Get() == nullptr) {
        return;
    }
    srcBufAipp.Release(nnModel);
    // The run image pointed into it.
    runImgTensor = nullptr;
    inputImgData = nullptr;
}

void RuntimeSession::ReleaseTensorsAndParameters() {
    for (TensorHandle* tensor :
         {&inputImgTensor, &srcBufAipp, &inputStatTensor, &inputFaceTensor, &outputTensor}) {
        tensor->Release(nnModel);
    }
    aippPara.Release(nnModel);
    // Nothing may point into released runtime memory, also when the unload that follows is refused.
    runImgTensor = nullptr;
    inputImgData = nullptr;
}

NNErrorCode RuntimeSession::ReleaseManager() { return modelManager.Release(nnModel); }

}  // namespace KorvelSpace
