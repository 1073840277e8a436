// Which network serves the frame. The choice is frozen while the exposure is unsteady or settling,
// and network 1 (faces, portrait-like scenes) is kept for 30 further choices after its last reason.
#include "base/DomainCodes.h"
#include "base/KorvelLog.h"
#include "core/KorvelEngine.h"

namespace KorvelSpace {
namespace {

constexpr uint8_t kNetAiOff = 0;
constexpr uint8_t kNetAiOn = 1;
constexpr uint8_t kNetFront = 3;
constexpr uint8_t kNetProfessional = 4;
constexpr uint16_t kFaceNetLockChoices = 30;

}  // namespace

// The strategy hands over the master-AI switch, the vivid type and the frame as well; no rule reads
// them, since vivid colour is off in this system and the choice depends on no pixel.
KorvelResult Korvel::GetNetIndex(uint32_t faceFlag, uint32_t aiType, [[maybe_unused]] uint32_t masterAIEnable,
                                 [[maybe_unused]] uint32_t vividType, uint32_t camType, uint32_t capMode,
                                 uint8_t& netIndex, [[maybe_unused]] const Frame& frame) {
    if (period == 1 && !firstFrame) {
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
        lockFaceNetCount = 0;
        netIndex = kNetAiOff;
    }
    lastNetIndex = static_cast<float>(netIndex);
    KORVEL_LOG(
        LOG_DEBUG,
        "[%s.%-4d] [ltm+ process] GetNetIndex: cameraType=%d aiType=%d netIndex=%d lockFaceNetCount=%d \n",
        static_cast<int>(camType), static_cast<int>(aiType), netIndex, lockFaceNetCount);
    return 0;
}

}  // namespace KorvelSpace
