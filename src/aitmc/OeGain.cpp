// Over-exposure gain of the front cameras: the share of bright luma measured while unpacking the
// frame steers oeGain, which scales the gain terms of both saturation curves.
#include "aitmc/OeGain.h"

#include <cmath>

#include "base/KorvelLog.h"

namespace KorvelSpace {

void SetInputOeRatio(const AiTmcParam& p, float ratio, int32_t lv, OeGainState& state) {
    state.oeRatio = ratio;
    if (lv <= p.OeGainGear1) {
        state.oeGainBase = p.OeGainMin;
    } else if (lv < p.OeGainGear2) {
        // 64-bit differences: the gears come from the file and may lie far apart.
        int64_t above = static_cast<int64_t>(lv) - p.OeGainGear1;
        int64_t span = static_cast<int64_t>(p.OeGainGear2) - p.OeGainGear1;
        state.oeGainBase =
            p.OeGainMin + static_cast<float>(above) * (p.OeGainMid - p.OeGainMin) / static_cast<float>(span);
    } else {
        state.oeGainBase = p.OeGainMid;
    }

    if (state.oeRatio >= p.OeRatioThd) {
        // The whole steps are taken as a float: a threshold of 0 (or a tiny one) gives a quotient
        // no integer holds, and such a frame is simply as over-exposed as the target allows.
        float wholeSteps = std::trunc(state.oeRatio / p.OeRatioThd);
        if (std::isfinite(wholeSteps)) {
            state.oe_gain_target = wholeSteps * p.OeGainStep + state.oeGainBase;
            if (state.oe_gain_target > p.OeGainTarget) {
                state.oe_gain_target = p.OeGainTarget;
            }
        } else {
            state.oe_gain_target = p.OeGainTarget;
        }
        if (state.oeGain < state.oe_gain_target) {
            state.oeGain += p.OeGainStep;
        } else if (state.oeGain > state.oe_gain_target) {
            state.oeGain -= p.OeGainStep;
        }
    } else {
        if (state.oeGain > state.oeGainBase) {
            state.oeGain -= p.OeGainStep;
        } else if (state.oeGain < state.oeGainBase) {
            state.oeGain += p.OeGainStep;
        }
    }
    KORVEL_LOG(LOG_DEBUG, ai, "Front oeratio = %f ,oegain = %f, oe_gain_target = %f , aelv=%d\n",
               static_cast<double>(state.oeRatio), static_cast<double>(state.oeGain),
               static_cast<double>(state.oe_gain_target), lv);
}

}  // namespace KorvelSpace
