#include "diag/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace KorvelSpace {
namespace {

// What a plain create would give under the usual umask; the readers run as other services.
constexpr mode_t kPersistedFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;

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

AtomicFile::AtomicFile(const char* path) : target(path), temporary(target + ".XXXXXX") {
    // A unique temporary name, so that two handles writing at once never share a half-written file.
    fd = mkstemp(&temporary[0]);
    if (fd >= 0 && fchmod(fd, kPersistedFileMode) != 0) {
        close(fd);
        unlink(temporary.c_str());
        fd = -1;
    }
}

AtomicFile::~AtomicFile() {
    if (fd >= 0) {
        close(fd);
        unlink(temporary.c_str());
    }
}

bool AtomicFile::Commit(const void* data, size_t size) {
    if (fd < 0) {
        return false;
    }
    bool ok = WriteAll(fd, static_cast<const unsigned char*>(data), size) && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    fd = -1;
    if (ok && std::rename(temporary.c_str(), target.c_str()) == 0) {
        return true;
    }
    unlink(temporary.c_str());
    return false;
}

}  // namespace KorvelSpace
