/*
 * Takes and drops a flock on a configuration folder through one descriptor; Acquire releases an
 * earlier lock first, so an object holds at most one.
 */
#include "DeviceConfigLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace KorvelSim {

bool DeviceConfigLock::Acquire(const std::string& folder, Mode mode, std::string& error) {
    Release();
    mFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (mFd < 0) {
        error = "cannot open the configuration folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    int result = 0;
    // flock waits until the lock is granted; a signal can break the wait with EINTR, which is no
    // failure, so the call is repeated.
    do {
        result = flock(mFd, mode == Mode::EXCLUSIVE ? LOCK_EX : LOCK_SH);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        error = "cannot lock the configuration folder " + folder + ": " + std::strerror(errno);
        Release();
        return false;
    }
    return true;
}

void DeviceConfigLock::Release() {
    if (mFd >= 0) {
        close(mFd);  // closing the last descriptor drops the lock
        mFd = -1;
    }
}

}  // namespace KorvelSim
