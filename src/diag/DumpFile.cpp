#include "diag/DumpFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace KorvelSpace {
namespace {

// As a plain create gives them, the umask applied.
constexpr mode_t kDumpFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;

int CreateFresh(const char* path) {
    // O_EXCL fails on anything at the path, a link included, instead of opening it; O_NONBLOCK keeps
    // the open from waiting should a FIFO still be met.
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                kDumpFileMode);
}

}  // namespace

DumpFile::DumpFile(const std::string& path)
    : target(path), fresh(path + "." + std::to_string(getpid()) + "." + std::to_string(gettid()) + ".tmp") {
    // The fresh name is this thread's alone while it dumps; one left by a killed writer whose
    // process and thread numbers came round again is removed, a link as the link.
    fd = CreateFresh(fresh.c_str());
    if (fd < 0 && errno == EEXIST) {
        (void)unlink(fresh.c_str());
        fd = CreateFresh(fresh.c_str());
    }
    if (fd < 0) {
        return;
    }
    struct stat info;
    const int openFlags = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || openFlags < 0 ||
        fcntl(fd, F_SETFL, openFlags & ~O_NONBLOCK) != 0) {
        (void)close(fd);
        (void)unlink(fresh.c_str());
        fd = -1;
    }
}

DumpFile::~DumpFile() {
    if (fd >= 0) {
        (void)close(fd);
        (void)unlink(fresh.c_str());
    }
}

bool DumpFile::Write(const void* data, size_t size) {
    if (fd < 0) {
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0 && !failed) {
        const ssize_t done = write(fd, bytes, size);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            failed = true;
            break;
        }
        bytes += done;
        size -= static_cast<size_t>(done);
    }
    return !failed;
}

bool DumpFile::Close() {
    if (fd < 0) {
        return false;
    }
    const bool closed = close(fd) == 0;
    fd = -1;
    // rename replaces whatever stands at the path, a link or a FIFO as itself.
    if (!closed || failed || rename(fresh.c_str(), target.c_str()) != 0) {
        (void)unlink(fresh.c_str());
        return false;
    }
    return true;
}

}  // namespace KorvelSpace
