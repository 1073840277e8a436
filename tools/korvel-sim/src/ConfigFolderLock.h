// A lock on the device tree's configuration folder around handle creation. Runs share that
// folder (the device root is compiled in): a run that installs its own configurations holds it
// exclusively until its handle exists and the originals are back; any other run holds it shared,
// so it never creates a handle from another run's configuration, and runs stay parallel otherwise.
#ifndef KORVEL_SIM_CONFIG_FOLDER_LOCK_H
#define KORVEL_SIM_CONFIG_FOLDER_LOCK_H

#include <string>

namespace KorvelSim {

class ConfigFolderLock {
public:
    // Blocks until the lock is held; a folder that cannot be opened is not locked.
    ConfigFolderLock(const std::string& dir, bool exclusive);
    ~ConfigFolderLock() { Release(); }
    ConfigFolderLock(const ConfigFolderLock&) = delete;
    ConfigFolderLock& operator=(const ConfigFolderLock&) = delete;
    void Release();

private:
    int mFd = -1;
};

}  // namespace KorvelSim

#endif
