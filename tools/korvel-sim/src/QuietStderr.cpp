#include "QuietStderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <opencv2/core/utils/logger.hpp>

namespace KorvelSim {
namespace {

// File descriptor 2 belongs to the whole process, and the reader of a run decodes beside the
// drawing threads: overlapping instances share one redirection, made by the first and undone by
// the last, so that none of them can put back another's scratch file as "stderr".
struct Redirection {
    std::mutex mutex;
    int users = 0;
    int saved = -1;
    int scratch = -1;
};

Redirection& SharedRedirection() {
    static Redirection redirection;
    return redirection;
}

}  // namespace

QuietStderr::QuietStderr(std::string* keep) : mKeep(keep) {
    Redirection& shared = SharedRedirection();
    const std::lock_guard<std::mutex> lock(shared.mutex);
    std::fflush(stderr);
    if (shared.users == 0) {
        char name[] = "/tmp/korvel-sim-stderr-XXXXXX";
        const int scratch = mkstemp(name);
        if (scratch < 0) {
            return;
        }
        unlink(name);
        const int saved = dup(STDERR_FILENO);
        if (saved < 0 || dup2(scratch, STDERR_FILENO) < 0) {
            if (saved >= 0) {
                close(saved);
            }
            close(scratch);
            return;
        }
        shared.saved = saved;
        shared.scratch = scratch;
    }
    ++shared.users;
    mActive = true;
    mStart = lseek(shared.scratch, 0, SEEK_END);
}

QuietStderr::~QuietStderr() {
    if (!mActive) {
        return;
    }
    Redirection& shared = SharedRedirection();
    const std::lock_guard<std::mutex> lock(shared.mutex);
    std::fflush(stderr);
    if (mKeep != nullptr) {
        char buffer[4096];
        const off_t end = lseek(shared.scratch, 0, SEEK_END);
        for (off_t at = mStart; at < end;) {
            const ssize_t got = pread(shared.scratch, buffer, sizeof(buffer), at);
            if (got <= 0) {
                break;
            }
            mKeep->append(buffer, static_cast<size_t>(got));
            at += got;
        }
    }
    if (--shared.users == 0) {
        dup2(shared.saved, STDERR_FILENO);
        close(shared.saved);
        close(shared.scratch);
        shared.saved = -1;
        shared.scratch = -1;
    }
}

void SilenceOpenCvLog() { cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT); }

}  // namespace KorvelSim
