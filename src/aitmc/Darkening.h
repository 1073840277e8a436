// Scene darkening, moon ramp and dynamic-range clip as functions of their inputs: the
// configuration, the frame's run information and the darkening the previous frame left.
#ifndef KORVEL_AITMC_DARKENING_H
#define KORVEL_AITMC_DARKENING_H

#include <cstddef>
#include <cstdint>

#include "aitmc/AiTmcInfo.h"
#include "aitmc/AiTmcParam.h"
#include "base/KorvelCalcCurves.h"

namespace KorvelSpace {

// The darkening one frame leaves for the next: the factors, the working table (the five arrays
// contiguous and in this order, so that the moon mode 1 table and its knees copy as one) and the
// moon decision.
struct DarkenState {
    float gain_tms = 1.0F;
    float gain_csp = 1.0F;
    float gain_csn = 1.0F;
    float knee = 0.0F;
    float curAELVThd[kDarkenTableLen] = {200.0F};
    float curDarkRatio[kDarkenTableLen] = {1.0F};
    float curCspAmp[kDarkenTableLen] = {1.0F};
    float curCsnAmp[kDarkenTableLen] = {1.0F};
    float curTmsKnee[kDarkenTableLen] = {};
    int8_t moonMode = -1;  // -1 undecided, then 0 or 1 for the instance's life
};
static_assert(offsetof(DarkenState, curTmsKnee) ==
                  offsetof(DarkenState, curAELVThd) + 4 * sizeof(float[kDarkenTableLen]),
              "the working table's five arrays follow each other");

// Copies one configured darkening table (ten entries per array) into the working table.
void CopyDarkenTable(const float (&thd)[kDarkenTableLen], const float (&darkRatio)[kDarkenTableLen],
                     const float (&cspAmp)[kDarkenTableLen], const float (&csnAmp)[kDarkenTableLen],
                     DarkenState& state);

// The table selectors: each copies its table into the working table.
void GetWideDarkenParams(const AiTmcParam& p, bool macro, DarkenState& state);
// Decides the moon mode on the first moon frame, at the light level aeLV.
void GetTeleDarkenParams(const AiTmcParam& p, uint32_t scene, bool macro, int32_t aeLV, DarkenState& state);
void GetFrontDarkenParams(const AiTmcParam& p, DarkenState& state);
void GetMainDarkenParams(const AiTmcParam& p, DarkenState& state);
void GetPetParams(const AiTmcParam& p, DarkenState& state);

// The factors at the light level aeLV from the working table; kept where the table does not decide.
void InterpDarkenParams(int32_t aeLV, DarkenState& state);

// Selects the frame's table by camera and scene and interpolates the factors.
void CalDarkenParams(const AiTmcParam& p, const AiTmcInfo& info, DarkenState& state);

// Tele moon mode 1: the tone curve becomes the ramp of gain_tms and knee.
void AiMoon(const AiTmcInfo& info, const DarkenState& state, KorvelCalcCurves& curves);

// Lowers the four darkest tone points by the frame's dynamic-range level.
void SuppressTmsBaseOnDrLevel(const AiTmcParam& p, const AiTmcInfo& info, KorvelCalcCurves& curves);

}  // namespace KorvelSpace

#endif
