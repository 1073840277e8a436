// A smoother for the 65-point tone curve and the peak remover it uses. Exported for callers
// outside the per-frame sequence, which calls neither.
#ifndef KORVEL_CORE_DEPEAK_H
#define KORVEL_CORE_DEPEAK_H

#include <cstdint>

#include "base/KorvelCalcCurves.h"

// Index of the first largest of the first count values (0 for count 0 or 1).
uint32_t DepeakFindMaxi(const float* values, uint32_t count);

// Flattens a one-step notch right beside the maximum at maxIndex (left: values[m-1] takes
// values[m-2]; right: values[m+1] takes values[m+2]). Reads nothing outside the first count values.
void DepeakDealMaxi(float* values, uint32_t count, uint32_t maxIndex);

// Evens out a dip followed by a bump (or a bump followed by a dip) at i1, i2 by moving the same
// amount between values[i1] and values[i2]; their sum is kept.
void DepeakByFourNodes(float* values, uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3);

// Peak removal around the maximum, then over every four-point window towards both ends.
void DepeakLtm(float* values, uint32_t count);

namespace KorvelSpace {

// iterations passes of a [1/4 1/2 1/4] blur, the peak remover, then iterations passes of a
// three-point mean that leaves strict local extrema alone. The end points are never changed.
template <uint32_t N>
void SmoothLtm(float (&curve)[N], uint8_t iterations);

extern template void SmoothLtm<kTmsNum>(float (&)[kTmsNum], uint8_t);

}  // namespace KorvelSpace

#endif
