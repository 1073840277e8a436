// The runtime operations as ordinary methods. Each method forwards to the runtime function of the
// same name, with its arguments unchanged, through the instance's own library wrapper.
#ifndef KORVEL_NNRT_NN_MODEL_INTERFACE_H
#define KORVEL_NNRT_NN_MODEL_INTERFACE_H

#include <cstdint>

#include "nnrt/KorvelLibWrapper.h"
#include "nnrt/NNRuntimeTypes.h"

namespace KorvelSpace {

class NNModelInterface {
public:
    NNModelInterface() = default;
    NNModelInterface(const NNModelInterface&) = delete;
    NNModelInterface& operator=(const NNModelInterface&) = delete;

    NNModelManager* NNModelManagerCreateWithConfig(const NNModelManagerConfig* config);
    NNErrorCode NNModelLoadFromFiles(const NNModelManager* manager, const NNModelFileDesc* files,
                                     uint32_t fileCount);
    NNTensorBuffer* NNTensorBufferCreateWithConfig(const NNModelManager* manager,
                                                   const NNTensorBufferDesc* desc);
    NNTensorBuffer* NNTImageBufferCreate(const NNModelManager* manager, int32_t batch, int32_t height,
                                         int32_t width, NNImageFormat format);
    void* NNTensorBufferGetData(const NNTensorBuffer* tensor);
    NNTensorAippPara* NNTensorAipp_create(const NNModelManager* manager, uint32_t batchCount);
    void* NNTensorAipp_getRawBuffer(NNTensorAippPara* para);
    NNErrorCode NNModelManager_runAippModel(const NNModelManager* manager, NNTensorBuffer** inputs,
                                            uint32_t inputCount, NNTensorAippPara** paras, uint32_t paraCount,
                                            NNTensorBuffer** outputs, uint32_t outputCount, int32_t timeout,
                                            const char* modelName);
    NNErrorCode NNModelRun(const NNModelManager* manager, const char* modelName, NNTensorBuffer** inputs,
                           uint32_t inputCount, NNTensorBuffer** outputs, uint32_t outputCount,
                           int32_t timeout);
    void NNTensorBufferDestroy(NNTensorBuffer* tensor);
    void NNTensorAipp_destroy(NNTensorAippPara* para);
    NNErrorCode NNModelUnload(const NNModelManager* manager);
    void NNModelManagerDestroy(NNModelManager* manager);

    // False when the runtime lacks a function that gives back what the others make: objects made
    // then could never be released, nor the model unloaded.
    bool CanReleaseObjects();

private:
    KorvelLibWrapper libWrapper;
};

}  // namespace KorvelSpace

#endif
