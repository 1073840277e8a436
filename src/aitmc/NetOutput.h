// Reading one network output element: its full scale by element type and the optional logistic.
#ifndef KORVEL_AITMC_NET_OUTPUT_H
#define KORVEL_AITMC_NET_OUTPUT_H

#include <cstdint>

namespace KorvelSpace {

// 1 / (1 + e^-x), with e rounded to single precision.
float DoSigmoid(float x);

// value / full scale of T (255 for uint8_t, 65535 for uint16_t, none for float), then DoSigmoid
// when sigmoidOnC is set. Instantiated for uint8_t, uint16_t and float.
template <typename T>
float NormalizeOutput(float value, bool sigmoidOnC);

}  // namespace KorvelSpace

#endif
