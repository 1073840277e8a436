// What a leak shows in: the process's resident memory, open descriptors and threads (from /proc),
// and the number of files under the device tree's data folder.
#ifndef KORVEL_SOAK_PROCESS_FIGURES_H
#define KORVEL_SOAK_PROCESS_FIGURES_H

#include <cstdint>
#include <string>

namespace KorvelSoak {

struct ProcessFigures {
    uint64_t residentKiB = 0;
    uint64_t openFds = 0;
    uint64_t threads = 0;
    uint64_t dataFiles = 0;
};

ProcessFigures SampleFigures(const std::string& dataFolder);
// Each figure the larger of the two.
ProcessFigures MaxOf(const ProcessFigures& a, const ProcessFigures& b);

}  // namespace KorvelSoak

#endif
