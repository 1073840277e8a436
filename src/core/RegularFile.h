// Reading the files the library takes from the device's folders. Only a regular file is read: a
// FIFO, a device or a folder planted in a file's place is refused at once, since opening a FIFO
// waits for a writer for ever and a device such as /dev/zero never ends.
#ifndef KORVEL_CORE_REGULAR_FILE_H
#define KORVEL_CORE_REGULAR_FILE_H

#include <cstddef>

namespace KorvelSpace {

enum class LastLink { FOLLOW, REFUSE };

// True when path names a regular file, links followed. For files that are handed on by path.
bool IsRegularFile(const char* path);

class RegularFileReader {
public:
    // Opens path for reading; IsOpen() is false when it is missing or not a regular file, and with
    // LastLink::REFUSE when its last component is a symbolic link.
    RegularFileReader(const char* path, LastLink lastLink);
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    bool IsOpen() const { return fd >= 0; }
    // Reads up to size bytes and returns how many were read: fewer only at the end of the file or
    // after a read error, which Failed() then reports.
    size_t Read(void* buffer, size_t size);
    bool Failed() const { return failed; }

private:
    int fd = -1;
    bool failed = false;
};

}  // namespace KorvelSpace

#endif
