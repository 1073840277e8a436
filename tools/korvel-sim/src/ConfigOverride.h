// --config N=FILE: puts FILE in place of network N's configuration in the device tree for one run
// and puts the original back afterwards: on normal exit, on error exit and on a terminating signal.
// The original is moved aside by rename, so that restoring is one rename, safe inside a handler.
#ifndef KORVEL_SIM_CONFIG_OVERRIDE_H
#define KORVEL_SIM_CONFIG_OVERRIDE_H

#include <cstdint>
#include <string>
#include <vector>

namespace KorvelSim {

// File name of network N's configuration inside the configuration folder.
const char* NetworkConfigName(uint32_t network);
// The device tree's configuration folder that the library reads.
std::string DeviceConfigDir();
// Where the original is kept while the run uses a replacement.
std::string SavedConfigPath(const std::string& target);

class ConfigOverride {
public:
    explicit ConfigOverride(std::string configDir);
    ~ConfigOverride();
    ConfigOverride(const ConfigOverride&) = delete;
    ConfigOverride& operator=(const ConfigOverride&) = delete;

    // Installs FILE for network N. A saved original left by an interrupted run is put back first
    // (reported through `note`). False with `error` if FILE cannot be read or installed; the
    // device tree is then as before.
    bool Apply(uint32_t network, const std::string& file, std::string& error, std::string& note);
    // Puts every original back; idempotent.
    void Restore();

    // Restores from a terminating signal's handler, then lets the signal end the process.
    static void InstallSignalRestore();

private:
    struct Entry {
        std::string target;
        std::string saved;
        bool hadOriginal;
    };
    std::string mConfigDir;
    std::vector<Entry> mEntries;
};

}  // namespace KorvelSim

#endif
