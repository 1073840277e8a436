// One network run on a frame: the run information from the input records, the info dump, the
// statistics and face-mask inputs, the model run on the runtime and the cooking of its output.
#include "aitmc/AiTmc.h"
#include "aitmc/AiTmcVariant.h"
#include "aitmc/NetInputCook.h"
#include "base/KorvelLog.h"
#include "base/UsableFace.h"
#include "diag/DumpText.h"

namespace KorvelSpace {

namespace {

// AiTmcProcess lets a frame through only when createState holds exactly this value; any other
// value turns the frame away before its input is read.
constexpr uint32_t kCreated = 1;
constexpr int32_t kRunTimeout = 0;

}  // namespace

// Carries one frame through its steps and stops at the first that fails. input and its aeInfo must
// not be null, because GetRunInfo reads through both before any other check on the frame. The
// image itself must already be in the buffer handed out by AiTmcGetRunbuffer, which also sets the
// face reference size used here.
KorvelResult AiTmc::AiTmcProcess(const Frame& frame, const KorvelInputInfo* input, KorvelCalcCurves& curves) {
    if (createState != kCreated) {
        KORVEL_LOG(LOG_ERROR, ai, "ERROR: %s(), line:%d, create fail bypass aitmc!\n", KORVEL_HERE);
        return 1;
    }
    // Comes before the buffer check, so a frame refused for a null buffer has still replaced
    // aiTmcInfo.
    GetRunInfo(input);
    if (frame.buffer == nullptr) {
        KORVEL_LOG(LOG_ERROR, ai, "ERROR: %s(), line:%d, input YUV is NULL!\n", KORVEL_HERE);
        return 1;
    }
    // A failed dump ends the frame before the model runs, and its own code is returned instead of
    // the general 1.
    if (aiTmcParam.dumpEnable) {
        KorvelResult dumped = DumpInfoYaml(input);
        if (dumped != 0) {
            KORVEL_LOG(LOG_ERROR, ai, "ERROR: %s(), line:%d, DumpInfoYaml FAILED!\n", KORVEL_HERE);
            return dumped;
        }
    }
    KorvelResult result = AiTmcOnline(frame, input, curves);
    if (result != 0) {
        KORVEL_LOG(LOG_ERROR, ai, "ERROR: %s(), line:%d, Run AiTmc ONLINE FAILED!\n", KORVEL_HERE);
    } else {
        KORVEL_LOG(LOG_DEBUG, ai, " model= %s Times= %u camera=%u LuxIdx=%f!\n", aiTmcParam.modelName.c_str(),
                   aiTmcInfo.netCallTimes, aiTmcInfo.cameraType, static_cast<double>(aiTmcInfo.luxIndex));
    }
    return result;
}

// Refreshes aiTmcInfo, the record that the input cooking reads later in the same frame. A missing
// face record is allowed and counts as no face; a missing aeInfo is not.
void AiTmc::GetRunInfo(const KorvelInputInfo* input) {
    AiTmcInfo& info = aiTmcInfo;
    const KorvelAeInfo& ae = *input->aeInfo;
    info.netCallTimes = ae.frameNum;
    // The time stamp is renewed only while dumping; otherwise the log line below prints whatever
    // it held before.
    if (aiTmcParam.dumpEnable) {
        info.netTimeStamp = GetTimeString();
    }
    KORVEL_LOG(LOG_DEBUG, ai, "process START @ netCallTimes = %u netTimeStamp = %s!\n", info.netCallTimes,
               info.netTimeStamp.c_str());
    info.luxIndex = ae.luxIndex;
    info.cropLeft = input->cropLeft;
    info.cropTop = input->cropTop;
    info.cropWidth = input->cropWidth;
    info.cropHeight = input->cropHeight;
    info.aiType = static_cast<uint32_t>(ae.aiType);
    info.aeLV = ae.aeLV;
    info.captureMode = static_cast<uint32_t>(ae.captureMode);
    info.cameraType = input->cameraType;
    info.dr = ae.dr;
    info.masterAIEnable = ae.masterAIEnable;

    // FillFaceRect walks the whole array without a count, so slots left from a frame with more
    // faces would be drawn again. A reset slot has no width and is skipped there.
    for (AiTmcFaceRect& rect : info.faceRect) {
        rect = AiTmcFaceRect{};
    }
    info.haveFace = false;
    const KorvelFaceInfo* faces = input->faceInfo;
    uint32_t faceNum = faces == nullptr ? 0 : faces->faceNum;
    // Before the first run buffer there is no reference size to measure faces against.
    bool measurable = faceRefW != 0 && faceRefH != 0;
    // Faces beyond kAiTmcFaceNumMax are dropped: they neither get a slot nor count towards
    // haveFace.
    for (uint32_t i = 0; i < faceNum && i < kAiTmcFaceNumMax; ++i) {
        const KorvelFaceRect& face = faces->faceRect[i];
        info.faceRect[i] = AiTmcFaceRect{face.left, face.top, face.width, face.height};
        // One usable face is enough to set haveFace for the frame. Faces that fail the test keep
        // their slot, so they are drawn into the mask as well once another face passes.
        if (measurable && IsUsableFace(face.width, face.height, static_cast<float>(faceRefW),
                                       static_cast<float>(faceRefH), input->zoomRatio, ae.captureMode)) {
            info.haveFace = true;
        }
    }
}

KorvelResult AiTmc::AiTmcOnline(const Frame& frame, const KorvelInputInfo* input, KorvelCalcCurves& curves) {
    if (ioType == IpuIoType::kUnknown) {
        KORVEL_LOG(LOG_ERROR, ai, "AiTmcOnline wrong type %s !\n", aiTmcParam.ipuIoType.c_str());
        return 1;
    }
    // Turns the run-time ioType into compile-time element types: kU8F16, for instance, ends in
    // AiTmcOnlineWithType<uint8_t, float>. The last argument is the result for a value outside the
    // variant list.
    return DispatchIpuIoType(
        ioType,
        [&](auto types) {
            using Types = decltype(types);
            return AiTmcOnlineWithType<typename Types::In, typename Types::Out>(frame, input, curves);
        },
        KorvelResult{1});
}

// Cooks the statistics and the mask, runs the model and cooks its output, in that order, since
// each step reads what the one before it wrote. In must be the element type the input tensors were
// made for, as their storage is cast to it unchecked. A failure up to and including the model run
// returns before curves is touched.
template <typename In, typename Out>
KorvelResult AiTmc::AiTmcOnlineWithType(const Frame& frame, const KorvelInputInfo* input,
                                        KorvelCalcCurves& curves) {
    if (session.modelManager.Get() == nullptr) {
        KORVEL_LOG(LOG_ERROR, ai, "modelManager Failed!\n");
        return 1;
    }
    // After a refused unload the manager is still there, but the tensors and storage are not.
    if (teardownBegun) {
        KORVEL_LOG(LOG_ERROR, ai, "modelManager kept after a refused unload, teardown begun!\n");
        return 1;
    }
    KorvelResult cooked = CookInputBuffer<In>(static_cast<In*>(session.inputStatTensor.Data()),
                                              static_cast<In*>(session.inputFaceTensor.Data()), aiTmcParam,
                                              aiTmcInfo, frame, faceRefW, faceRefH, input);
    if (cooked != 0) {
        return cooked;
    }

    // The order is fixed, image, statistics, mask, and the run calls take the first nnInputNum
    // entries. With 2 the mask is left out, with 1 the statistics too; the number must not exceed
    // 3.
    NNTensorBuffer* inputs[] = {session.runImgTensor, session.inputStatTensor.Get(),
                                session.inputFaceTensor.Get()};
    NNTensorBuffer* outputs[] = {session.outputTensor.Get()};
    NNTensorAippPara* paras[] = {session.aippPara.Get()};
    const uint32_t inputCount = aiTmcParam.nnInputNum;
    const char* modelName = aiTmcParam.modelName.c_str();
    // A single input always goes through the pre-processing call, with or without parameters.
    NNErrorCode code = NN_ERROR_NONE;
    if (inputCount == 1 || aiTmcParam.aippEnable) {
        code = nnModel.NNModelManager_runAippModel(session.modelManager.Get(), inputs, inputCount, paras, 1,
                                                   outputs, 1, kRunTimeout, modelName);
    } else {
        code = nnModel.NNModelRun(session.modelManager.Get(), modelName, inputs, inputCount, outputs, 1,
                                  kRunTimeout);
    }
    // The output tensor is read only after a successful run, so a failed one leaves curves as the
    // caller passed it.
    if (code != NN_ERROR_NONE) {
        KORVEL_LOG(LOG_ERROR, ai, "ipu RUN MODEL FAILED! ret = %d\n", static_cast<int>(code));
        return 1;
    }
    KORVEL_LOG(LOG_DEBUG, ai, " ipu RUN MODEL SUCCESS! ret = %d!\n", static_cast<int>(code));

    KorvelResult result = CookNetResult<In, Out>(curves);
    if (result == 0) {
        KORVEL_LOG(LOG_DEBUG, ai, " AI TMC ONLINE FINISH result = %d!\n", result);
    }
    return result;
}

// The template body lives in this source file, so each type pair of the variant list is
// instantiated here explicitly. The list hands over three arguments, of which value is not needed.
#define KORVEL_INSTANTIATE_ONLINE(value, In, Out)                                                   \
    template KorvelResult AiTmc::AiTmcOnlineWithType<In, Out>(const Frame&, const KorvelInputInfo*, \
                                                              KorvelCalcCurves&);
KORVEL_FOR_EACH_IPU_IO_TYPE(KORVEL_INSTANTIATE_ONLINE)
#undef KORVEL_INSTANTIATE_ONLINE

}  // namespace KorvelSpace
