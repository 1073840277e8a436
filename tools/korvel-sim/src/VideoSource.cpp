/*
 * Turns a video file or a folder of pictures into packed 10-bit YUV 4:2:2 frames that share one
 * size. One of the two open calls comes first: it decodes frame 0, takes the size from it and
 * keeps it for the first read. ReadFrame then gets a BGR picture from NextPicture, applies the
 * frame's exposure gain while splitting it into planes, packs the planes and writes the matching
 * exposure records. A video is decoded strictly forward, whatever index is passed, so its frames
 * have to be asked for in rising order without gaps; pictures are looked up by index.
 */
#include "VideoSource.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "PictureConverter.h"
#include "QuietStderr.h"
#include "ScenarioSource.h"

namespace KorvelSim {
namespace {

std::string Extension(const std::string& name) {
    std::string extension = std::filesystem::path(name).extension().string();
    // The lambda takes an unsigned char because std::tolower is undefined for the negative values
    // that a plain char can give for bytes above 127.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return extension;
}

}  // namespace

bool IsPictureName(const std::string& name) {
    const std::string extension = Extension(name);
    for (const char* known : {".png", ".jpg", ".jpeg", ".bmp", ".tif", ".tiff", ".webp"}) {
        if (extension == known) {
            return true;
        }
    }
    return false;
}

bool IsVideoName(const std::string& name) {
    const std::string extension = Extension(name);
    for (const char* known : {".mp4", ".m4v", ".mov", ".avi", ".mkv", ".webm", ".mpg", ".mpeg", ".ogv"}) {
        if (extension == known) {
            return true;
        }
    }
    return false;
}

// Both are defined here, where cv::VideoCapture is a complete type; the header only declares it,
// and the unique_ptr member cannot destroy an incomplete type.
PictureStreamSource::PictureStreamSource() = default;
PictureStreamSource::~PictureStreamSource() = default;

// Fits the first picture to the requested size and makes the result the size of the whole stream.
// The size is read after FitPicture, which may change the picture. mFirst shares its pixels with
// `first`, as cv::Mat assignment copies no pixel data.
bool PictureStreamSource::TakeSize(cv::Mat& first, const std::string& what, std::string& error) {
    if (!FitPicture(first, mOptions.width, mOptions.height)) {
        error = what + " is too narrow (at least 2 pixels are needed)";
        return false;
    }
    mWidth = static_cast<uint32_t>(first.cols);
    mHeight = static_cast<uint32_t>(first.rows);
    mFirst = first;
    return true;
}

bool PictureStreamSource::OpenVideo(const SimOptions& options, std::string& error) {
    mOptions = options;
    const std::string& path = options.input;
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code)) {
        error = "cannot read video " + path + " (no such file)";
        return false;
    }
    mDescription = "video " + path;
    cv::Mat first;
    {
        const QuietStderr quiet;
        // FFmpeg for every container, OpenCV's own reader for MJPG .avi. Not every backend: the
        // others probe cameras and picture sequences, which a file name never means here.
        for (int backend : {cv::CAP_FFMPEG, cv::CAP_OPENCV_MJPEG}) {
            // A new capture for each backend, so that a failed attempt leaves nothing behind for
            // the next one.
            mVideo = std::make_unique<cv::VideoCapture>();
            try {
                if (mVideo->open(path, backend)) {
                    mVideo->read(first);
                }
            } catch (const cv::Exception&) {
                first.release();
            }
            if (!first.empty()) {
                break;
            }
        }
    }
    // An empty picture covers every earlier failure alike: no backend opened the file, the first
    // read gave nothing, or OpenCV threw.
    if (first.empty() || first.type() != CV_8UC3) {
        error = "cannot decode video " + path +
                " (not a format OpenCV's video reader knows; raw frames need the .raw or .yuv ending)";
        mVideo.reset();
        return false;
    }
    // The container's count is a double and may be missing or nonsense; the range check also keeps
    // the cast within 32 bits. A count of 300 with 50 frames asked for gives 50, an unusable count
    // with 50 asked for gives 50, and an unusable count with no request gives 1.
    const double reported = mVideo->get(cv::CAP_PROP_FRAME_COUNT);
    uint32_t count = reported >= 1.0 && reported < 4.0e9 ? static_cast<uint32_t>(reported) : 0;
    if (count == 0) {
        count = options.frames != 0 ? options.frames : 1;
    }
    mFrameCount = options.frames != 0 ? std::min(count, options.frames) : count;
    // A container without a usable rate keeps the default.
    const double rate = mVideo->get(cv::CAP_PROP_FPS);
    if (std::isfinite(rate) && rate >= 1.0 && rate <= 1000.0) {
        mFrameRate = rate;
    }
    return TakeSize(first, "video " + path, error);
}

