// The temporal filter that blends each new curve set into the running one, and the conversion of
// floating-point curves into the fixed-point codes of the output record.
#ifndef KORVEL_CORE_CURVE_FILTER_H
#define KORVEL_CORE_CURVE_FILTER_H

#include <cstdint>

#include "base/KorvelCalcCurves.h"

namespace KorvelSpace {

// output = clamp(convert(fma(curve - inputOffset, scale, bias)) + outputMin, outputMin, outputMax)
template <typename T>
struct AssignOutputParams {
    float scale;
    float inputOffset;
    T outputMin;
    T outputMax;
};

// Tone curve: 4095.875 codes per unit, so 8.0 reaches the top code 32767.
inline constexpr AssignOutputParams<uint32_t> g_tmsOutputParams = {4095.875F, 0.0F, 0U, 32767U};
// Colour curves: 255.75 codes per unit, so 4.0 reaches the top code 1023.
inline constexpr AssignOutputParams<uint32_t> g_csOutputParams = {255.75F, 0.0F, 0U, 1023U};

// Unsigned outputs truncate toward zero and saturate at 0 and at the type's largest value; a
// not-a-number gives outputMin. With bias 0.5 halves round up.
template <typename T, uint32_t N>
void AssignOutput(const float (&curve)[N], T (&output)[N], const AssignOutputParams<T>& params, float bias);

extern template void AssignOutput<uint32_t, kTmsNum>(const float (&)[kTmsNum], uint32_t (&)[kTmsNum],
                                                     const AssignOutputParams<uint32_t>&, float);
extern template void AssignOutput<uint32_t, kCsNum>(const float (&)[kCsNum], uint32_t (&)[kCsNum],
                                                    const AssignOutputParams<uint32_t>&, float);
extern template void AssignOutput<float, kClutNum>(const float (&)[kClutNum], float (&)[kClutNum],
                                                   const AssignOutputParams<float>&, float);

// First-order blend: filtered = alpha * current + (1 - alpha) * filtered, alpha clamped to [0, 1]
// (a not-a-number weight acts as 0 and leaves the filtered curve as it was).
void Iir(float alpha, const float* current, float* filtered, uint32_t count);

}  // namespace KorvelSpace

#endif
