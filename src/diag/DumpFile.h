// A debug dump file, made anew at its path. The dump folder is writable by other services and the
// names are predictable (time to the second and frame number), so whatever already stands at the
// path (an earlier dump, a link, a FIFO) is replaced, never written into or through: the bytes go
// to a fresh file of this process and thread beside it (created exclusively, no link followed,
// without waiting on a FIFO, used only when it is a regular file), which Close renames over the
// path. Two handles that dump the same frame number in the same second share the name: the last
// to close wins, and neither fails.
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
    // Closes the file and puts it at its path; false when it was not open or a write, the close or
    // the rename failed (the fresh file is then removed and the path left as it was).
    bool Close();

private:
    std::string target;
    std::string fresh;
    int fd = -1;
    bool failed = false;
};

}  // namespace KorvelSpace

#endif
