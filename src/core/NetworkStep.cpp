// The network run of a frame, or in professional mode with manual exposure the curve file instead:
// a handle that starts in that mode shows the stored curves, and a switch from automatic to manual
// exposure stores the curves of the last run once, so the look stays fixed while the user holds it.
#include "base/DomainCodes.h"
#include "base/KorvelLog.h"
#include "core/KorvelEngine.h"

namespace KorvelSpace {
namespace {

bool IsManualExposure(const KorvelAeInfo& ae) {
    return ae.MISO != 0 || ae.MShutter != 0 || ae.manualAERatio != 0;
}

}  // namespace

KorvelResult Korvel::LTMNpuProcess(const Frame& frame, const KorvelInputInfo* input, uint8_t netIndex) {
    const KorvelAeInfo& ae = *input->aeInfo;
    if (IsCaptureMode(ae.captureMode, kCaptureModeProfessional) && IsManualExposure(ae)) {
        if (curves.IsFirstFrame()) {
            return RecoverCurves() != 0 ? 1 : 0;
        }
        if (curveStore.HasCurvesToStore()) {
            if (StroeCurves() != 0) {
                return 1;
            }
        }
        curveStore.ClearCurvesToStore();
        return 0;
    }
    if (!plan.runFrame || ae.manualAERatio != 0) {
        return 0;
    }
    curveStore.MarkCurvesToStore();
    if (netIndex >= kNetNumMax) {
        KORVEL_LOG(LOG_ERROR, ai, "ERROR: %s(), line:%d, unexpected netIndex %u!\n", KORVEL_HERE,
                   static_cast<unsigned>(netIndex));
        return 1;
    }
    if (aiTmcHandles == nullptr || (*aiTmcHandles)[netIndex] == nullptr) {
        KORVEL_LOG(LOG_ERROR, ai, "ERROR: %s(), line:%d, model handle == nullptr!\n", KORVEL_HERE);
        return 1;
    }
    KorvelResult result = (*aiTmcHandles)[netIndex]->AiTmcProcess(frame, input, curves.Current());
    if (result != 0) {
        KORVEL_LOG(LOG_ERROR, ai, "ERROR: %s(), line = %d, NPU PROCESS FAILED!\n", KORVEL_HERE);
        return result;
    }
    KORVEL_LOG(LOG_DEBUG, ai, "out of LTMNpuProcess ! callTimes = %d, result = %d\n",
               static_cast<int>(callTimes), 0);
    return 0;
}

}  // namespace KorvelSpace
