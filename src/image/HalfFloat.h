// Single to IEEE 754 half precision, for the runtime's pre-processing parameters.
#ifndef KORVEL_IMAGE_HALF_FLOAT_H
#define KORVEL_IMAGE_HALF_FLOAT_H

#include <cstdint>

namespace KorvelSpace {

// Half-precision bit pattern of value: rounds to nearest with ties away from zero, magnitudes from
// 65520 up give infinity, not-a-number gives 0x7FFF, tiny values become half denormals.
uint16_t FloatCovUint16(float value);

}  // namespace KorvelSpace

#endif
