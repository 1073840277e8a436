/*
 * Turns one network output element into a float, dividing integer types by their maximum and
 * optionally applying the logistic.
 */
#include "aitmc/NetOutput.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace KorvelSpace {

float DoSigmoid(float x) {
    constexpr float euler = 2.7182817F;
    return 1.0F / (1.0F + powf(euler, -x));
}

template <typename T>
float NormalizeOutput(float value, bool sigmoidOnC) {
    float normalized = value;
    if constexpr (std::is_integral<T>::value) {
        // A uint8_t value of 51 gives 51 / 255 = 0.2; float values skip this step.
        normalized = value / static_cast<float>(std::numeric_limits<T>::max());
    }
    return sigmoidOnC ? DoSigmoid(normalized) : normalized;
}

template float NormalizeOutput<uint8_t>(float, bool);
template float NormalizeOutput<uint16_t>(float, bool);
template float NormalizeOutput<float>(float, bool);

}  // namespace KorvelSpace
