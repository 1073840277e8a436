/*
 * Drives one frame through the engine and tells which networks a camera and capture mode enable. A
 * frame passes through the face test, the network choice, the preparation, the network run and the
 * temporal blend before its curves reach the output record. Each step leaves its result in the
 * engine for the next, so the order is fixed. The strategy itself holds just the enable tables and
 * one count, none of them changed after construction.
 */
#include "core/KorvelStrategy.h"

#include "base/DomainCodes.h"
#include "base/KorvelLog.h"
#include "base/UsableFace.h"
#include "core/KorvelEngine.h"

namespace KorvelSpace {
namespace {

// Flags for networks 0 (AiOff), 1 (AiOn), 2 (Vivid), 3 (Front), 4 (Proffesional). Vivid colour
// processing is switched off, so no table enables network 2.
constexpr NetsEnableArray kMainNormalEnable = {true, true, false, false, false};
constexpr NetsEnableArray kMainFrontEnable = {false, false, false, true, false};
constexpr NetsEnableArray kMainProfessionalEnable = {false, false, false, false, true};
// Each count has to equal the number of true flags in its table: two for the normal one, one for
// each of the others.
constexpr uint8_t kMainNormalNum = 2;
constexpr uint8_t kMainFrontNum = 1;
constexpr uint8_t kMainProfessionalNum = 1;
constexpr uint32_t kForcedFullWeightFrames = 4;

}  // namespace

// Each table comes with its count, but the handle reports the normal count whatever the camera:
// the front and professional counts are taken and not kept.
KorvelStrategy::KorvelStrategy(const NetsEnableArray& normalTable, uint8_t normalNum,
                               const NetsEnableArray& frontTable, [[maybe_unused]] uint8_t frontNum,
                               const NetsEnableArray& professionalTable,
                               [[maybe_unused]] uint8_t professionalNum)
    : normalEnable(normalTable),
      frontEnable(frontTable),
      professionalEnable(professionalTable),
      netNum(normalNum) {}

NetsEnableArray KorvelStrategy::GetNetsEnableArray(uint32_t cameraType, uint32_t captureMode) const {
    // Testing the camera first means a front camera in professional mode gets network 3, not 4.
    if (IsFrontCamera(cameraType)) {
        return frontEnable;
    }
    if (captureMode == kCaptureModeProfessional) {
        return professionalEnable;
    }
    return normalEnable;
}

bool HasUsableFace(const KorvelFaceInfo* faceInfo, const Frame& frame, float zoomRatio, int32_t captureMode) {
    if (faceInfo == nullptr) {
        return false;
    }
    // Capped so that a reported faceNum above KORVEL_MAX_FACES cannot lead the loop past that many
    // entries.
    uint32_t count = faceInfo->faceNum < KORVEL_MAX_FACES ? faceInfo->faceNum : KORVEL_MAX_FACES;
    float frameWidth = static_cast<float>(kFaceCoordinateScale * frame.width);
    float frameHeight = static_cast<float>(kFaceCoordinateScale * frame.height);
    // cppcheck-suppress knownConditionTrueFalse ; false: its value flow takes count for below 1
    for (uint32_t i = 0; i < count; ++i) {
        const KorvelFaceRect& face = faceInfo->faceRect[i];
        if (IsUsableFace(face.width, face.height, frameWidth, frameHeight, zoomRatio, captureMode)) {
            return true;
        }
    }
    return false;
}

KorvelStrategyMain::KorvelStrategyMain()
    : KorvelStrategy(kMainNormalEnable, kMainNormalNum, kMainFrontEnable, kMainFrontNum,
                     kMainProfessionalEnable, kMainProfessionalNum) {
    KORVEL_LOG(LOG_DEBUG, bare, " Go Strategy front num:%d", kMainFrontNum);
}

// Dereferences input, aeInfo and output unchecked: Korvel::Process has already refused null ones
// and worked out the frame's plan.
KorvelResult KorvelStrategyMain::Process(Korvel& korvel, const Frame& frame, const YuvFrame& yuvFrame,
                                         KorvelInputInfo* input, KorvelOutput* output) const {
    KorvelAeInfo& ae = *input->aeInfo;
    // Keeps the low 8 bits and writes them back into the caller's record, so 0x105 becomes 5 and
    // -1 becomes 255. The network choice below sees the reduced value.
    ae.aiType = static_cast<int32_t>(static_cast<uint32_t>(ae.aiType) & 0xFFU);
    if (input->faceInfo == nullptr) {
        KORVEL_LOG(LOG_WARN, bare, "Process : pInputFaceInfo is nullptr!");
    }
    // A missing face list gives flag 0. The capture mode here is the one in this frame's record,
    // while the network choice uses the one stored in the engine.
    uint32_t faceFlag = HasUsableFace(input->faceInfo, frame, input->zoomRatio, ae.captureMode) ? 1 : 0;
    // Logs once per period: with a period of 4, on frames 0, 4, 8. The period must not be 0, as it
    // is the divisor.
    if (ae.frameNum % korvel.GetPeriod() == 0) {
        KORVEL_LOG(LOG_INFO, bare,
                   "captureMode=%d, AIEnable=%d, AIType=%d, aeLV=%d, vividType=%d, camType=%d, frameNum=%d, "
                   "manualAE=%d, MISO=%d, MShutter=%d, dr=%d, face_num=%d, period=%d, singleFrame=%d\n",
                   static_cast<int>(korvel.GetCaptureMode()), static_cast<int>(ae.masterAIEnable), ae.aiType,
                   ae.aeLV, static_cast<int>(ae.vividType), static_cast<int>(korvel.GetCameraType()),
                   static_cast<int>(ae.frameNum), ae.manualAERatio, ae.MISO, ae.MShutter,
                   static_cast<int>(ae.dr), static_cast<int>(faceFlag), korvel.GetPeriod(), ae.singleFrame);
    }
    uint8_t netIndex = 0;
    korvel.GetNetIndex(faceFlag, static_cast<uint32_t>(ae.aiType), ae.masterAIEnable, ae.vividType,
                       korvel.GetCameraType(), korvel.GetCaptureMode(), netIndex, frame);
    KORVEL_LOG(LOG_DEBUG, bare, " faceNum = %u, aeLV=%d, netIndex = %d\n", faceFlag, ae.aeLV, netIndex);

    // Called on frames without a network run too, where it just refreshes the divisors. A failure
    // here or in the network step returns before the output curves are assigned.
    KorvelResult result = korvel.PreProcess(yuvFrame, netIndex, ae.aeLV, korvel.GetCameraType());
    if (result != 0) {
        return result;
    }
    // The network reads the frame this PreProcess prepared, not the one the face test measured.
    result = korvel.LTMNpuProcess(korvel.GetNetFrame(), input, netIndex);
    if (result != 0) {
        return result;
    }
    if (ae.singleFrame != 1) {
        // Frames 0 to 3 use 1.0; frame 4 is the first to use the alpha from the stability measure.
        float alpha = ae.frameNum < kForcedFullWeightFrames ? 1.0F : korvel.GetIirAlpha();
        korvel.IirProcess(alpha);
    }
    korvel.AssignLastCurvesToOutputCurves(output->ltmCurves, ae.singleFrame);
    return 0;
}

}  // namespace KorvelSpace
