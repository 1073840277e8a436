// Proves that a network configuration works, beyond its reading: the model it names exists, is
// the model of its network and takes the inputs the file describes; the network is created on the
// host runtime exactly as a handle creates it and runs synthetic frames through the cooking, whose
// curves must be finite and inside the output's range; and the networks one handle creates
// together agree on aippEnable.
#ifndef KORVEL_SIM_CONFIG_PROOF_H
#define KORVEL_SIM_CONFIG_PROOF_H

#include <cstdint>
#include <string>
#include <vector>

#include "ConfigCheck.h"
#include "SimOptions.h"

namespace KorvelSim {

constexpr int kUnknownNetwork = -1;

// The network a configuration file is for: `given` if known, else the network whose file name it
// carries, else the installed network whose configuration names the same model.
int NetworkOfConfig(const std::string& path, int given);

// Adds the findings of the proof to `report` and sets its verdict. `network` may be unknown.
void ProveConfig(const std::string& path, int network, ConfigReport& report);

// One aippEnable mode per handle: every set of networks a handle creates together, with `set`
// in place of the installed files. Errors go to `findings` under the file that breaks the rule.
struct SetFinding {
    std::string file;
    ConfigFinding finding;
};
std::vector<SetFinding> CheckConfigSet(const std::vector<ConfigChoice>& set);

// The whole check of one file: its reading, the proof, and the rules it shares with `set` (the
// other files of the run; the installed ones stand in for the rest).
ConfigReport CheckConfigFully(const std::string& path, int network, const std::vector<ConfigChoice>& set);

// The networks a handle of this camera type and capture mode creates.
std::vector<uint32_t> NetworksOfHandle(uint32_t cameraType, uint32_t captureMode);

}  // namespace KorvelSim

#endif
