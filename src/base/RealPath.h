// The canonical form of a fixed device path, for the files the library opens or hands on by path.
#ifndef KORVEL_BASE_REAL_PATH_H
#define KORVEL_BASE_REAL_PATH_H

#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/FreeDeleter.h"

namespace KorvelSpace {

using RealPathText = std::unique_ptr<char, FreeDeleter>;

// Links, "." and ".." resolved; null when path cannot be resolved (missing, unreadable folder).
inline RealPathText ResolveRealPath(const char* path) { return RealPathText(realpath(path, nullptr)); }

enum class RealPathCheck { kUnresolved, kDiffers, kSame };

// Whether path is its own canonical form. Only the fixed path itself is trusted: one reached
// through a link could hand over someone else's file. resolved keeps the canonical form for the
// caller's messages.
inline RealPathCheck CheckOwnRealPath(const char* path, RealPathText& resolved) {
    resolved = ResolveRealPath(path);
    if (resolved == nullptr) {
        return RealPathCheck::kUnresolved;
    }
    return std::strcmp(resolved.get(), path) == 0 ? RealPathCheck::kSame : RealPathCheck::kDiffers;
}

}  // namespace KorvelSpace

#endif
