/*
 * Tests the capture mode first, then the camera, then scene and faces, so an earlier match hides
 * the later ones. An unfrozen choice is remembered in lastNetIndex, which the next call reads
 * together with the countdown. A frozen call returns that memory and changes neither, so it uses
 * up none of the hold.
 */
#include "core/NetSelection.h"

#include "base/DomainCodes.h"
#include "base/KorvelLog.h"

namespace KorvelSpace {
namespace {

constexpr uint8_t kNetAiOff = 0;
constexpr uint8_t kNetAiOn = 1;
constexpr uint8_t kNetFront = 3;
constexpr uint8_t kNetProfessional = 4;
constexpr uint16_t kFaceNetLockChoices = 30;

}  // namespace

KorvelResult NetSelection::GetNetIndex(bool frozen, uint32_t faceFlag, uint32_t aiType, uint32_t camType,
                                       uint32_t capMode, uint8_t& netIndex) {
    if (frozen) {
        netIndex = static_cast<uint8_t>(lastNetIndex);
        return 0;
    }
    if (capMode == kCaptureModeProfessional) {
        netIndex = kNetProfessional;
    } else if (capMode == kCaptureModeAiOff) {
        netIndex = kNetAiOff;
    } else if (IsFrontCamera(camType)) {
        netIndex = kNetFront;
    } else if (IsFaceNetScene(aiType) || faceFlag > 0) {
        netIndex = kNetAiOn;
        lockFaceNetCount = kFaceNetLockChoices;
    } else if (lockFaceNetCount > 0 && lastNetIndex == 1.0F) {
        --lockFaceNetCount;
        netIndex = kNetAiOn;
    } else {
        // The count can still be above 0 here: after a front camera choice it may stand at 30 with
        // last index 3.
        lockFaceNetCount = 0;
        netIndex = kNetAiOff;
    }
    lastNetIndex = static_cast<float>(netIndex);
    KORVEL_LOG(LOG_DEBUG, process, "GetNetIndex: cameraType=%d aiType=%d netIndex=%d lockFaceNetCount=%d \n",
               static_cast<int>(camType), static_cast<int>(aiType), netIndex, lockFaceNetCount);
    return 0;
}

}  // namespace KorvelSpace
