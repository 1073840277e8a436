/*
 * Points file descriptor 2 at a temporary file for an object's lifetime, then restores it and
 * reads the text back. If setup fails, mSaved is negative and the destructor does nothing. The
 * switch holds for the whole process.
 */
#include "QuietStderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <opencv2/core/utils/logger.hpp>

namespace KorvelSim {

QuietStderr::QuietStderr(std::string* keep) : mKeep(keep) {
    std::fflush(stderr);
    char name[] = "/tmp/korvel-sim-stderr-XXXXXX";
    mScratch = mkstemp(name);
    if (mScratch < 0) {
        return;
    }
    unlink(name);
    mSaved = dup(STDERR_FILENO);
    if (mSaved < 0 || dup2(mScratch, STDERR_FILENO) < 0) {
        if (mSaved >= 0) {
            close(mSaved);
            mSaved = -1;
        }
        close(mScratch);
        mScratch = -1;
    }
}

QuietStderr::~QuietStderr() {
    if (mSaved < 0) {
        return;
    }
    // Text still buffered in stdio must reach the scratch file before descriptor 2 moves back.
    std::fflush(stderr);
    dup2(mSaved, STDERR_FILENO);
    close(mSaved);
    if (mKeep != nullptr) {
        char buffer[4096];
        // mScratch shares its file offset with the redirected descriptor, so it stands at the end
        // of what was written.
        lseek(mScratch, 0, SEEK_SET);
        for (ssize_t got = read(mScratch, buffer, sizeof(buffer)); got > 0;
             got = read(mScratch, buffer, sizeof(buffer))) {
            mKeep->append(buffer, static_cast<size_t>(got));
        }
    }
    close(mScratch);
}

void SilenceOpenCvLog() { cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT); }

}  // namespace KorvelSim
