// The typed part of creation: model manager, model file and the four tensors, once per pair of
// input and output element types.
#include <cstdint>
#include <type_traits>

#include "aitmc/AiTmc.h"
#include "aitmc/AiTmcVariant.h"
#include "base/KorvelLog.h"

namespace KorvelSpace {

namespace {

// Maps an element type to the runtime's tensor code at compile time. The assertion sits in the
// last branch, which is discarded for uint8_t and uint16_t, so it stops the build only for a type
// that is none of the three.
template <typename T>
constexpr uint32_t TensorTypeCode() {
    if constexpr (std::is_same<T, uint8_t>::value) {
        return NN_TENSOR_TYPE_UINT8;
    } else if constexpr (std::is_same<T, uint16_t>::value) {
        return NN_TENSOR_TYPE_UINT16;
    } else {
        static_assert(std::is_same<T, float>::value, "tensor elements are uint8, uint16 or float");
        return NN_TENSOR_TYPE_FLOAT;
    }
}

// The leading extent is fixed at 1, so callers pass only the other three, in the order the runtime
// will see them.
NNTensorBufferDesc MakeTensorDesc(uint32_t extent1, uint32_t extent2, uint32_t extent3, uint32_t dataType,
                                  uint32_t cacheable) {
    NNTensorBufferDesc desc{};
    desc.extent[0] = 1;
    desc.extent[1] = extent1;
    desc.extent[2] = extent2;
    desc.extent[3] = extent3;
    desc.dataType = dataType;
    desc.cacheable = cacheable;
    return desc;
}

// Widens with the sign kept: 448 stays 448, while a negative field wraps to a huge extent, -1
// giving 4294967295 and not 65535.
uint32_t Extent(int16_t value) { return static_cast<uint32_t>(static_cast<int32_t>(value)); }

}  // namespace

// Accepts uint8 input with uint8, uint16 or float output, and float input with float output. A
// refused pair still compiles and fails at run time with 1; float in and uint8 out would log 4/1,
// the element sizes.
template <typename In, typename Out>
KorvelResult DataTypeCheck() {
    constexpr bool supported = (std::is_same<In, uint8_t>::value &&
                                (std::is_same<Out, uint8_t>::value || std::is_same<Out, float>::value ||
                                 std::is_same<Out, uint16_t>::value)) ||
                               (std::is_same<In, float>::value && std::is_same<Out, float>::value);
    if (!supported) {
        KORVEL_LOG(LOG_ERROR, ai, "unsupported element types %zu/%zu\n", sizeof(In), sizeof(Out));
        return 1;
    }
    return 0;
}

// Fills the descriptions only; no runtime object is made here. With the default parameters the
// extents are 1,3,448,340 for the image, 1,1,1,1 for the statistics, 1,1,56,43 for the face mask
// and 1,99,1,1 for the output. The three inputs share In's code and only the output takes Out's.
template <typename In, typename Out>
KorvelResult InitTensorBuffer(NNTensorBufferDesc& imgDesc, NNTensorBufferDesc& statDesc,
                              NNTensorBufferDesc& faceDesc, NNTensorBufferDesc& outDesc,
                              const AiTmcParam& param) {
    KORVEL_LOG(LOG_DEBUG, ai, " Setting check input C=%d, H=%d, W=%d, output len=%d!\n",
               static_cast<int>(static_cast<uint8_t>(param.netInC)), param.netInH, param.netInW,
               param.netOutLen);
    constexpr uint32_t inCode = TensorTypeCode<In>();
    constexpr uint32_t outCode = TensorTypeCode<Out>();
    // One flag serves all four tensors, and the keyword must match exactly.
    const uint32_t cacheable = param.nnHardWare == "VEXA" ? 0 : 1;
    // The image input's second extent is 3 whatever netInC says.
    imgDesc = MakeTensorDesc(3, Extent(param.netInW), Extent(param.netInH), inCode, cacheable);
    statDesc = MakeTensorDesc(Extent(param.netInC2), 1, 1, inCode, cacheable);
    faceDesc = MakeTensorDesc(1, Extent(param.faceMaskInW), Extent(param.faceMaskInH), inCode, cacheable);
    outDesc = MakeTensorDesc(Extent(param.netOutLen), 1, 1, outCode, cacheable);
    return 0;
}

// The order matters: the type and back-end checks run before any runtime object exists, so their
// failures have nothing to release. The model is then loaded into the manager, and the tensors are
// created from that same manager. A failed load, tensor creation or storage fetch calls
// AiTmcDestroy before returning.
template <typename In, typename Out>
KorvelResult AiTmc::AiTmcCreateWithType() {
    KorvelResult result = DataTypeCheck<In, Out>();
    if (result != 0) {
        return result;
    }
    NNModelManagerConfig config{};
    result = InitManagerConfig(config, aiTmcParam.nnHardWare, aiTmcParam.nnAccuracy);
    if (result != 0) {
        return result;
    }
    // Asked before the first object is made, because a manager or tensor created without a way to
    // release it would leak.
    if (!nnModel.CanReleaseObjects()) {
        KORVEL_LOG(LOG_ERROR, ai, "the runtime could not release what it makes, create refused!\n");
        return 1;
    }
    // The session takes the raw pointer at once, so AiTmcDestroy can reach it on the later failure
    // paths; a null result is detected through Get().
    session.modelManager.Adopt(nnModel.NNModelManagerCreateWithConfig(&config));
    if (session.modelManager.Get() == nullptr) {
        KORVEL_LOG(LOG_ERROR, ai, "NNModelManagerCreateWithConfig FAILED !\n");
        return 1;
    }
    KORVEL_LOG(LOG_INFO, ai, "InitManagerConfig FINISH!\n");

    result = LoadModelFile(nnModel, session.modelManager.Get(), aiTmcParam.modelFolder, aiTmcParam.modelName);
    if (result != 0) {
        (void)AiTmcDestroy();
        return result;
    }

    NNTensorBufferDesc imgDesc{};
    NNTensorBufferDesc statDesc{};
    NNTensorBufferDesc faceDesc{};
    NNTensorBufferDesc outDesc{};
    result = InitTensorBuffer<In, Out>(imgDesc, statDesc, faceDesc, outDesc, aiTmcParam);
    if (result != 0) {
        KORVEL_LOG(LOG_ERROR, ai, "InitTensorBuffer Failed!\n");
        return result;
    }
    const bool aippEnable = aiTmcParam.aippEnable;
    // The image input has two exclusive forms: a runtime tensor without aippEnable, or srcBufAipp
    // with it. Either is made only while its slot is empty.
    if (session.inputImgTensor.Get() == nullptr && !aippEnable) {
        session.inputImgTensor.Adopt(
            nnModel.NNTensorBufferCreateWithConfig(session.modelManager.Get(), &imgDesc));
    }
    KORVEL_LOG(LOG_INFO, ai, " create srcBufAipp begin %p, %d!\n",
               static_cast<void*>(session.srcBufAipp.Get()), aippEnable);
    if (session.srcBufAipp.Get() == nullptr && aippEnable) {
        KORVEL_LOG(LOG_INFO, ai, "create srcBufAipp begin!");
        const int32_t channels = aiTmcParam.netInC;
        // The divisors shrink the buffer, 2 halving an extent and 1 keeping it. They must not be 0
        // here, which a successful configuration read ensures.
        MakeSourceImage(kAippCreateWidth / aiTmcParam.yuv10Bit28BitDivW,
                        kAippCreateHeight / aiTmcParam.yuv10Bit28BitDivH, channels);
        if (session.srcBufAipp.Get() != nullptr) {
            // Recorded only once the buffer exists. his_w and his_h take the extents before
            // division, not those passed to MakeSourceImage.
            session.srcBufAippC = channels;
            session.his_w = kAippCreateWidth;
            session.his_h = kAippCreateHeight;
            KORVEL_LOG(LOG_INFO, ai, "create srcBufAipp!\n");
        }
    }
    session.inputStatTensor.Adopt(
        nnModel.NNTensorBufferCreateWithConfig(session.modelManager.Get(), &statDesc));
    session.inputFaceTensor.Adopt(
        nnModel.NNTensorBufferCreateWithConfig(session.modelManager.Get(), &faceDesc));
    session.outputTensor.Adopt(nnModel.NNTensorBufferCreateWithConfig(session.modelManager.Get(), &outDesc));
    // Judged by the form in use, since the other image slot may rightly be empty.
    const bool imageReady =
        aippEnable ? session.srcBufAipp.Get() != nullptr : session.inputImgTensor.Get() != nullptr;
    if (!imageReady || session.inputStatTensor.Get() == nullptr || session.inputFaceTensor.Get() == nullptr ||
        session.outputTensor.Get() == nullptr) {
        KORVEL_LOG(LOG_ERROR, ai, "TensorBufferCreate Failed!\n");
        (void)AiTmcDestroy();
        return 1;
    }

    // The fetch results dropped below are not lost: Data() is tested for each of those tensors
    // afterwards.
    if (!aippEnable) {
        session.inputImgData = session.inputImgTensor.FetchData(nnModel);
    }
    (void)session.inputStatTensor.FetchData(nnModel);
    (void)session.inputFaceTensor.FetchData(nnModel);
    (void)session.outputTensor.FetchData(nnModel);
    // Without the image's storage no frame could be written into it: every frame would fail.
    const bool imageStorage =
        aippEnable ? session.srcBufAipp.Data() != nullptr : session.inputImgData != nullptr;
    // A tensor object can exist and still have no storage, so this test is separate from the one
    // on Get().
    if (!imageStorage || session.inputStatTensor.Data() == nullptr ||
        session.inputFaceTensor.Data() == nullptr || session.outputTensor.Data() == nullptr) {
        KORVEL_LOG(LOG_ERROR, ai, "ipu buffer init Fail!\n");
        (void)AiTmcDestroy();
        return 1;
    }
    KORVEL_LOG(LOG_INFO, ai, " ipu buffer init SUCCESS! create result = %d!\n", 0);
    return 0;
}

#define KORVEL_INSTANTIATE_CREATE(value, In, Out)                                             \
    template KorvelResult DataTypeCheck<In, Out>();                                           \
    template KorvelResult InitTensorBuffer<In, Out>(NNTensorBufferDesc&, NNTensorBufferDesc&, \
                                                    NNTensorBufferDesc&, NNTensorBufferDesc&, \
                                                    const AiTmcParam&);                       \
    template KorvelResult AiTmc::AiTmcCreateWithType<In, Out>();
// The template bodies live in this source file, so other files can link only to the pairs
// instantiated here. A new pair must be in this list and also pass DataTypeCheck and
// TensorTypeCode.
KORVEL_FOR_EACH_IPU_IO_TYPE(KORVEL_INSTANTIATE_CREATE)
#undef KORVEL_INSTANTIATE_CREATE

}  // namespace KorvelSpace
