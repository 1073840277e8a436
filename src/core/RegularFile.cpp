#include "core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace KorvelSpace {

bool IsRegularFile(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

RegularFileReader::RegularFileReader(const char* path) {
    // Without O_NONBLOCK the open of a FIFO would wait for a writer before the type can be seen.
    fd = open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return;
    }
    // The type of the opened file, not of whatever the path names by the time of a second look.
    struct stat info;
    const int openFlags = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || openFlags < 0 ||
        fcntl(fd, F_SETFL, openFlags & ~O_NONBLOCK) != 0) {
        (void)close(fd);
        fd = -1;
    }
}

RegularFileReader::~RegularFileReader() {
    if (fd >= 0) {
        (void)close(fd);
    }
}

size_t RegularFileReader::Read(void* buffer, size_t size) {
    if (fd < 0) {
        failed = true;
        return 0;
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < size) {
        ssize_t got = read(fd, bytes + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            failed = true;
            break;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    return done;
}

}  // namespace KorvelSpace
