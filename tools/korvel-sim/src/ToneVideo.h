// The tone-mapped output of a run: every frame before | after side by side, with the network, run
// period, weight, aeLV, expo, faces and exposure gain drawn on it, as one MJPG .avi (OpenCV's own
// encoder, which every Debian build has), one VP8 .webm (FFmpeg's encoder through OpenCV; browsers
// play it) or one PNG per frame; and a filmstrip of a few frames for the report page.
#ifndef KORVEL_SIM_TONE_VIDEO_H
#define KORVEL_SIM_TONE_VIDEO_H

#include <map>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "LibraryDriver.h"
#include "OutputFolder.h"
#include "SimOptions.h"

namespace cv {
class VideoWriter;
}

namespace KorvelSim {

constexpr uint32_t kToneVideoHalfWidth = 640;  // each half of a tone-mapped frame at most this wide

// Name of frame `frame` of the PNG sequence.
std::string ToneFrameName(uint32_t frame);
// The text drawn on a tone-mapped frame: what the library did over "before", what the frame was
// handed over "after".
struct ToneCaption {
    std::string library;
    std::string handed;
};
ToneCaption ToneFrameCaption(const FrameRecord& record);
// One frame of the tone video: before | after at most kToneVideoHalfWidth wide each, faces drawn.
cv::Mat ToneFrame(const uint8_t* packed, uint32_t width, uint32_t height, const FrameRecord& record);

class ToneVideoWriter {
public:
    // `fps`: the source's frame rate, so that the video plays at the clip's speed.
    ToneVideoWriter(ToneVideo kind, OutputFolder& folder, double fps);
    ~ToneVideoWriter();
    ToneVideoWriter(const ToneVideoWriter&) = delete;
    ToneVideoWriter& operator=(const ToneVideoWriter&) = delete;

    bool Add(const uint8_t* packed, uint32_t width, uint32_t height, const FrameRecord& record,
             std::string& error);
    // A frame made by ToneFrame (for callers that compose frames elsewhere). With PNG frames it
    // may be called from several threads at once.
    bool AddComposed(cv::Mat frame, uint32_t index, std::string& error);
    // The frames the filmstrip shows; AddComposed keeps a small copy of each.
    void SetFilmstripFrames(const std::vector<uint32_t>& frames);
    // filmstrip.png: the kept frames in a grid, each under its frame number; nothing without frames.
    bool WriteFilmstrip(std::string& error);
    // Closes the video file; false if it could not be written.
    bool Finish(std::string& error);

private:
    ToneVideo mKind;
    OutputFolder& mFolder;
    double mFps;
    std::unique_ptr<cv::VideoWriter> mVideo;
    std::string mVideoPath;
    std::mutex mFilmstripMutex;
    std::map<uint32_t, cv::Mat> mFilmstrip;  // frame -> small copy (empty until the frame comes)
};

}  // namespace KorvelSim

#endif
