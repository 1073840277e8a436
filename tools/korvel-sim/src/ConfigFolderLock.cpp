#include "ConfigFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace KorvelSim {

ConfigFolderLock::ConfigFolderLock(const std::string& dir, bool exclusive) {
    mFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (mFd < 0) {
        return;
    }
    while (flock(mFd, exclusive ? LOCK_EX : LOCK_SH) != 0) {
        if (errno != EINTR) {
            Release();
            return;
        }
    }
}

void ConfigFolderLock::Release() {
    if (mFd >= 0) {
        close(mFd);  // closing the descriptor drops the lock
        mFd = -1;
    }
}

}  // namespace KorvelSim
