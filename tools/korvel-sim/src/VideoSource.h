// Frames from a video file that OpenCV's video reader decodes (mp4, avi, mkv, ...), or from a
// folder of pictures (PNG, JPEG, BMP, TIFF, WebP; one frame each, in name order), converted to
// packed 10-bit YUV 4:2:2 with the exposure gain of each frame (PictureConverter.h). The
// metadata follows the gain: expo = 10000 x gain, shortExpo a quarter of it.
#ifndef KORVEL_SIM_VIDEO_SOURCE_H
#define KORVEL_SIM_VIDEO_SOURCE_H

#include <memory>
#include <opencv2/core.hpp>
#include <vector>

#include "FrameSource.h"
#include "Packer10Bit.h"
#include "SimOptions.h"

namespace cv {
class VideoCapture;
}

namespace KorvelSim {

// True for the file names a picture folder takes (by extension, any case).
bool IsPictureName(const std::string& name);
// True for file names that batch mode treats as videos.
bool IsVideoName(const std::string& name);

class PictureStreamSource : public FrameSource {
public:
    PictureStreamSource();
    ~PictureStreamSource() override;

    // A video file. The first frame is decoded here, so a file that is no video fails now.
    bool OpenVideo(const SimOptions& options, std::string& error);
    // A folder of pictures; each one's header is checked here, the pixels are read in turn.
    bool OpenFolder(const SimOptions& options, std::string& error);

    uint32_t Width() const override { return mWidth; }
    uint32_t Height() const override { return mHeight; }
    uint32_t FrameCount() const override { return mFrameCount; }
    std::string Description() const override { return mDescription; }
    bool ReadFrame(uint32_t index, uint8_t* packed, FrameMeta& meta, std::string& error) override;
    bool Ended() const override { return mEnded; }
    double ExposureGain(uint32_t index) const override { return ExposureGainAt(mOptions, index); }
    double FrameRate() const override { return mFrameRate; }
    std::string FrameName(uint32_t index) const override;

private:
    bool NextPicture(uint32_t index, cv::Mat& picture, std::string& error);
    bool TakeSize(cv::Mat& first, const std::string& what, std::string& error);

    SimOptions mOptions;
    std::unique_ptr<cv::VideoCapture> mVideo;
    std::vector<std::string> mPictures;
    cv::Mat mFirst;  // the frame decoded at open time, handed out as frame 0
    std::string mDescription;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mFrameCount = 0;
    double mFrameRate = 30.0;
    bool mEnded = false;
    Yuv422Planes mPlanes;
};

}  // namespace KorvelSim

#endif
