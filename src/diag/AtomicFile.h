// Replaces a small file in one step: the bytes go to a fresh file beside it, which is flushed to
// the disk and then renamed over the old one. A crash or a full disk leaves either the old file or
// the complete new one, never a torn mix that a later read would take for valid. The rename puts
// the new file in place of whatever the target path names, a link or a FIFO included, so nothing
// is ever written through a link or into a FIFO.
//
// Opening (making the fresh file) and committing are separate, so that a caller can report a file
// it cannot open before it does any of the work that goes into the file.
//
// The fresh file is named TARGET.PID.XXXXXX after the writing process. A writer killed before its
// rename leaves that file behind; RemoveStaleTemporaries removes those of a target whose process
// is gone. The files are shared between processes, so a temporary whose writer still runs (it may
// be half-way through its write) is left alone.
#ifndef KORVEL_DIAG_ATOMIC_FILE_H
#define KORVEL_DIAG_ATOMIC_FILE_H

#include <cstddef>
#include <string>

namespace KorvelSpace {

// Removes TARGET.PID.XXXXXX files beside path whose process no longer exists.
void RemoveStaleTemporaries(const char* path);

class AtomicFile {
public:
    // Makes the fresh file in the target's folder; IsOpen() says whether that worked.
    explicit AtomicFile(const char* path);
    // Without a successful Commit the fresh file is removed and the target stays as it was.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool IsOpen() const { return fd >= 0; }
    // Writes the bytes, flushes them and puts the file in the target's place. False when any of it
    // failed (or the file was not open); the target is then untouched. The file is closed afterwards,
    // so a second Commit fails.
    bool Commit(const void* data, size_t size);

private:
    std::string target;
    std::string temporary;
    int fd = -1;  // open while the fresh file exists and is neither renamed nor removed
};

}  // namespace KorvelSpace

#endif
