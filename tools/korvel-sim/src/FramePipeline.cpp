/*
 * Moves frames from a read hook through the caller to optional drawing and writing threads, over a
 * fixed pool of buffers passed around by slot number. The caller takes a frame with Next,
 * processes it, hands it back with Done and ends with Finish. One mutex guards the shared queues
 * and one condition variable serves all waiters, while the hooks for reading, drawing and writing
 * run outside the lock. An empty free list holds reading back, so slow drawing delays it instead
 * of using more buffers.
 */
#include "FramePipeline.h"

namespace KorvelSim {

FramePipeline::FramePipeline(size_t frameBytes, uint32_t frameCount, size_t drawThreads, Hooks hooks)
    : mHooks(std::move(hooks)), mFrameCount(frameCount) {
    const bool drawing = static_cast<bool>(mHooks.draw);
    // A request for 0 threads becomes 1 when there is a draw hook, and without a hook the count is
    // 0. Two drawing threads thus give 3 + 2 * 2 = 7 buffers, no drawing gives 3.
    drawThreads = drawing ? std::max<size_t>(1, drawThreads) : 0;
    // Enough buffers for the reader to stay ahead while every drawing thread holds one.
    const size_t buffers = 3 + 2 * drawThreads;
    mBuffers.assign(buffers, std::vector<uint8_t>(frameBytes));
    for (size_t i = 0; i < buffers; ++i) {
        mFree.push_back(i);
    }
    if (mHooks.readAhead) {
        mThreads.emplace_back([this] { ReadLoop(); });
    }
    for (size_t i = 0; i < drawThreads; ++i) {
        mThreads.emplace_back([this] { DrawLoop(); });
    }
    if (drawing && mHooks.writeInOrder) {
        mThreads.emplace_back([this] { WriteLoop(); });
    }
}

FramePipeline::~FramePipeline() { Stop(); }

void FramePipeline::Stop() {
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mChanged.notify_all();
    for (std::thread& thread : mThreads) {
        if (thread.joinable()) {
            thread.join();
        }
    }
    mThreads.clear();
}

void FramePipeline::Fail(const std::string& error) {
    const std::lock_guard<std::mutex> lock(mMutex);
    if (mError.empty()) {
        mError = error;
    }
    mChanged.notify_all();
}

void FramePipeline::ReadLoop() {
    for (uint32_t index = 0; index < mFrameCount; ++index) {
        size_t slot = 0;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mChanged.wait(lock, [this] { return mStop || !mFree.empty(); });
            if (mStop) {
                return;
            }
            slot = mFree.front();
            mFree.pop_front();
        }
        PipelineFrame frame = ReadOne(index, slot);
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mRead.push_back(std::move(frame));
            // A frame that was not read is queued all the same, so that the caller gets its ended
            // and error fields from Next; the reader stops after it.
            if (!mRead.back().ok) {
                mReaderDone = true;
                mChanged.notify_all();
                return;
            }
        }
        mChanged.notify_all();
    }
    const std::lock_guard<std::mutex> lock(mMutex);
    mReaderDone = true;
    mChanged.notify_all();
}

PipelineFrame FramePipeline::ReadOne(uint32_t index, size_t slot) {
    PipelineFrame frame;
    frame.index = index;
    frame.slot = slot;
    frame.packed = mBuffers[slot].data();
    frame.meta = mHooks.defaults(index);
    frame.ok = mHooks.read(index, frame.packed, frame.meta, frame.ended, frame.error);
    return frame;
}

bool FramePipeline::Next(PipelineFrame& frame) {
    std::unique_lock<std::mutex> lock(mMutex);
    if (!mHooks.readAhead) {
        if (mReaderDone || mNextToRead >= mFrameCount) {
            return false;
        }
        mChanged.wait(lock, [this] { return !mFree.empty(); });
        const size_t slot = mFree.front();
        mFree.pop_front();
        // The read runs on the caller's thread without the lock. A frame with ok false still makes
        // this call return true; mReaderDone then makes the following call return false.
        lock.unlock();
        frame = ReadOne(mNextToRead++, slot);
        mReaderDone = !frame.ok;
        return true;
    }
    mChanged.wait(lock, [this] { return !mRead.empty() || mReaderDone; });
    if (mRead.empty()) {
        return false;
    }
    frame = std::move(mRead.front());
    mRead.pop_front();
    return true;
}

// With a draw hook the buffer stays in use until DrawLoop frees the slot, so the caller must leave
// the pixels alone after this call. Without one the slot is free at once and the frame counts as
// written, so that Finish does not wait for it.
void FramePipeline::Done(const PipelineFrame& frame, const FrameRecord& record) {
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        ++mHandedOn;
        if (mHooks.draw) {
            PipelineFrame handed;
            handed.index = frame.index;
            handed.slot = frame.slot;
            handed.packed = frame.packed;
            mDraw.emplace_back(std::move(handed), record);
        } else {
            mFree.push_back(frame.slot);
            ++mWritten;
        }
    }
    mChanged.notify_all();
}

void FramePipeline::DrawLoop() {
    for (;;) {
        std::pair<PipelineFrame, FrameRecord> work;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mChanged.wait(lock, [this] { return mStop || !mDraw.empty(); });
            if (mStop && mDraw.empty()) {
                return;
            }
            work = std::move(mDraw.front());
            mDraw.pop_front();
        }
        cv::Mat drawn = mHooks.draw(work.first.packed, work.second);
        std::string error;
        bool ok = true;
        // Without ordering the drawing threads call write themselves, possibly at the same time,
        // so the hook has to allow that.
        if (!mHooks.writeInOrder) {
            ok = mHooks.write(drawn, work.first.index, error);
        }
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            // In ordered mode the slot is freed before the picture is written, so the Mat from the
            // draw hook must own its pixels and not point into the buffer.
            mFree.push_back(work.first.slot);
            if (mHooks.writeInOrder) {
                mDrawn[work.first.index] = std::move(drawn);
            } else {
                ++mWritten;
                if (!ok && mError.empty()) {
                    mError = error;
                }
            }
        }
        mChanged.notify_all();
    }
}

void FramePipeline::WriteLoop() {
    for (;;) {
        cv::Mat frame;
        uint32_t index = 0;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mChanged.wait(lock, [this] {
                return mStop || mDrawn.count(mNextToWrite) != 0 || (mFinishing && mNextToWrite >= mHandedOn);
            });
            // After mStop a picture that is next in line is still written; the thread leaves once
            // the next one is absent. Picture 2, if drawn before picture 1, waits in mDrawn, so
            // the indices handed to Done must have no gaps.
            if (mDrawn.count(mNextToWrite) == 0) {
                return;
            }
            index = mNextToWrite;
            frame = std::move(mDrawn[index]);
            mDrawn.erase(index);
        }
        std::string error;
        const bool ok = mHooks.write(frame, index, error);
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            ++mNextToWrite;
            ++mWritten;
            if (!ok && mError.empty()) {
                mError = error;
            }
        }
        mChanged.notify_all();
    }
}

bool FramePipeline::Healthy(std::string& error) {
    const std::lock_guard<std::mutex> lock(mMutex);
    error = mError;
    return mError.empty();
}

bool FramePipeline::Finish(std::string& error) {
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mFinishing = true;
        mChanged.notify_all();
        // Waits before Stop because the writer leaves on mStop when the next picture is absent,
        // even if it is still being drawn. An error ends the wait early, so frames may then stay
        // unwritten.
        mChanged.wait(lock, [this] { return mWritten >= mHandedOn || !mError.empty(); });
    }
    Stop();
    error = mError;
    return mError.empty();
}

}  // namespace KorvelSim
