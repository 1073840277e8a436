// The verdict on a soak: after the warm-up (the first minutes, in which the runtime, the allocator
// and the thread pools reach their working sizes), no minute may exceed the warm-up's highest
// figures by more than a small allowance. A leak of one block, descriptor, thread or file per
// create/destroy cycle passes that allowance within a minute or two.
#ifndef KORVEL_SOAK_GROWTH_CHECK_H
#define KORVEL_SOAK_GROWTH_CHECK_H

#include <string>
#include <vector>

#include "ProcessFigures.h"

namespace KorvelSoak {

struct GrowthAllowance {
    uint64_t residentKiB;  // the larger of this and residentShare of the warm-up peak
    double residentShare;
    uint64_t openFds;
    uint64_t threads;
    uint64_t dataFiles;
};

// 16 MiB or 10 % of memory; one descriptor, thread and file per camera thread (one handle each
// may be half-way through a creation or a store when a sample is taken).
GrowthAllowance DefaultAllowance(uint64_t cameraThreads);

// The figures of `minute` that exceed warm-up peak + allowance, described ("rss 812 MiB > 640 MiB").
std::vector<std::string> GrownFigures(const ProcessFigures& warmUpPeak, const ProcessFigures& minute,
                                      const GrowthAllowance& allowance);

}  // namespace KorvelSoak

#endif