bool PictureStreamSource::OpenFolder(const SimOptions& options, std::string& error) {
    mOptions = options;
    const std::string& dir = options.input;
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator(dir, code)) {
        if (entry.is_regular_file(code) && IsPictureName(entry.path().filename().string())) {
            mPictures.push_back(entry.path().string());
        }
    }
    // Directory order is unspecified, so sorting fixes which picture is which frame. The order is
    // by characters: "10.png" comes before "2.png".
    std::sort(mPictures.begin(), mPictures.end());
    if (mPictures.empty()) {
        error = "folder " + dir + " holds no pictures (PNG, JPEG, BMP, TIFF or WebP)";
        return false;
    }
    // Cut before the header check, so pictures beyond the requested count are not looked at.
    if (options.frames != 0 && options.frames < mPictures.size()) {
        mPictures.resize(options.frames);
    }
    for (const std::string& picture : mPictures) {
        if (!cv::haveImageReader(picture)) {
            error = "cannot read picture " + picture + " (not a picture OpenCV knows)";
            return false;
        }
    }
    mDescription = "pictures in " + dir;
    mFrameCount = static_cast<uint32_t>(mPictures.size());
    cv::Mat first = ReadPictureQuietly(mPictures.front());
    if (first.empty()) {
        error = "cannot decode picture " + mPictures.front() + " (damaged or not a picture)";
        return false;
    }
    // With a requested size the picture is letterboxed first, which keeps its shape before
    // TakeSize fixes the stream's size.
    if (options.width != 0) {
        first = LetterboxPicture(first, static_cast<int>(options.width), static_cast<int>(options.height));
    }
    return TakeSize(first, "picture " + mPictures.front(), error);
}

// Empty for a video, whose picture list stays empty, and for an index past the end.
std::string PictureStreamSource::FrameName(uint32_t index) const {
    return index < mPictures.size() ? std::filesystem::path(mPictures[index]).filename().string()
                                    : std::string();
}

bool PictureStreamSource::NextPicture(uint32_t index, cv::Mat& picture, std::string& error) {
    if (index == 0) {
        picture = mFirst;
        return true;
    }
    if (mVideo) {
        {
            const QuietStderr quiet;
            try {
                mVideo->read(picture);
            } catch (const cv::Exception&) {
                picture.release();
            }
        }
        if (picture.empty()) {
            // Set only when a video runs out, so that the caller can tell this from a picture that
            // fails to decode.
            mEnded = true;
            error = mDescription + " ended after " + std::to_string(index) + " of " +
                    std::to_string(mFrameCount) + " frames";
            return false;
        }
    } else {
        // The index is not checked here; it has to be below FrameCount().
        picture = ReadPictureQuietly(mPictures[index]);
        if (picture.empty()) {
            error = "cannot decode picture " + mPictures[index] + " (damaged or not a picture)";
            return false;
        }
    }
    if (picture.type() != CV_8UC3) {
        error = mDescription + ": frame " + std::to_string(index) + " is not 8-bit colour";
        return false;
    }
    // Every frame takes the first one's size; a picture keeps its own shape inside it.
    if (mVideo) {
        FitPicture(picture, mWidth, mHeight);
    } else {
        picture = LetterboxPicture(picture, static_cast<int>(mWidth), static_cast<int>(mHeight));
    }
    return true;
}

bool PictureStreamSource::ReadFrame(uint32_t index, uint8_t* packed, FrameMeta& meta, std::string& error) {
    cv::Mat picture;
    if (!NextPicture(index, picture, error)) {
        return false;
    }
    // `picture` holds its own reference to the pixels, so this only drops the member's. Frame 0
    // can therefore be read once per open.
    if (index == 0) {
        mFirst.release();
    }
    const double gain = ExposureGain(index);
    BgrToPlanes(picture, gain, mPlanes);
    PackYuv422To10Bit(mPlanes, packed);
    // Uses the gain that was applied to the pixels, so that records and picture agree.
    SetExposureRecords(static_cast<uint32_t>(std::lround(kScenarioBaseExpo * gain)), meta);
    return true;
}

}  // namespace KorvelSim
