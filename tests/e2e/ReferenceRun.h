// The reference networks through the real library and the host runtime, for the end-to-end tests:
// one frame through a fresh handle (or, for network 2, a fresh AiTmc instance), a refusal recorded
// as a test failure.
#ifndef KORVEL_TESTS_E2E_REFERENCE_RUN_H
#define KORVEL_TESTS_E2E_REFERENCE_RUN_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "FrameBuilder.h"
#include "ReferenceNetworkRun.h"

namespace KorvelE2e {

using KorvelTest::FrameBuilder;
using namespace KorvelReference;

}  // namespace KorvelE2e

namespace KorvelReference {

// gtest finds it by the parameter's namespace.
inline void PrintTo(const Network& net, std::ostream* os) {
    *os << "network " << net.index << " (" << net.name << ")";
}

}  // namespace KorvelReference

namespace KorvelE2e {

// One frame (a FrameBuilder or a CaptureFrame) through a fresh handle at the given light level
// (daylight unless set); false (with the failure recorded) when anything refused it.
template <typename FrameType>
bool RunNetwork(const Network& net, FrameType& frame, const std::vector<Rect>& faces, Curves& curves,
                int32_t aeLV = kDaylightLv) {
    NetworkRun run(net);
    run.SetLightLevel(aeLV);
    if (!run.Open()) {
        ADD_FAILURE() << run.Error();
        return false;
    }
    const bool ran = run.Run(frame, faces, 0, curves);
    if (!ran) {
        ADD_FAILURE() << run.Error();
    }
    EXPECT_TRUE(run.Close()) << run.Error();
    return ran;
}

inline std::string Describe(const Curves& curves) {
    std::string text = "gain:";
    for (size_t i = 0; i < kTmsPoints; i += 4) {
        text += " " + std::to_string(curves.gain[i]);
    }
    return text;
}

}  // namespace KorvelE2e

#endif
