// Where a run's results come from: the simulator's version and commit and a copy of every
// network configuration the handle could read, each with its SHA-256, so that a run folder can be
// traced and rerun (it can itself be given to --config-dir).
#ifndef KORVEL_SIM_PROVENANCE_H
#define KORVEL_SIM_PROVENANCE_H

#include <cstdint>
#include <string>
#include <vector>

#include "SimOptions.h"

namespace KorvelSim {

constexpr const char* kProvenanceName = "provenance.txt";

struct ConfigCopy {
    uint32_t network = 0;
    std::string name;     // the device's file name
    std::string source;   // where it was read from
    bool given = false;   // from --config / --config-dir (else the installed file)
    std::string content;  // empty with `missing` set when the file could not be read
    bool missing = false;
};

// Name of the copy of configuration `name` in a run folder: config_NetConfigLtmAiOn.txt. The prefix
// keeps the copies apart from configuration files a user keeps in the same folder.
std::string ConfigCopyName(const std::string& name);
// SHA-256 of `data` as 64 lowercase hex digits.
std::string Sha256Hex(const std::string& data);
// "korvel-sim VERSION (commit COMMIT)".
std::string VersionLine();
// The configuration of every network as the handle reads it: `configs` where given, else the
// installed file. Call while the configuration folder is locked and before overrides go in.
std::vector<ConfigCopy> CopyConfigsInEffect(const std::vector<ConfigChoice>& configs);
// provenance.txt: the version line and one line per configuration (checksum, copy, source).
std::string ProvenanceText(const std::vector<ConfigCopy>& copies);

}  // namespace KorvelSim

#endif
