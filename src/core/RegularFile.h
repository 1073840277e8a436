// Reading the files the library takes from the device's folders. Only a regular file is read, and
// never through a link: a FIFO, a device, a folder or a link planted in a file's place is refused
// at once, since opening a FIFO waits for a writer for ever, a device such as /dev/zero never ends
// and a link may lead anywhere.
#ifndef KORVEL_CORE_REGULAR_FILE_H
#define KORVEL_CORE_REGULAR_FILE_H

#include <cstddef>

namespace KorvelSpace {

// True when path names a regular file, links followed. For files that are handed on by path.
bool IsRegularFile(const char* path);

class RegularFileReader {
public:
    // Opens path for reading; IsOpen() is false when it is missing, not a regular file or a
    // symbolic link: every file read this way has a fixed path of its own, never a link.
    explicit RegularFileReader(const char* path);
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
