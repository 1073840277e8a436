// The fixed-point codes curve points are written as, run both on the output writer and on the
// engine's curve sets that hand it the filtered or this frame's curves.
#ifndef KORVEL_TESTS_SUPPORT_OUTPUT_CODE_CASES_H
#define KORVEL_TESTS_SUPPORT_OUTPUT_CODE_CASES_H

#include <cstdint>
#include <limits>

namespace KorvelTest {

struct OutputCodeCase {
    float value;
    uint32_t code;
};

// Tone points: 4096 codes per unit, truncated after a bias of one half, saturated at 0 and 32767;
// a not-a-number is 0.
inline const OutputCodeCase kToneCodeCases[] = {
    {1.0F, 4096},
    {8.0F, 32767},
    {8.5F, 32767},
    {-0.1F, 0},
    {0.0F, 0},
    {0.5F, 2048},
    {7.9997F, 32766},
    {std::numeric_limits<float>::quiet_NaN(), 0},
    {std::numeric_limits<float>::infinity(), 32767},
    {-std::numeric_limits<float>::infinity(), 0},
    {1e30F, 32767},
    {-1e30F, 0},
    {-0.0001F, 0},
    // lands exactly on 2^32 before the cast, where a plain cast is undefined
    {1048608.0F, 32767},
};

// Saturation points: 256 codes per unit, saturated at 0 and 1023.
inline const OutputCodeCase kColourCodeCases[] = {
    {1.5F, 384},    {4.0F, 1023}, {4.1F, 1023}, {5.0F, 1023},
    {0.0F, 0},      {1.0F, 256},  {-1.0F, 0},   {std::numeric_limits<float>::quiet_NaN(), 0},
    {3.999F, 1023}, {2.0F, 512},
};

}  // namespace KorvelTest

#endif
