// Replaces a small file in one step: the bytes go to a fresh file beside it, which is flushed to
// the disk and then renamed over the old one. A crash or a full disk leaves either the old file or
// the complete new one, never a torn mix that a later read would take for valid.
#ifndef KORVEL_DIAG_ATOMIC_FILE_H
#define KORVEL_DIAG_ATOMIC_FILE_H

#include <cstddef>

namespace KorvelSpace {

enum class AtomicWriteResult {
    written,
    openFailed,   // no file could be made in the target's folder; the target is untouched
    writeFailed,  // writing, flushing or renaming failed; the target is untouched
};

AtomicWriteResult WriteFileAtomically(const char* path, const void* data, size_t size);

}  // namespace KorvelSpace

#endif
