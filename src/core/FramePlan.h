// What one frame does, worked out once from the stability measure, the frame counter and the curve
// state before any step runs, and read by every step of that frame.
#ifndef KORVEL_CORE_FRAME_PLAN_H
#define KORVEL_CORE_FRAME_PLAN_H

#include <cstdint>

namespace KorvelSpace {

struct FramePlan {
    // The run and log period and the filter weight the stability measure gave this frame.
    uint16_t period = 4;
    float iirAlpha = 0.0625F;
    // The frame counter is a multiple of the period, or no filtered curves exist yet: the input is
    // prepared and the network runs.
    bool runFrame = true;
    // Period 1 once filtered curves exist: the previous network choice stands.
    bool netChoiceFrozen = false;
};

// The run test on its own, for the steps that may be called between frames.
inline bool IsRunFrame(uint32_t callTimes, uint16_t period, bool firstFrame) {
    return firstFrame || (callTimes % period) == 0;
}

inline FramePlan MakeFramePlan(uint32_t callTimes, uint16_t period, float iirAlpha, bool firstFrame) {
    FramePlan plan;
    plan.period = period;
    plan.iirAlpha = iirAlpha;
    plan.runFrame = IsRunFrame(callTimes, period, firstFrame);
    plan.netChoiceFrozen = period == 1 && !firstFrame;
    return plan;
}

}  // namespace KorvelSpace

#endif
