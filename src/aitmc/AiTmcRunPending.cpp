// Placeholders of the per-frame operations until their real definitions arrive: they refuse every
// frame, so that a network instance can be created and destroyed meanwhile.
#include "aitmc/AiTmc.h"
#include "core/KorvelLog.h"

namespace KorvelSpace {

uint8_t* AiTmc::AiTmcGetRunbuffer(uint16_t w, uint16_t h, uint16_t org_w, uint16_t C)
{
    KORVEL_LOG(LOG_ERROR, "[%s.%-4d] [ltm+ ai] run buffer not available\n");
    return nullptr;
}

void AiTmc::SetInputOeRatio(float ratio, int32_t lv)
{
    KORVEL_LOG(LOG_ERROR, "[%s.%-4d] [ltm+ ai] over-exposure gain not available\n");
}

KorvelResult AiTmc::AiTmcProcess(const Frame& frame, const KorvelInputInfo* input, KorvelCalcCurves& curves)
{
    KORVEL_LOG(LOG_ERROR, "[%s.%-4d] [ltm+ ai] network run not available\n");
    return 1;
}

}  // namespace KorvelSpace
