// Keeps the library's calls in frame order on the caller's thread while the work around them runs
// beside it: one thread reads (decodes and packs) the frames ahead, a few threads draw the tone
// video's frames of those already processed, and one thread writes those in order. Packed frames
// cycle through a fixed set of buffers, so nothing is allocated per frame once running.
#ifndef KORVEL_SIM_FRAME_PIPELINE_H
#define KORVEL_SIM_FRAME_PIPELINE_H

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <opencv2/core.hpp>
#include <string>
#include <thread>
#include <vector>

#include "FrameMeta.h"
#include "LibraryDriver.h"

namespace KorvelSim {

// One frame as the reader delivered it.
struct PipelineFrame {
    uint32_t index = 0;
    uint8_t* packed = nullptr;  // valid until Done(index)
    FrameMeta meta{};
    bool ok = false;
    bool ended = false;  // the clip ended before the frame count its header gave
    std::string error;
    size_t slot = 0;
};

class FramePipeline {
public:
    struct Hooks {
        // On the reader thread, frames in order: fills `packed` and `meta` (preset to the defaults).
        std::function<bool(uint32_t index, uint8_t* packed, FrameMeta& meta, bool& ended, std::string& error)>
            read;
        // On a drawing thread; empty: no tone video, a frame's buffer is free once Done.
        std::function<cv::Mat(const uint8_t* packed, const FrameRecord& record)> draw;
        // On the writing thread, in frame order, or on the drawing thread when `writeInOrder` is false.
        std::function<bool(const cv::Mat& frame, uint32_t index, std::string& error)> write;
        bool writeInOrder = true;
        // False: frames are read on the caller's thread in Next (--verbose, whose library lines on
        // stderr must not meet a decoder's muted stderr on another thread).
        bool readAhead = true;
        std::function<FrameMeta(uint32_t index)> defaults;
    };

    FramePipeline(size_t frameBytes, uint32_t frameCount, size_t drawThreads, Hooks hooks);
    ~FramePipeline();
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // The next frame, in order; false after the last one.
    bool Next(PipelineFrame& frame);
    // The caller is done with `frame`: its tone frame is drawn from `record`, then its buffer is reused.
    void Done(const PipelineFrame& frame, const FrameRecord& record);
    // True while no drawing or writing failed; `error` holds the first failure otherwise.
    bool Healthy(std::string& error);
    // Waits until every frame handed to Done is drawn and written; false with the first error.
    bool Finish(std::string& error);

private:
    void ReadLoop();
    PipelineFrame ReadOne(uint32_t index, size_t slot);
    void DrawLoop();
    void WriteLoop();
    void Fail(const std::string& error);
    void Stop();

    Hooks mHooks;
    uint32_t mFrameCount;
    std::vector<std::vector<uint8_t>> mBuffers;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<size_t> mFree;                                 // buffers the reader may fill
    std::deque<PipelineFrame> mRead;                          // read, not yet taken by the caller
    std::deque<std::pair<PipelineFrame, FrameRecord>> mDraw;  // processed, to be drawn
    std::map<uint32_t, cv::Mat> mDrawn;                       // drawn, to be written in order
    uint32_t mHandedOn = 0;                                   // frames given to Done
    uint32_t mWritten = 0;                                    // frames written (or drawn, unordered)
    uint32_t mNextToWrite = 0;
    uint32_t mNextToRead = 0;  // without read-ahead
    bool mReaderDone = false;
    bool mFinishing = false;
    bool mStop = false;
    std::string mError;
    std::vector<std::thread> mThreads;
};

}  // namespace KorvelSim

#endif
