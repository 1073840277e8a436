#include "diag/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace KorvelSpace {
namespace {

// What a plain create would give under the usual umask; the readers run as other services.
constexpr mode_t PERSISTED_FILE_MODE = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;

bool WriteAll(int fd, const unsigned char* bytes, size_t size) {
    while (size > 0) {
        ssize_t done = write(fd, bytes, size);
        if (done <= 0) {
            return false;
        }
        bytes += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

}  // namespace

AtomicWriteResult WriteFileAtomically(const char* path, const void* data, size_t size) {
    // A unique temporary name, so that two handles writing at once never share a half-written file.
    std::string temporary = std::string(path) + ".XXXXXX";
    int fd = mkstemp(&temporary[0]);
    if (fd < 0) {
        return AtomicWriteResult::openFailed;
    }
    bool ok = fchmod(fd, PERSISTED_FILE_MODE) == 0 &&
              WriteAll(fd, static_cast<const unsigned char*>(data), size) && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (ok && std::rename(temporary.c_str(), path) == 0) {
        return AtomicWriteResult::written;
    }
    unlink(temporary.c_str());
    return AtomicWriteResult::writeFailed;
}

}  // namespace KorvelSpace
