/*
 * Widens a 16-bit half float to a float by splitting sign, exponent and mantissa.
 */
#include "HalfFloat.h"

#include <cmath>
#include <limits>

namespace nnx {

float HalfToFloat(uint16_t bits) {
    const float sign = (bits & 0x8000u) != 0 ? -1.0f : 1.0f;
    const int exponent = (bits >> 10) & 0x1F;
    const int mantissa = bits & 0x3FF;
    if (exponent == 0) {
        return sign * std::ldexp(static_cast<float>(mantissa), -24);  // zero and subnormals
    }
    if (exponent == 31) {
        return mantissa == 0 ? sign * std::numeric_limits<float>::infinity()
                             : std::numeric_limits<float>::quiet_NaN();
    }
    // Adds the implicit leading one as 1024: 0x3E00 has exponent 15 and mantissa 512, so 1536 *
    // 2^-10 = 1.5.
    return sign * std::ldexp(static_cast<float>(mantissa + 1024), exponent - 25);
}

}  // namespace nnx
