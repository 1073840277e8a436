// The instance's darkening, moon ramp, dynamic-range clip and over-exposure gain: each works on
// the instance's configuration, run information and state through the functions of Darkening.h.
#include "aitmc/AiTmc.h"
#include "aitmc/Darkening.h"
#include "aitmc/OeGain.h"

namespace KorvelSpace {

void AiTmc::CopyDarkenTable(const float (&thd)[kDarkenTableLen], const float (&darkRatio)[kDarkenTableLen],
                            const float (&cspAmp)[kDarkenTableLen], const float (&csnAmp)[kDarkenTableLen]) {
    KorvelSpace::CopyDarkenTable(thd, darkRatio, cspAmp, csnAmp, darken);
}

void AiTmc::CalDarkenParams() { KorvelSpace::CalDarkenParams(aiTmcParam, aiTmcInfo, darken); }

// The wide table follows the macro condition alone, whatever the scene.
void AiTmc::GetWideDarkenParams(uint32_t /*scene*/, bool macro) {
    KorvelSpace::GetWideDarkenParams(aiTmcParam, macro, darken);
}

void AiTmc::GetTeleDarkenParams(uint32_t scene, bool macro) {
    KorvelSpace::GetTeleDarkenParams(aiTmcParam, scene, macro, aiTmcInfo.aeLV, darken);
}

// The front, main and pet tables are one each: neither the scene nor the macro condition chooses.
void AiTmc::GetFrontDarkenParams(uint32_t /*scene*/, bool /*macro*/) {
    KorvelSpace::GetFrontDarkenParams(aiTmcParam, darken);
}

void AiTmc::GetMainDarkenParams(uint32_t /*scene*/, bool /*macro*/) {
    KorvelSpace::GetMainDarkenParams(aiTmcParam, darken);
}

void AiTmc::GetPetParams(uint32_t /*scene*/, bool /*macro*/) {
    KorvelSpace::GetPetParams(aiTmcParam, darken);
}

void AiTmc::InterpDarkenParams() { KorvelSpace::InterpDarkenParams(aiTmcInfo.aeLV, darken); }

void AiTmc::AiMoon(KorvelCalcCurves& curves) { KorvelSpace::AiMoon(aiTmcInfo, darken, curves); }

void AiTmc::SuppressTmsBaseOnDrLevel(KorvelCalcCurves& curves) {
    KorvelSpace::SuppressTmsBaseOnDrLevel(aiTmcParam, aiTmcInfo, curves);
}

void AiTmc::SetInputOeRatio(float ratio, int32_t lv) {
    KorvelSpace::SetInputOeRatio(aiTmcParam, ratio, lv, oe);
}

}  // namespace KorvelSpace
