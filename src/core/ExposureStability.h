// How steady the exposure is, frame after frame: it sets how often the network runs (the period)
// and how strongly new curves are blended in (the filter weight).
#ifndef KORVEL_CORE_EXPOSURE_STABILITY_H
#define KORVEL_CORE_EXPOSURE_STABILITY_H

#include <cstdint>

#include "Korvel.h"

namespace KorvelSpace {

class ExposureStability {
public:
    // Once per frame, before anything reads the period or the weight of that frame.
    void StabilityMeasure(const KorvelInputInfo& input);

    // 1, 4 or 8 after the first frame; 4 before it.
    uint16_t GetPeriod() const { return period; }
    float GetIirAlpha() const { return iirAlpha; }
    // Settling frames still to go after an unsteady one.
    uint16_t GetHoldCount() const { return holdCount; }

private:
    uint16_t period = 4;
    float iirAlpha = 0.0625F;
    uint16_t holdCount = 0;
    // The previous frame's products, weight and camera type: what this frame is measured against.
    float lastExpoGain = 1.0F;
    float lastShortExpoGain = 1.0F;
    float lastZoomRatio = 1.0F;  // logged only
    float lastIirAlpha = 1.0F;
    uint32_t lastCameraType = 0;
};

}  // namespace KorvelSpace

#endif
