// How steady the exposure is decides how often the network runs and how strongly new curves are
// blended in: unsteady (every frame, weight 1), settling for five frames (every frame, 0.25),
// settled (every 4th frame, 0.25) and held (every 8th frame, 0.0625).
#include "core/ExposureStability.h"

#include <cmath>

#include "base/KorvelLog.h"

namespace KorvelSpace {
namespace {

constexpr float kSteadyChangeLimit = 0.15F;
constexpr uint16_t kSettlingFrames = 5;

// The caller packs the flag into the low byte; the rest of the word is not ours to read.
int8_t LowByteSigned(int32_t value) {
    return static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFFU));
}

// A previous product of 0 gives an infinite or undefined ratio, which is not below the limit.
bool WithinLimit(float current, float previous) {
    return std::fabs(current - previous) / previous < kSteadyChangeLimit;
}

}  // namespace

void ExposureStability::StabilityMeasure(const KorvelInputInfo& input) {
    int8_t motionValue = LowByteSigned(input.motion);
    int8_t stableValue = LowByteSigned(input.stable);
    float expoGain = static_cast<float>(input.expo) * static_cast<float>(input.gain);
    float shortExpoGain = static_cast<float>(input.shortExpo) * static_cast<float>(input.shortGain);

    period = 1;
    iirAlpha = 1.0F;
    bool steady = WithinLimit(expoGain, lastExpoGain) && WithinLimit(shortExpoGain, lastShortExpoGain) &&
                  input.cameraType == lastCameraType;
    if (!steady) {
        holdCount = kSettlingFrames;
    } else if (holdCount != 0) {
        --holdCount;
        iirAlpha = 0.25F;
    } else {
        period = 4;
        iirAlpha = 0.25F;
        if ((stableValue == 1 || stableValue == 2) && motionValue == 0 && lastIirAlpha < 1.0F) {
            KORVEL_LOG(LOG_DEBUG, Logicalcall, " hold tight, no move\n");
            period = 8;
            iirAlpha = 0.0625F;
        }
    }
    KORVEL_LOG(LOG_DEBUG, bare,
               "expo %d, iso %d, shortexpo %d, shortiso %d, motion %d, stable %d, period %d, iir_alpha "
               "last%f, zoomRatio %f, lastZoomRatio %f\n",
               static_cast<int>(input.expo), static_cast<int>(input.gain), static_cast<int>(input.shortExpo),
               static_cast<int>(input.shortGain), motionValue, stableValue, period,
               static_cast<double>(iirAlpha), static_cast<double>(input.zoomRatio),
               static_cast<double>(lastZoomRatio));

    lastExpoGain = expoGain;
    lastShortExpoGain = shortExpoGain;
    lastZoomRatio = input.zoomRatio;
    lastIirAlpha = iirAlpha;
    lastCameraType = input.cameraType;
}

}  // namespace KorvelSpace
