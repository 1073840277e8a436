// Frames from a file of packed 10-bit YUV 4:2:2 frames, one after the other, without header.
#ifndef KORVEL_SIM_RAW_FILE_SOURCE_H
#define KORVEL_SIM_RAW_FILE_SOURCE_H

#include <cstdio>
#include <memory>

#include "FrameSource.h"

namespace KorvelSim {

class RawFileSource : public FrameSource {
public:
    // Checks the file before any frame is read: false with `error` naming the first frame that
    // `maxFrames` would reach and the file does not hold completely. 0 means every frame.
    bool Open(const std::string& path, uint32_t width, uint32_t height, uint32_t maxFrames,
              std::string& error);

    uint32_t Width() const override { return mWidth; }
    uint32_t Height() const override { return mHeight; }
    uint32_t FrameCount() const override { return mFrameCount; }
    std::string Description() const override { return "raw file " + mPath; }
    bool ReadFrame(uint32_t index, uint8_t* packed, FrameMeta& meta, std::string& error) override;

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, FileCloser> mFile;
    std::string mPath;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mFrameCount = 0;
    size_t mFrameBytes = 0;
};

}  // namespace KorvelSim

#endif
