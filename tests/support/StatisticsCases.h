// The statistics input of the byte variants, run both on the input cooking and on whole frames
// through a handle: the scene index over its divisor (1 of 3 with a face, 3 of 4 for aiType 7,
// each with the master switch on), scaled and offset by the configuration and clamped to a byte.
#ifndef KORVEL_TESTS_SUPPORT_STATISTICS_CASES_H
#define KORVEL_TESTS_SUPPORT_STATISTICS_CASES_H

#include <cstdint>
#include <vector>

namespace KorvelTest {

// What the elements the cooking does not write hold before it.
constexpr uint8_t kUnwrittenStatistic = 0xA5;

struct ByteStatisticsCase {
    uint32_t aiType;
    bool face;
    int16_t channels;  // netInC2
    float scale;       // inputScale1
    float offset;      // inputOffset1
    std::vector<uint8_t> expected;
};

inline const ByteStatisticsCase kByteStatisticsCases[] = {
    {0, true, 2, 1.0F / 255.0F, 0.0F, {0, 85, kUnwrittenStatistic, kUnwrittenStatistic}},    // 1 / 3
    {7, false, 2, 1.0F / 255.0F, 0.0F, {0, 191, kUnwrittenStatistic, kUnwrittenStatistic}},  // 3 / 4
    {7, false, 1, 1.0F / 255.0F, 0.0F, {0, kUnwrittenStatistic, kUnwrittenStatistic, kUnwrittenStatistic}},
    {7, false, 4, 1.0F / 255.0F, 0.0F, {0, 191, kUnwrittenStatistic, kUnwrittenStatistic}},
    {7, false, 2, 1.0F / 255.0F, 0.5F, {0, 255, kUnwrittenStatistic, kUnwrittenStatistic}},  // clamped to 1
    {0, true, 2, 1.0F / 255.0F, -1.0F, {0, 0, kUnwrittenStatistic, kUnwrittenStatistic}},    // clamped to 0
    {7, false, 2, 0.0F, 0.0F, {0, 255, kUnwrittenStatistic, kUnwrittenStatistic}},  // 1 / 0: at the top
    {1, false, 2, 0.0F, 0.0F, {0, 0, kUnwrittenStatistic, kUnwrittenStatistic}},    // 0 / 0: at the bottom
};

}  // namespace KorvelTest

#endif
