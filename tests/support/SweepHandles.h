// What the fault sweeps drive: a normal, a front and a professional handle over networks that
// together take every creation path (pre-processing with two channels and with luma, float input
// without pre-processing and three inputs), and the frames they run.
#ifndef KORVEL_TESTS_SUPPORT_SWEEP_HANDLES_H
#define KORVEL_TESTS_SUPPORT_SWEEP_HANDLES_H

#include <cstdint>
#include <ostream>

#include "FakeNnxHandle.h"
#include "NetRunConfig.h"
#include "NetRunFrame.h"

namespace KorvelTest {

struct HandleKind {
    const char* name;
    uint32_t cameraType;
    uint32_t captureMode;
};

inline void PrintTo(const HandleKind& kind, std::ostream* os) { *os << kind.name; }

// Normal, front, professional.
extern const HandleKind kSweepHandleKinds[3];

// Writes the configurations of all five networks.
void WriteSweepConfigs(NetRunConfig& config);
// A network output that cooks into ordinary curves for every element type.
void SetSweepOutput(FakeNnxHandle& fake);
// Frame `index` of a sweep run: faces now and then; on professional handles the second half is
// under manual exposure, so the curve file is stored and read.
void PrepareSweepFrame(NetRunFrame& frame, const HandleKind& kind, uint32_t index);

}  // namespace KorvelTest

#endif
