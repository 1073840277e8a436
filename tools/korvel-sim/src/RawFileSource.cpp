/*
 * Checks a headerless file once in Open, by its size alone, and then hands out its frames from
 * front to back. Open fixes the frame size and count and leaves the file positioned at the first
 * frame. ReadFrame reads the next block from there, so Open must have succeeded and calls must
 * come in frame order.
 */
#include "RawFileSource.h"

#include <sys/stat.h>

#include <algorithm>

#include "Packer10Bit.h"

namespace KorvelSim {

bool RawFileSource::Open(const std::string& path, uint32_t width, uint32_t height, uint32_t maxFrames,
                         std::string& error) {
    mPath = path;
    mWidth = width;
    mHeight = height;
    mFrameBytes = PackedFrameBytes(width, height);
    struct stat before;
    // Opening a pipe for reading can block until a writer appears, so the type is tested before
    // fopen.
    if (stat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) {
        error = "cannot read input file " + path + " (a regular file is needed)";
        return false;
    }
    mFile.reset(std::fopen(path.c_str(), "rb"));
    // The path may name another file by now, so type and size are taken from the handle that will
    // be read.
    struct stat status;
    if (!mFile || fstat(fileno(mFile.get()), &status) != 0 || !S_ISREG(status.st_mode)) {
        error = "cannot read input file " + path + " (a regular file is needed)";
        return false;
    }
    const uint64_t size = static_cast<uint64_t>(status.st_size);
    const uint64_t whole = size / mFrameBytes;
    const uint64_t rest = size % mFrameBytes;
    // --frames caps a file's frames; a file that ends inside a frame it would reach is an error,
    // and so is an empty file.
    const uint64_t present = std::max<uint64_t>(1, whole + (rest != 0 ? 1 : 0));
    // With 100-byte frames, 250 bytes give whole 2 and rest 50: uncapped, frame 2 is short with 50
    // bytes, while a cap of 2 passes.
    const uint64_t wanted = maxFrames == 0 ? present : std::min<uint64_t>(maxFrames, present);
    if (whole < wanted) {
        const uint64_t shortFrame = whole;
        const uint64_t held = shortFrame * mFrameBytes < size ? rest : 0;
        error = "input file " + path + ": frame " + std::to_string(shortFrame) + " is short: it holds " +
                std::to_string(held) + " of " + std::to_string(mFrameBytes) + " bytes (" +
                std::to_string(width) + "x" + std::to_string(height) + ", line stride " +
                std::to_string(PackedStride(width)) + ")";
        return false;
    }
    mFrameCount = static_cast<uint32_t>(wanted);
    return true;
}

// `index` only serves the message and does not seek; `packed` needs room for mFrameBytes.
bool RawFileSource::ReadFrame(uint32_t index, uint8_t* packed, FrameMeta& meta, std::string& error) {
    (void)meta;
    if (std::fread(packed, 1, mFrameBytes, mFile.get()) != mFrameBytes) {
        error = "input file " + mPath + ": frame " + std::to_string(index) + " could not be read";
        return false;
    }
    return true;
}

}  // namespace KorvelSim
