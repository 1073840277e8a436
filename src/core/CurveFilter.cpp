#include "core/CurveFilter.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace KorvelSpace {
namespace {

// Truncation toward zero with saturation; a plain cast of a negative, too large or not-a-number
// float to an unsigned type is undefined.
template <typename T>
T ConvertCurveValue(float x) {
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(x);
    } else {
        static_assert(std::is_unsigned_v<T>, "integer outputs are unsigned");
        // 2^digits is exact in float; every float below it truncates to a representable value.
        const float limit = std::ldexp(1.0F, std::numeric_limits<T>::digits);
        if (!(x > 0.0F)) {
            return 0;
        }
        if (x >= limit) {
            return std::numeric_limits<T>::max();
        }
        return static_cast<T>(x);
    }
}

// A saturated conversion plus a nonzero minimum must stay at the top, not wrap round to the
// bottom.
template <typename T>
T AddOutputMin(T converted, T outputMin) {
    if constexpr (std::is_floating_point_v<T>) {
        return converted + outputMin;
    } else {
        return (converted > std::numeric_limits<T>::max() - outputMin)
                   ? std::numeric_limits<T>::max()
                   : static_cast<T>(converted + outputMin);
    }
}

}  // namespace

template <typename T, uint32_t N>
void AssignOutput(const float (&curve)[N], T (&output)[N], const AssignOutputParams<T>& params, float bias) {
    for (uint32_t i = 0; i < N; ++i) {
        const float x = std::fmaf(curve[i] - params.inputOffset, params.scale, bias);
        if (std::isnan(x)) {
            output[i] = params.outputMin;
            continue;
        }
        T y = AddOutputMin(ConvertCurveValue<T>(x), params.outputMin);
        y = (y < params.outputMin) ? params.outputMin : y;
        y = (y > params.outputMax) ? params.outputMax : y;
        output[i] = y;
    }
}

template void AssignOutput<uint32_t, kTmsNum>(const float (&)[kTmsNum], uint32_t (&)[kTmsNum],
                                              const AssignOutputParams<uint32_t>&, float);
template void AssignOutput<uint32_t, kCsNum>(const float (&)[kCsNum], uint32_t (&)[kCsNum],
                                             const AssignOutputParams<uint32_t>&, float);
template void AssignOutput<float, kClutNum>(const float (&)[kClutNum], float (&)[kClutNum],
                                            const AssignOutputParams<float>&, float);

void Iir(float alpha, const float* current, float* filtered, uint32_t count) {
    const float a = std::fmin(std::fmax(alpha, 0.0F), 1.0F);
    for (uint32_t i = 0; i < count; ++i) {
        filtered[i] = std::fmaf(a, current[i], (1.0F - a) * filtered[i]);
    }
}

}  // namespace KorvelSpace
