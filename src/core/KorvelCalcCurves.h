// Floating-point curve sets: what a network run produces and what the temporal filter blends.
#ifndef KORVEL_CORE_KORVEL_CALC_CURVES_H
#define KORVEL_CORE_KORVEL_CALC_CURVES_H

#include <cstdint>

namespace KorvelSpace {

constexpr uint32_t TMS_NUM = 65;
constexpr uint32_t CS_NUM = 17;
constexpr uint32_t CLUT_NUM = 384;

struct KorvelCalcCurves {
    float tms[TMS_NUM] = {};  // tone gain per point; 1.0 everywhere is neutral, output covers 0..8
    float csp[CS_NUM] = {};   // written out as Csp, output covers 0..4
    float csn[CS_NUM] = {};   // written out as Csn, output covers 0..4
};

// A colour-LUT curve set the engine carries and filters; nothing fills or outputs it.
struct KorvelCLutCurves {
    float clut0[CLUT_NUM] = {};
    float clut1[CLUT_NUM] = {};
};

}  // namespace KorvelSpace

#endif
