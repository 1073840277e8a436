// Detector gaps: any real result, even an empty one, re-arms the 8 frames of a paused detector.
#include "base/KorvelLog.h"
#include "diag/FaceBridge.h"

namespace KorvelSpace {
namespace {

constexpr uint32_t kDetectorStartFrames = 4;
constexpr uint8_t kPauseBridgeFrames = 8;

bool IsLegalFaceNum(uint32_t faceNum) {
    return faceNum <= KORVEL_MAX_FACES || faceNum == KORVEL_FACE_NUM_NO_RESULT;
}

}  // namespace

KorvelResult FaceBridge::ProcessFaceInfo(KorvelInputInfo* input) {
    KorvelFaceInfo& faces = *input->faceInfo;
    uint32_t frameNum = input->aeInfo->frameNum;
    if (!IsLegalFaceNum(faces.faceNum)) {
        KORVEL_LOG(LOG_ERROR, ai, "ERROR: %s(), line:%d, illegal pInput roiCount=%d\n", KORVEL_HERE,
                   static_cast<int>(faces.faceNum));
        return 1;
    }
    bool noResult = faces.faceNum == KORVEL_FACE_NUM_NO_RESULT;
    if (frameNum > kDetectorStartFrames) {
        if (!noResult) {
            maxFramePreFaceInfo = kPauseBridgeFrames;
        } else if (maxFramePreFaceInfo > 0) {
            faces = preFaceInfo;
            --maxFramePreFaceInfo;
            KORVEL_LOG(LOG_DEBUG, ai,
                       "frameNum=%d face detection algo closed, use pre face info, maxFramePreFaceInfo=%d\n",
                       static_cast<int>(frameNum), maxFramePreFaceInfo);
        } else {
            faces.faceNum = 0;
            KORVEL_LOG(LOG_DEBUG, ai, "frameNum=%d face detection algo closed so long, see as no face\n",
                       static_cast<int>(frameNum));
        }
    } else {
        if (!noResult) {
            txtFaceInfoEnable = false;
        } else if (txtFaceInfoEnable) {
            faces = txtFaceInfo;
            KORVEL_LOG(LOG_DEBUG, ai, "frameNum=%d face detection algo not started yet, use txt face info\n",
                       static_cast<int>(frameNum));
        } else {
            faces.faceNum = 0;
            KORVEL_LOG(LOG_DEBUG, ai, "frameNum=%d face detection algo not started yet, see as no face\n",
                       static_cast<int>(frameNum));
        }
    }
    // The stand-in lists come from files and earlier frames, so they are checked like the caller's.
    if (!IsLegalFaceNum(faces.faceNum)) {
        KORVEL_LOG(LOG_ERROR, ai, "ERROR: %s(), line:%d, illegal pInput roiCount=%d\n", KORVEL_HERE,
                   static_cast<int>(faces.faceNum));
        return 1;
    }
    preFaceInfo = faces;
    return 0;
}

}  // namespace KorvelSpace
