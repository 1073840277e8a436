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

// Any count other than 2 is treated as one channel, so 3 gives 1. MakeSourceImage takes both the
// image format and the bytes per pixel from this result, which keeps the two in step.
int32_t SourceImageChannels(int32_t netInC) { return netInC == kTwoChannels ? kTwoChannels : 1; }

// Leaves its result in session.srcBufAipp and reports nothing itself; the caller has to check both
// the tensor and its storage for null.
void AiTmc::MakeSourceImage(int32_t width, int32_t height, int32_t channels) {
    const int32_t imageChannels = SourceImageChannels(channels);
    NNImageFormat format = imageChannels == kTwoChannels ? NN_IMAGE_YUV422_SEMIPLANAR : NN_IMAGE_LUMA;
    session.srcBufAipp.Adopt(
        nnModel.NNTImageBufferCreate(session.modelManager.Get(), 1, height, width, format));
    if (session.srcBufAipp.Get() == nullptr) {
        return;
    }
    void* storage = session.srcBufAipp.FetchData(nnModel);
    // Widened to 64 bits before multiplying, so large sizes cannot overflow. A 1920 by 1080 image
    // with two channels gives 4147200 bytes; an empty size skips the fill.
    const int64_t bytes = static_cast<int64_t>(height) * width * imageChannels;
    if (storage != nullptr && bytes > 0) {
        (void)memset_s(storage, static_cast<rsize_t>(bytes), kSrcPrefill, static_cast<rsize_t>(bytes));
    }
}

// Returns the address to write the frame's image to, or null when there is none. It also sets the
// face reference size, the run tensor and, with pre-processing, the network input size, so it has
// to be called before AiTmcProcess for the same frame.
uint8_t* AiTmc::AiTmcGetRunbuffer(uint16_t w, uint16_t h, uint16_t org_w, uint16_t C) {
    if (teardownBegun) {
        KORVEL_LOG(LOG_ERROR, ai, "ERROR: %s(), line:%d, teardown begun, no run buffer!\n", KORVEL_HERE);
        return nullptr;
    }
    // Set before the branch below, so that both kinds of buffer give GetRunInfo and FillFaceRect a
    // reference. The width comes from org_w, not from w.
    faceRefW = kFaceCoordinateScale * org_w;
    faceRefH = kFaceCoordinateScale * h;
    AiTmcParam& p = aiTmcParam;
    // Without hardware pre-processing the image goes straight into the input tensor already held
    // by the session, and w and C play no part.
    if (!p.aippEnable) {
        session.runImgTensor = session.inputImgTensor.Get();
        return static_cast<uint8_t*>(session.inputImgData);
    }

    // Integer division drops the remainder, so a width of 1921 with a divisor of 2 gives 960. Both
    // divisors must be non-zero.
    int32_t srcW = w / p.yuv10Bit28BitDivW;
    int32_t srcH = h / p.yuv10Bit28BitDivH;
    // The four sizes are written together or not at all, so the parameters never mix the sizes of
    // two frames.
    const AippFrameSizeFields& fields = session.aippPara.FrameSizeFields();
    if (fields.srcW != nullptr && fields.batchInW != nullptr && fields.srcH != nullptr &&
        fields.batchInH != nullptr) {
        *fields.srcW = srcW;
        *fields.batchInW = srcW;
        *fields.srcH = srcH;
        *fields.batchInH = srcH;
    }
    p.netInW = static_cast<int16_t>(srcW);
    p.netInH = static_cast<int16_t>(srcH);

    // The remembered sizes are the undivided w and h, so they are compared with the arguments and
    // not with srcW and srcH.
    bool sameSize = session.srcBufAipp.Get() != nullptr && session.his_w == w && session.his_h == h &&
                    session.srcBufAippC == C;
    if (!sameSize) {
        session.ReleaseSourceImage();
        MakeSourceImage(srcW, srcH, C);
        if (session.srcBufAipp.Get() == nullptr) {
            // The previous image is already released at this point, so the run pointer must not
            // stay on it.
            session.runImgTensor = nullptr;
            return nullptr;
        }
        if (session.srcBufAipp.Data() == nullptr) {
            return nullptr;
        }
        KORVEL_LOG(LOG_DEBUG, ai, " AiTmcGetRunbuffer w=%d, h=%d, org_w=%d, his_w=%d, his_h=%d, netInC=%d!\n",
                   w, h, org_w, session.his_w, session.his_h, C);
        session.his_w = w;
        session.his_h = h;
        session.srcBufAippC = C;
    }
    session.runImgTensor = session.srcBufAipp.Get();
    session.inputImgData = session.srcBufAipp.Data();
    return static_cast<uint8_t*>(session.inputImgData);
}

}  // namespace KorvelSpace
