// Which runtime call runs the network, by input count and pre-processing: one table that the
// network-instance tests and the handle tests both run.
#ifndef KORVEL_TESTS_SUPPORT_RUN_CALL_CASES_H
#define KORVEL_TESTS_SUPPORT_RUN_CALL_CASES_H

#include <cstdint>

namespace KorvelTest {

constexpr const char* kAippRun = "NNModelManager_runAippModel";
constexpr const char* kPlainRun = "NNModelRun";

struct RunCallCase {
    uint16_t inputs;  // nnInputNum
    bool aipp;        // aippEnable
    const char* function;
};

// One input goes through the pre-processing call even without pre-processing.
inline const RunCallCase kRunCallCases[] = {
    {1, false, kAippRun}, {2, false, kPlainRun}, {3, false, kPlainRun},
    {1, true, kAippRun},  {2, true, kAippRun},   {3, true, kAippRun},
};

}  // namespace KorvelTest

#endif
