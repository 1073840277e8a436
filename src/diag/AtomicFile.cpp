#include "diag/AtomicFile.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

constexpr size_t kUniqueChars = 6;  // what mkstemp puts in place of XXXXXX

// The writer's process id when name is base.PID.XXXXXX, else 0.
pid_t WriterOf(const char* name, const std::string& base) {
    if (std::strncmp(name, base.c_str(), base.size()) != 0 || name[base.size()] != '.') {
        return 0;
    }
    const char* digits = name + base.size() + 1;
    long long pid = 0;
    const char* cursor = digits;
    for (; *cursor >= '0' && *cursor <= '9'; ++cursor) {
        pid = pid * 10 + (*cursor - '0');
        if (pid > INT_MAX) {
            return 0;
        }
    }
    if (cursor == digits || *cursor != '.' || std::strlen(cursor + 1) != kUniqueChars) {
        return 0;
    }
    return static_cast<pid_t>(pid);
}

bool ProcessIsGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

void RemoveStaleTemporaries(const char* path) {
    const std::string target(path);
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    // cppcheck-suppress readdirCalled ; readdir_r is deprecated: readdir of a stream of its own is safe
    while (const dirent* entry = readdir(dir)) {
        const pid_t writer = WriterOf(entry->d_name, base);
        if (writer > 0 && ProcessIsGone(writer)) {
            (void)unlinkat(dirfd(dir), entry->d_name, 0);
        }
    }
    closedir(dir);
}

AtomicFile::AtomicFile(const char* path)
    : target(path), temporary(target + "." + std::to_string(getpid()) + ".XXXXXX") {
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
