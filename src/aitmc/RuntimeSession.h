// The runtime objects of one network instance and every address into them: the model manager, the
// four tensors with their storage, the pre-processing source image and parameter set with the
// frame-size fields inside its raw block. They are released here only, through the instance's call
// layer, and whatever pointed into a released object is forgotten with it.
//
// The destructor releases nothing: the owner releases the objects (AiTmcDestroy) while the call
// layer's library is open, and an unload the runtime refused leaves the manager to the runtime.
#ifndef KORVEL_AITMC_RUNTIME_SESSION_H
#define KORVEL_AITMC_RUNTIME_SESSION_H

#include <cstdint>

#include "nnrt/NNModelInterface.h"
#include "nnrt/NNRuntimeTypes.h"

namespace KorvelSpace {

struct RuntimeSession {
    explicit RuntimeSession(NNModelInterface& callLayer) : nnModel(callLayer) {}
    RuntimeSession(const RuntimeSession&) = delete;
    RuntimeSession& operator=(const RuntimeSession&) = delete;

    // Releases the pre-processing source image and forgets its storage and the run image that
    // used it.
    void ReleaseSourceImage();
    // Releases every tensor and the parameter set, in that order, and forgets every address into
    // them; the manager stays.
    void ReleaseTensorsAndParameters();
    // Unloads the model and destroys the manager. The runtime's refusal is returned and keeps the
    // manager for another call; NN_ERROR_NONE also when there is no manager.
    NNErrorCode ReleaseManager();

    NNModelInterface& nnModel;
    NNModelManager* modelManager = nullptr;    // "modelManager" in messages
    NNTensorBuffer* runImgTensor = nullptr;    // not owned: inputImgTensor or srcBufAipp, chosen per frame
    NNTensorBuffer* inputImgTensor = nullptr;  // only without aippEnable
    NNTensorBuffer* srcBufAipp = nullptr;      // only with aippEnable
    // Frame size srcBufAipp was last made for.
    int32_t srcBufAippC = 0;
    int32_t his_w = 0;
    int32_t his_h = 0;
    NNTensorBuffer* inputStatTensor = nullptr;  // "Ipu_TmcIn2"
    NNTensorBuffer* inputFaceTensor = nullptr;  // "Ipu_TmcInFace"
    NNTensorBuffer* outputTensor = nullptr;     // "Ipu_TmcOut"
    // Storage of the tensors above, valid until the tensor is released.
    void* inputImgData = nullptr;  // inputImgTensor's, or srcBufAipp's after the first pre-processed frame
    void* srcBufAippData = nullptr;
    void* inputStatData = nullptr;
    void* inputFaceData = nullptr;
    void* outputData = nullptr;
    NNTensorAippPara* aippPara = nullptr;
    // Fields inside the pre-processing raw block that follow the frame size.
    int32_t* aippSrcW = nullptr;      // common source width
    int32_t* aippBatchInW = nullptr;  // batch 0 input width
    int32_t* aippSrcH = nullptr;
    int32_t* aippBatchInH = nullptr;
};

}  // namespace KorvelSpace

#endif
