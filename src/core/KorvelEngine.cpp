/*
 * Checks each incoming frame, brings the engine's per-frame state up to date and hands the frame
 * to the strategy, which calls back into the engine for the network, filter and output steps.
 * Construction takes ownership of the strategy and the network table and fixes the pre-processing
 * mode for the engine's lifetime. ModelDestroy releases the runtime side of the networks while the
 * table itself stays until destruction.
 */
#include "core/KorvelEngine.h"

#include "core/KorvelLog.h"

namespace KorvelSpace {

Korvel::Korvel(std::unique_ptr<KorvelStrategy> ownedStrategy, std::unique_ptr<AiTmcTable> ownedHandles)
    : strategy(std::move(ownedStrategy)), aiTmcHandles(std::move(ownedHandles)) {
    // One pre-processing mode for every network: the lowest created one decides it.
    if (aiTmcHandles == nullptr) {
        // Without any created network aippEnable keeps its default, false.
        return;
    }
    for (std::unique_ptr<AiTmcInterface>& slot : *aiTmcHandles) {
        if (slot != nullptr) {
            slot->GetAippEnable(aippEnable);
            return;
        }
    }
}

// Does not go through ModelDestroy, so a caller that needs the release result must call that
// first.
Korvel::~Korvel() {
    aiTmcHandles.reset();
    strategy.reset();
}

KorvelResult Korvel::ModelDestroy() {
    if (aiTmcHandles == nullptr) {
        KORVEL_LOG_AT(LOG_WARN,
                      "[%s.%-4d] [ltm+ destroy] WARNING: %s(), line:%d, model handle == nullptr!\n");
        return 0;
    }
    KorvelResult result = 0;
    for (uint32_t i = 0; i < KORVEL_NET_NUM_MAX; ++i) {
        std::unique_ptr<AiTmcInterface>& slot = (*aiTmcHandles)[i];
        if (slot == nullptr) {
            KORVEL_LOG_AT(LOG_DEBUG,
                          "[%s.%-4d] [ltm+ destroy]  INFO: %s(), line:%d, model handle %u == nullptr, maybe "
                          "just disable!\n",
                          i);
            continue;
        }
        // A failure does not stop the loop, so the remaining networks are still released; with
        // several failures the last code is returned.
        KorvelResult destroyed = slot->AiTmcDestroy();
        if (destroyed != 0) {
            KORVEL_LOG_AT(LOG_WARN,
                          "[%s.%-4d] [ltm+ destroy] WARNING: %s(), line:%d, sth happens when destroy "
                          "aiTmcHandles[%u]!\n",
                          i);
            result = destroyed;
        }
    }
    // The buffer was obtained from a network's AiTmcGetRunbuffer, so it is not kept past the
    // release.
    rgbFrame.buffer = nullptr;
    return result;
}

// Replaces the working curves only. The filtered set and firstFrame stay, so the new values reach
// the output through the next filter step.
void Korvel::ResetCurves(const KorvelCalcCurves& curves) { curCurves = curves; }

// With period 4, frames 0, 4 and 8 run the network. The period must not be 0, as it is the
// divisor.
bool Korvel::IsRunFrame() const { return firstFrame || (callTimes % period) == 0; }

KorvelResult Korvel::Process(const YuvFrame& yuvFrame, KorvelInputInfo* input, KorvelOutput* output) {
    if (input == nullptr || output == nullptr || input->aeInfo == nullptr) {
        KORVEL_LOG_AT(LOG_ERROR,
                      "[%s.%-4d] [ltm+ process] ERROR: %s(), line:%d, pInput or pOutput == nullptr!\n");
        return 1;
    }
    KorvelAeInfo& ae = *input->aeInfo;
    // Written into the caller's record before the camera check, so it is cleared even for a frame
    // rejected below.
    ae.vividType = 0;
    if (input->cameraType == 3 || input->cameraType == 6) {
        KORVEL_LOG(LOG_ERROR, "[%s.%-4d] [ltm+ process] Korvel::process cameraType=%d\n",
                   static_cast<int>(input->cameraType));
        return 1;
    }
    KORVEL_LOG(LOG_DEBUG,
               "[%s.%-4d] [ltm+ process]  Korvel::process yuvframe width=%d, height=%d, frameNum=%d\n",
               yuvFrame.width, yuvFrame.height, static_cast<int>(ae.frameNum));
    if (yuvFrame.buffer == nullptr) {
        KORVEL_LOG_AT(LOG_ERROR,
                      "[%s.%-4d] [ltm+ process] ERROR: %s(), line:%d, input yuv's buffer == nullptr!\n");
        return 1;
    }
    if (yuvFrame.width == 0 || yuvFrame.height == 0) {
        KORVEL_LOG_AT(LOG_ERROR, "[%s.%-4d] [ltm+ process] ERROR: %s(), line:%d, wrong yuv size!\n");
        return 1;
    }
    // Follows the caller's frame number rather than counting calls, so skipped or repeated numbers
    // shift which frames run the network.
    callTimes = ae.frameNum;
    // Must come before the strategy, which reads the period and filter weight set here.
    StabilityMeasure(input);
    KorvelResult result = strategy->Process(*this, rgbFrame, yuvFrame, input, output);
    KORVEL_LOG(LOG_DEBUG, "[%s.%-4d] [ltm+ process] Korvel::process finish %d times frame=%d\n",
               static_cast<int>(callTimes), static_cast<int>(ae.frameNum));
    return result;
}

}  // namespace KorvelSpace
