// Random input records for the robustness tests: every field the library reads, mostly ordinary
// and often at its extremes. Deterministic for a given generator state.
#ifndef KORVEL_TESTS_SUPPORT_RANDOM_RECORDS_H
#define KORVEL_TESTS_SUPPORT_RANDOM_RECORDS_H

#include <cstdint>
#include <random>
#include <vector>

#include "NetRunFrame.h"

namespace KorvelTest {

using Random = std::mt19937;

template <typename T>
T Pick(Random& random, const std::vector<T>& values) {
    return values[std::uniform_int_distribution<size_t>(0, values.size() - 1)(random)];
}

uint32_t AnyWord(Random& random);
uint32_t ExtremeWord(Random& random);
int32_t ExtremeInt(Random& random);
// Ordinary values, 0, huge, infinite and NaN.
float ExtremeFloat(Random& random);

// Fills the frame's input, exposure and face records. The camera type is mostly cameraType;
// frameNum mostly counts up from its value and sometimes jumps anywhere.
void RandomiseRecords(Random& random, NetRunFrame& frame, uint32_t cameraType, uint32_t& frameNum);

}  // namespace KorvelTest

#endif
