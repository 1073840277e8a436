// Floating-point curve sets: what a network run produces and what the temporal filter blends.
#ifndef KORVEL_BASE_KORVEL_CALC_CURVES_H
#define KORVEL_BASE_KORVEL_CALC_CURVES_H

#include <cstdint>

namespace KorvelSpace {

constexpr uint32_t kTmsNum = 65;
constexpr uint32_t kCsNum = 17;
constexpr uint32_t kClutNum = 384;

struct KorvelCalcCurves {
    float tms[kTmsNum] = {};  // tone gain per point; 1.0 everywhere is neutral, output covers 0..8
    float csp[kCsNum] = {};   // written out as Csp, output covers 0..4
    float csn[kCsNum] = {};   // written out as Csn, output covers 0..4
};

// A colour-LUT curve set the engine carries and filters; nothing fills or outputs it.
struct KorvelCLutCurves {
    float clut0[kClutNum] = {};
    float clut1[kClutNum] = {};
};

}  // namespace KorvelSpace

#endif
