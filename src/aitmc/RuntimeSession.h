// The runtime objects of one network instance and every address into them: the model manager, the
// four tensors with their storage, the pre-processing source image and parameter set with the
// frame-size fields inside its raw block. Each object sits in a handle of its kind that knows its
// release call and, on release, forgets the object together with every address into it.
//
// No destructor releases anything: the owner releases the objects (AiTmcDestroy) while the call
// layer's library is open, and an unload the runtime refused leaves the manager to the runtime.
#ifndef KORVEL_AITMC_RUNTIME_SESSION_H
#define KORVEL_AITMC_RUNTIME_SESSION_H

#include <cstdint>

#include "nnrt/NNModelInterface.h"
#include "nnrt/NNRuntimeTypes.h"

namespace KorvelSpace {

// A tensor or image made by the runtime, and the storage the runtime handed out for it.
class TensorHandle {
public:
    TensorHandle() = default;
    TensorHandle(const TensorHandle&) = delete;
    TensorHandle& operator=(const TensorHandle&) = delete;
    TensorHandle(TensorHandle&& other) noexcept : tensor(other.tensor), data(other.data) {
        other.tensor = nullptr;
        other.data = nullptr;
    }
    TensorHandle& operator=(TensorHandle&&) = delete;
    ~TensorHandle() = default;

    NNTensorBuffer* Get() const { return tensor; }
    // Valid until the tensor is released; null before FetchData or when the runtime refused it.
    void* Data() const { return data; }
    // Takes what the runtime made (null when it refused); the handle holds nothing before.
    void Adopt(NNTensorBuffer* made) {
        tensor = made;
        data = nullptr;
    }
    void* FetchData(NNModelInterface& nnModel) {
        data = nnModel.NNTensorBufferGetData(tensor);
        return data;
    }
    void Release(NNModelInterface& nnModel) {
        if (tensor != nullptr) {
            nnModel.NNTensorBufferDestroy(tensor);
        }
        tensor = nullptr;
        data = nullptr;
    }

private:
    NNTensorBuffer* tensor = nullptr;
    void* data = nullptr;
};

// Fields inside the pre-processing raw block that follow the frame size.
struct AippFrameSizeFields {
    int32_t* srcW = nullptr;      // common source width
    int32_t* batchInW = nullptr;  // batch 0 input width
    int32_t* srcH = nullptr;
    int32_t* batchInH = nullptr;
};

// The pre-processing parameter set and the addresses kept inside its raw block.
class AippParaHandle {
public:
    AippParaHandle() = default;
    AippParaHandle(const AippParaHandle&) = delete;
    AippParaHandle& operator=(const AippParaHandle&) = delete;
    AippParaHandle(AippParaHandle&& other) noexcept : para(other.para), fields(other.fields) {
        other.para = nullptr;
        other.fields = AippFrameSizeFields{};
    }
    AippParaHandle& operator=(AippParaHandle&&) = delete;
    ~AippParaHandle() = default;

    NNTensorAippPara* Get() const { return para; }
    const AippFrameSizeFields& FrameSizeFields() const { return fields; }
    void Adopt(NNTensorAippPara* made) { para = made; }
    // The addresses must lie inside this parameter set's raw block.
    void KeepFrameSizeFields(const AippFrameSizeFields& inRawBlock) { fields = inRawBlock; }
    void Release(NNModelInterface& nnModel) {
        if (para != nullptr) {
            nnModel.NNTensorAipp_destroy(para);
        }
        para = nullptr;
        fields = AippFrameSizeFields{};
    }

private:
    NNTensorAippPara* para = nullptr;
    AippFrameSizeFields fields;
};

// The model manager. Its release unloads the model first; the runtime may refuse that, and then
// the handle keeps the manager for another try.
class ManagerHandle {
public:
    ManagerHandle() = default;
    ManagerHandle(const ManagerHandle&) = delete;
    ManagerHandle& operator=(const ManagerHandle&) = delete;
    ManagerHandle(ManagerHandle&& other) noexcept : manager(other.manager) { other.manager = nullptr; }
    ManagerHandle& operator=(ManagerHandle&&) = delete;
    ~ManagerHandle() = default;

    NNModelManager* Get() const { return manager; }
    void Adopt(NNModelManager* made) { manager = made; }
    // NN_ERROR_NONE also when there is no manager.
    NNErrorCode Release(NNModelInterface& nnModel) {
        if (manager == nullptr) {
            return NN_ERROR_NONE;
        }
        NNErrorCode code = nnModel.NNModelUnload(manager);
        if (code != NN_ERROR_NONE) {
            return code;
        }
        nnModel.NNModelManagerDestroy(manager);
        manager = nullptr;
        return NN_ERROR_NONE;
    }

private:
    NNModelManager* manager = nullptr;
};

struct RuntimeSession {
    explicit RuntimeSession(NNModelInterface& callLayer) : nnModel(callLayer) {}
    RuntimeSession(const RuntimeSession&) = delete;
    RuntimeSession& operator=(const RuntimeSession&) = delete;

    // Releases the pre-processing source image and forgets the run image that used it.
    void ReleaseSourceImage();
    // Releases every tensor and the parameter set, in that order, and forgets the run image; the
    // manager stays.
    void ReleaseTensorsAndParameters();
    // Unloads the model and destroys the manager. The runtime's refusal is returned and keeps the
    // manager for another call; NN_ERROR_NONE also when there is no manager.
    NNErrorCode ReleaseManager();

    NNModelInterface& nnModel;
    ManagerHandle modelManager;              // "modelManager" in messages
    NNTensorBuffer* runImgTensor = nullptr;  // not owned: inputImgTensor or srcBufAipp, chosen per frame
    TensorHandle inputImgTensor;             // only without aippEnable
    TensorHandle srcBufAipp;                 // only with aippEnable
    // Frame size srcBufAipp was last made for.
    int32_t srcBufAippC = 0;
    int32_t his_w = 0;
    int32_t his_h = 0;
    TensorHandle inputStatTensor;  // "Ipu_TmcIn2"
    TensorHandle inputFaceTensor;  // "Ipu_TmcInFace"
    TensorHandle outputTensor;     // "Ipu_TmcOut"
    // Not owned: inputImgTensor's storage, or srcBufAipp's after the first pre-processed frame.
    void* inputImgData = nullptr;
    AippParaHandle aippPara;
};

}  // namespace KorvelSpace

#endif
