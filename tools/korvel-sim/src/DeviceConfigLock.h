// Runs share one device tree (its root is compiled in), so a run's --config override must never be
// what another run's handle reads. Every run holds this lock on the configuration folder while it
// creates its handle: exclusive while it installs, reads and puts back an override, shared
// otherwise, so that runs without overrides still create their handles side by side. The lock
// goes once the handle exists: the library reads the configurations only at creation.
#ifndef KORVEL_SIM_DEVICE_CONFIG_LOCK_H
#define KORVEL_SIM_DEVICE_CONFIG_LOCK_H

#include <string>

namespace KorvelSim {

class DeviceConfigLock {
public:
    enum class Mode { SHARED, EXCLUSIVE };
    DeviceConfigLock() = default;
    ~DeviceConfigLock() { Release(); }
    DeviceConfigLock(const DeviceConfigLock&) = delete;
    DeviceConfigLock& operator=(const DeviceConfigLock&) = delete;

    // Waits for the lock on `folder`; false with `error` if the folder cannot be locked.
    bool Acquire(const std::string& folder, Mode mode, std::string& error);
    void Release();

private:
    int mFd = -1;
};

}  // namespace KorvelSim

#endif
