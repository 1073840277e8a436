// The engine behind a handle: it owns the strategy and the network instances and keeps every
// state that lives from frame to frame (frame counter, stability state, network-choice
// hysteresis, working and filtered curves, faces kept across detector gaps, the network-side frame).
//
// Its operations are spread over one file per concern: KorvelEngine.cpp (construction, teardown,
// Process), StabilityMeasure.cpp, NetSelection.cpp, CurveSteps.cpp, FramePreparation.cpp,
// NetworkStep.cpp, and under diag/ FaceContinuity.cpp, FacePersistence.cpp, CurvePersistence.cpp.
#ifndef KORVEL_CORE_KORVEL_ENGINE_H
#define KORVEL_CORE_KORVEL_ENGINE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Korvel.h"
#include "aitmc/AiTmcInterface.h"
#include "base/DomainCodes.h"
#include "base/KorvelCalcCurves.h"
#include "base/KorvelPaths.h"
#include "core/KorvelStrategy.h"

namespace KorvelSpace {

// Network instances by network number; a disabled network's slot stays empty.
using AiTmcTable = std::array<std::unique_ptr<AiTmcInterface>, kNetNumMax>;

// Every tms point 1.0, every csp and csn point 1.5: what a missing curve file restores.
extern const KorvelCalcCurves g_defaultCurves;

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
    float GetIirAlpha() const { return iirAlpha; }
    uint16_t GetPeriod() const { return period; }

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

protected:
    // Protected, not private, so that tests can look inside through a derived probe.
    bool IsRunFrame() const;
    // Brings the frame into the network's image input for networks without hardware
    // pre-processing (see NetImageInput.h for what the input holds).
    KorvelResult PrepareWithoutAipp(const YuvFrame& yuvFrame, AiTmcInterface& net);

    uint16_t period = 4;
    std::unique_ptr<KorvelStrategy> strategy;
    std::unique_ptr<AiTmcTable> aiTmcHandles;
    uint32_t callTimes = 0;
    // The network-side frame: size and run buffer of the chosen network's image input. PreProcess
    // sets them on run frames only, ModelDestroy clears the buffer; Process hands the frame to the
    // strategy by reference, so the strategy's steps after PreProcess see the new values.
    Frame rgbFrame = {480, 640, nullptr};
    uint32_t cameraType = kCameraTypeUnset;
    uint32_t captureMode = kCaptureModeUnset;
    KorvelCalcCurves curCurves;
    KorvelCalcCurves lastCurves;
    KorvelCLutCurves curClutCurves;
    KorvelCLutCurves lastClutCurves;
    // True until the first filtered curve set exists. IirProcess (CurveSteps.cpp) clears it when it
    // copies that set instead of blending; a frame marked singleFrame skips the filter, and a frame
    // that fails before it ends early, so both leave it set. While it is set every frame is a run
    // frame (IsRunFrame), the network is chosen afresh even at period 1 (GetNetIndex), and in
    // professional mode with manual exposure the curve file is read, not written (LTMNpuProcess).
    bool firstFrame = true;
    bool firstClutFrame = true;
    uint16_t holdCount = 0;
    uint16_t lockFaceNetCount = 0;
    float lastNetIndex = 0.0F;
    float lastExpoGain = 1.0F;
    float lastShortExpoGain = 1.0F;
    float lastZoomRatio = 1.0F;
    float lastIirAlpha = 1.0F;
    uint32_t lastCameraType = 0;
    KorvelFaceInfo txtFaceInfo = {};
    bool txtFaceInfoEnable = false;
    KorvelFaceInfo preFaceInfo = {};
    uint8_t maxFramePreFaceInfo = 8;
    float iirAlpha = 0.0625F;
    bool aippEnable = false;
    uint8_t yuv10Bit28BitDivH = 1;
    uint8_t yuv10Bit28BitDivW = 1;
    bool curvesToStore = false;
};

}  // namespace KorvelSpace

#endif
