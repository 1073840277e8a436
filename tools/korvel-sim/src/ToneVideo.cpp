/*
 * Builds a before and after canvas for each frame and stores it as a numbered PNG or appends it to
 * one MJPG file. Add does the drawing and opens the video on its first call, when the canvas size
 * is known. Finish has to follow the last Add, because it closes the video and reports whether the
 * file exists. With ToneVideo::NONE both calls succeed and write nothing.
 */
#include "ToneVideo.h"

#include <cstdio>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "Chart.h"
#include "Previews.h"
#include "QuietStderr.h"

namespace KorvelSim {

// Four-digit zero padding keeps names in frame order when sorted as text, up to frame 9999: frame
// 7 ends in 0007.png.
std::string ToneFrameName(uint32_t frame) {
    char name[48];
    std::snprintf(name, sizeof(name), "%s%04u.png", kToneFramePrefix, frame);
    return name;
}

std::string ToneFrameCaption(const FrameRecord& record) {
    char text[160];
    if (record.result != 0) {
        std::snprintf(text, sizeof(text), "frame %u  refused, result %u", record.frame, record.result);
    } else {
        std::snprintf(text, sizeof(text), "frame %u  net %d%s  period %d  weight %g  exposure x%g",
                      record.frame, record.netIndex, record.networkRan ? " (ran)" : "", record.period,
                      static_cast<double>(record.weight), record.exposureGain);
    }
    return text;
}

ToneVideoWriter::ToneVideoWriter(ToneVideo kind, OutputFolder& folder) : mKind(kind), mFolder(folder) {}

// Defaulted here because the header only forward-declares cv::VideoWriter, and unique_ptr needs
// the full type to delete it.
ToneVideoWriter::~ToneVideoWriter() = default;

bool ToneVideoWriter::Add(const uint8_t* packed, uint32_t width, uint32_t height, const FrameRecord& record,
                          std::string& error) {
    if (mKind == ToneVideo::NONE) {
        return true;
    }
    const cv::Mat before = ScaleForPreview(PackedToBgr(packed, width, height), kToneVideoHalfWidth);
    // A refused frame (nonzero result) passes null instead of its curves.
    const cv::Mat after =
        AfterImage(packed, width, height, record.result == 0 ? &record.curves : nullptr, before.size());
    cv::Mat frame = ComposeSideBySide(before, after, "before", ToneFrameCaption(record), false);
    if (mKind == ToneVideo::PNG) {
        return SavePicture(mFolder.Stage(ToneFrameName(record.frame)), frame, error);
    }
    // MJPG wants even sizes on some players; the canvas is cut to them.
    frame = frame(cv::Rect(0, 0, frame.cols & ~1, frame.rows & ~1));
    // Opened once; later canvases go to the same writer, which was set up with the first canvas's
    // size.
    if (!mVideo) {
        mVideoPath = mFolder.Stage(kToneVideoName);
        const QuietStderr quiet;
        mVideo = std::make_unique<cv::VideoWriter>();
        try {
            mVideo->open(mVideoPath, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'),
                         kToneVideoFps, frame.size(), true);
        } catch (const cv::Exception&) {
            mVideo->release();
        }
        if (!mVideo->isOpened()) {
            error = "cannot write " + mVideoPath + " (the MJPG writer did not open)";
            return false;
        }
    }
    mVideo->write(frame);
    return true;
}

// Release comes before the fopen check so that the file is complete when tested. If no video was
// started, this returns true.
bool ToneVideoWriter::Finish(std::string& error) {
    if (mVideo) {
        mVideo->release();
        mVideo.reset();
        std::FILE* file = std::fopen(mVideoPath.c_str(), "rb");
        if (file == nullptr) {
            error = "cannot write " + mVideoPath;
            return false;
        }
        std::fclose(file);
    }
    return true;
}

}  // namespace KorvelSim
