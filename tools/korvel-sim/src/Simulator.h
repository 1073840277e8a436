// The whole run of korvel-sim: options, source, metadata, configuration overrides, the library,
// outputs and summary. Returns the process exit code: 0 done, 1 a run error, 2 a usage error.
#ifndef KORVEL_SIM_SIMULATOR_H
#define KORVEL_SIM_SIMULATOR_H

#include <string>
#include <vector>

namespace KorvelSim {

int RunSimulator(const std::vector<std::string>& args);

}  // namespace KorvelSim

#endif
