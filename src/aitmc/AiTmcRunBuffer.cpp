// The buffer the engine writes the frame's 8-bit image into. With hardware pre-processing it is
// the source image tensor, which follows the frame size: it is made anew only when the size or the
// channel count changes, so steady streams allocate nothing per frame.
#include "aitmc/AiTmc.h"
#include "base/KorvelLog.h"
#include "base/SafeMem.h"
#include "base/UsableFace.h"

namespace KorvelSpace {

namespace {

constexpr uint8_t kSrcPrefill = 0x7F;
constexpr int32_t kTwoChannels = 2;

}  // namespace

int32_t SourceImageChannels(int32_t netInC) { return netInC == kTwoChannels ? kTwoChannels : 1; }

void AiTmc::MakeSourceImage(int32_t width, int32_t height, int32_t channels) {
    const int32_t imageChannels = SourceImageChannels(channels);
    NNImageFormat format = imageChannels == kTwoChannels ? NN_IMAGE_YUV422_SEMIPLANAR : NN_IMAGE_LUMA;
    srcBufAipp = nnModel.NNTImageBufferCreate(modelManager, 1, height, width, format);
    if (srcBufAipp == nullptr) {
        return;
    }
    srcBufAippData = nnModel.NNTensorBufferGetData(srcBufAipp);
    const int64_t bytes = static_cast<int64_t>(height) * width * imageChannels;
    if (srcBufAippData != nullptr && bytes > 0) {
        (void)memset_s(srcBufAippData, static_cast<rsize_t>(bytes), kSrcPrefill, static_cast<rsize_t>(bytes));
    }
}

uint8_t* AiTmc::AiTmcGetRunbuffer(uint16_t w, uint16_t h, uint16_t org_w, uint16_t C) {
    if (teardownBegun) {
        KORVEL_LOG_AT(LOG_ERROR,
                      "[%s.%-4d] [ltm+ ai] ERROR: %s(), line:%d, teardown begun, no run buffer!\n");
        return nullptr;
    }
    faceRefW = kFaceCoordinateScale * org_w;
    faceRefH = kFaceCoordinateScale * h;
    AiTmcParam& p = aiTmcParam;
    if (!p.aippEnable) {
        runImgTensor = inputImgTensor;
        return static_cast<uint8_t*>(inputImgData);
    }

    int32_t srcW = w / p.yuv10Bit28BitDivW;
    int32_t srcH = h / p.yuv10Bit28BitDivH;
    if (aippSrcW != nullptr && aippBatchInW != nullptr && aippSrcH != nullptr && aippBatchInH != nullptr) {
        *aippSrcW = srcW;
        *aippBatchInW = srcW;
        *aippSrcH = srcH;
        *aippBatchInH = srcH;
    }
    p.netInW = static_cast<int16_t>(srcW);
    p.netInH = static_cast<int16_t>(srcH);

    bool sameSize = srcBufAipp != nullptr && his_w == w && his_h == h && srcBufAippC == C;
    if (!sameSize) {
        if (srcBufAipp != nullptr) {
            nnModel.NNTensorBufferDestroy(srcBufAipp);
            srcBufAipp = nullptr;
            srcBufAippData = nullptr;
            // Nothing may keep pointing into the released tensor.
            runImgTensor = nullptr;
            inputImgData = nullptr;
        }
        MakeSourceImage(srcW, srcH, C);
        if (srcBufAipp == nullptr) {
            runImgTensor = nullptr;
            return nullptr;
        }
        if (srcBufAippData == nullptr) {
            return nullptr;
        }
        KORVEL_LOG(
            LOG_DEBUG,
            "[%s.%-4d] [ltm+ ai]  AiTmcGetRunbuffer w=%d, h=%d, org_w=%d, his_w=%d, his_h=%d, netInC=%d!\n",
            w, h, org_w, his_w, his_h, C);
        his_w = w;
        his_h = h;
        srcBufAippC = C;
    }
    runImgTensor = srcBufAipp;
    inputImgData = srcBufAippData;
    return static_cast<uint8_t*>(inputImgData);
}

}  // namespace KorvelSpace
