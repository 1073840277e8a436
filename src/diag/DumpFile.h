// A debug dump file, made anew at its path. The dump folder is writable by other services and the
// names are predictable (time to the second and frame number), so whatever already stands at the
// path (an earlier dump, a link, a FIFO) is removed, never written into or through: the file is
// created exclusively, no link followed, without waiting on a FIFO, and used only when it is a
// regular file.
#ifndef KORVEL_DIAG_DUMP_FILE_H
#define KORVEL_DIAG_DUMP_FILE_H

#include <cstddef>
#include <string>

namespace KorvelSpace {

class DumpFile {
public:
    explicit DumpFile(const std::string& path);
    ~DumpFile();
    DumpFile(const DumpFile&) = delete;
    DumpFile& operator=(const DumpFile&) = delete;

    bool IsOpen() const { return fd >= 0; }
    // False when the file is not open or a write fails (a full disk).
    bool Write(const void* data, size_t size);
    // Closes the file; false when it was not open or a write or the close failed.
    bool Close();

private:
    int fd = -1;
    bool failed = false;
};

}  // namespace KorvelSpace

#endif
