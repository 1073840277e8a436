// The engine behind a handle: it owns the strategy, the network instances and the objects that keep
// the state living from frame to frame: exposure stability (ExposureStability.h), network choice
// (NetSelection.h), the network-side frame and its preparation (FramePreparation.h), curve sets
// (CurveSets.h), faces across detector gaps (diag/FaceBridge.h) and the curve file of professional
// manual mode (diag/CurveStore.h). Its own fields are the frame counter, the current frame's plan,
// and the handle's camera type and capture mode.
//
// The methods that name a step are thin delegates to those objects (KorvelEngine.cpp); the network
// step, which joins the network run and the curve file, is NetworkStep.cpp.
#ifndef KORVEL_CORE_KORVEL_ENGINE_H
#define KORVEL_CORE_KORVEL_ENGINE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Korvel.h"
#include "aitmc/AiTmcInterface.h"
#include "base/DomainCodes.h"
#include "base/KorvelPaths.h"
#include "core/CurveSets.h"
#include "core/ExposureStability.h"
#include "core/FramePlan.h"
#include "core/FramePreparation.h"
#include "core/KorvelCalcCurves.h"
#include "core/KorvelStrategy.h"
#include "core/NetSelection.h"
#include "diag/CurveStore.h"
#include "diag/FaceBridge.h"

namespace KorvelSpace {

// Network instances by network number; a disabled network's slot stays empty.
using AiTmcTable = std::array<std::unique_ptr<AiTmcInterface>, kNetNumMax>;

class Korvel {
public:
    Korvel(std::unique_ptr<KorvelStrategy> strategy, std::unique_ptr<AiTmcTable> aiTmcHandles);
    ~Korvel();
    Korvel(const Korvel&) = delete;
    Korvel& operator=(const Korvel&) = delete;

    // Per frame, called by KorvelProcess after its own checks and the face continuity step.
    KorvelResult Process(const YuvFrame& yuvFrame, KorvelInputInfo* input, KorvelOutput* output);
    // Releases every network's runtime objects; a refusal keeps the handle for another attempt.
    KorvelResult ModelDestroy();

    void SetCameraType(uint32_t type) { cameraType = type; }
    uint32_t GetCameraType() const { return cameraType; }
    void SetCaptureMode(uint32_t mode) { captureMode = mode; }
    uint32_t GetCaptureMode() const { return captureMode; }
    float GetIirAlpha() const { return stability.GetIirAlpha(); }
    uint16_t GetPeriod() const { return stability.GetPeriod(); }
    // The network-side frame: size and run buffer of the chosen network's image input, as the
    // latest run frame's PreProcess left them (640 x 480 and no buffer before the first).
    const Frame& GetNetFrame() const { return preparation.GetNetFrame(); }
    uint32_t GetCallTimes() const { return callTimes; }

    CurveSets& Curves() { return curves; }
    const CurveSets& Curves() const { return curves; }
    FaceBridge& Faces() { return faces; }
    const FaceBridge& Faces() const { return faces; }
    CurveStore& ManualCurves() { return curveStore; }
    const CurveStore& ManualCurves() const { return curveStore; }
    const FramePreparation& Preparation() const { return preparation; }
    bool GetAippEnable() const { return preparation.GetAippEnable(); }

    // Stability of the exposure: sets period and iirAlpha for this frame.
    void StabilityMeasure(const KorvelInputInfo* input);
    KorvelResult GetNetIndex(uint32_t faceFlag, uint32_t aiType, uint32_t masterAIEnable, uint32_t vividType,
                             uint32_t camType, uint32_t capMode, uint8_t& netIndex, const Frame& frame);

    KorvelResult PreProcess(const YuvFrame& yuvFrame, uint8_t netIndex, int32_t aeLV, uint32_t camType);
    KorvelResult LTMNpuProcess(const Frame& frame, const KorvelInputInfo* input, uint8_t netIndex);

    void IirProcess(float alpha);
    void IirProcessClut(float alpha);
    void AssignLastCurvesToOutputCurves(KorvelLtmCurves& ltmCurves, uint8_t singleFrame);
    void ResetCurves(const KorvelCalcCurves& curves);
    void SmoothProcess(uint8_t iterations);

    // Face continuity across detector gaps and from one handle to the next.
    KorvelResult ProcessFaceInfo(KorvelInputInfo* input);
    void StoreFaceRect();
    void RecoverFaceRect();
    // The working curves of professional manual mode, kept in the curve file.
    KorvelResult StroeCurves();
    KorvelResult RecoverCurves();

    // Debug dump of an output record; no step of the frame sequence calls it.
    void DumpCurves(KorvelLtmCurves& curves);

private:
    bool IsRunFrame() const;

    std::unique_ptr<KorvelStrategy> strategy;
    std::unique_ptr<AiTmcTable> aiTmcHandles;
    uint32_t callTimes = 0;
    // What the current frame does, worked out once by Process after the stability measure.
    FramePlan plan;
    uint32_t cameraType = kCameraTypeUnset;
    uint32_t captureMode = kCaptureModeUnset;
    ExposureStability stability;
    NetSelection netSelection;
    FramePreparation preparation;
    CurveSets curves;
    FaceBridge faces;
    CurveStore curveStore;
};

}  // namespace KorvelSpace

#endif
