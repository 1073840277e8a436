/*
 * Turns each simulated frame into a captioned before/after picture and stores the pictures as
 * numbered PNGs or as one AVI or WebM video, plus a contact sheet of chosen frames. Add composes
 * the picture from the packed frame and its record; AddComposed then keeps a small copy if that
 * frame was chosen, and saves or encodes the full one. SetFilmstripFrames must run before the
 * chosen frames are added, because other indices are not kept. The mutex covers the filmstrip map
 * alone, so video frames must arrive one at a time, in playing order. Finish comes after the last
 * frame and closes the video.
 */
#include "ToneVideo.h"

#include <algorithm>
#include <cstdio>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "Chart.h"
#include "Previews.h"
#include "QuietStderr.h"

namespace KorvelSim {

// The number is padded to four digits, so frame 7 ends in 0007.png and names sort in frame order
// up to 9999.
std::string ToneFrameName(uint32_t frame) {
    char name[48];
    std::snprintf(name, sizeof(name), "%s%04u.png", kToneFramePrefix, frame);
    return name;
}

ToneCaption ToneFrameCaption(const FrameRecord& record) {
    char faces[32];
    // The no-result marker shares the field with real counts, so it is tested before the number is
    // printed as one.
    if (record.faceNum == KORVEL_FACE_NUM_NO_RESULT) {
        std::snprintf(faces, sizeof(faces), "faces: no result");
    } else {
        std::snprintf(faces, sizeof(faces), "faces %u", record.faceNum);
    }
    ToneCaption caption;
    char text[160];
    if (record.result != 0) {
        std::snprintf(text, sizeof(text), "frame %u  refused, result %u", record.frame, record.result);
    } else {
        std::snprintf(text, sizeof(text), "frame %u  net %d%s  period %d  weight %g", record.frame,
                      record.netIndex, record.networkRan ? " (ran)" : "", record.period,
                      static_cast<double>(record.weight));
    }
    caption.library = text;
    std::snprintf(text, sizeof(text), "aeLV %d  expo %u  %s  exposure x%g", record.aeLV, record.expo, faces,
                  record.exposureGain);
    caption.handed = text;
    return caption;
}

void DrawFaces(cv::Mat& image, const FrameRecord& record, uint32_t width, uint32_t height) {
    // A count beyond the limit cannot bound the loop over the face array, so no box is drawn at
    // all.
    if (record.faceNum > KORVEL_MAX_FACES) {
        return;
    }
    // Face rectangles are in four times the frame's pixel coordinates.
    const double sx = image.cols / (4.0 * width);
    // For a frame 4000 wide shown at 800, sx is 800 / 16000 = 0.05, and a face edge at 8000 lands
    // on column 400.
    const double sy = image.rows / (4.0 * height);
    for (uint32_t i = 0; i < record.faceNum; ++i) {
        const KorvelFaceRect& face = record.handed.faces[i];
        const cv::Point topLeft(static_cast<int>(face.left * sx), static_cast<int>(face.top * sy));
        const cv::Point bottomRight(static_cast<int>((face.left + face.width) * sx),
                                    static_cast<int>((face.top + face.height) * sy));
        cv::rectangle(image, topLeft, bottomRight, cv::Scalar(0, 220, 255), 2);
    }
}

cv::Mat ToneFrame(const uint8_t* packed, uint32_t width, uint32_t height, const FrameRecord& record) {
    // Shrunk first, then tone-mapped at the size shown: the cost does not grow with the frame.
    const ScaledYuv yuv =
        UnpackScaled(packed, width, height, PreviewSize(width, height, kToneVideoHalfWidth));
    cv::Mat before = YuvToBgr(yuv);
    // A refused frame has no curves to apply, so a grey panel of the same size takes the
    // right-hand side.
    cv::Mat after = record.result == 0 ? ApplyCurves(yuv, record.curves)
                                       : cv::Mat(before.size(), CV_8UC3, cv::Scalar(160, 160, 160));
    // Boxes go on after the tone mapping, so the curves do not change their colour.
    DrawFaces(before, record, width, height);
    DrawFaces(after, record, width, height);
    const ToneCaption caption = ToneFrameCaption(record);
    return ComposeSideBySide(before, after, caption.library, caption.handed, false);
}

ToneVideoWriter::ToneVideoWriter(ToneVideo kind, OutputFolder& folder, double fps)
    : mKind(kind), mFolder(folder), mFps(fps) {}

ToneVideoWriter::~ToneVideoWriter() = default;

bool ToneVideoWriter::Add(const uint8_t* packed, uint32_t width, uint32_t height, const FrameRecord& record,
                          std::string& error) {
    if (mKind == ToneVideo::NONE) {
        return true;
    }
    return AddComposed(ToneFrame(packed, width, height, record), record.frame, error);
}

void ToneVideoWriter::SetFilmstripFrames(const std::vector<uint32_t>& frames) {
    const std::lock_guard<std::mutex> lock(mFilmstripMutex);
    for (uint32_t frame : frames) {
        // An empty picture marks the frame as wanted; naming a frame again drops the copy already
        // kept for it.
        mFilmstrip[frame] = cv::Mat();
    }
}

bool ToneVideoWriter::WriteFilmstrip(std::string& error) {
    const std::lock_guard<std::mutex> lock(mFilmstripMutex);
    std::vector<std::pair<uint32_t, cv::Mat>> cells;
    for (const auto& [frame, picture] : mFilmstrip) {
        // Wanted frames that were never added are still empty and get no cell.
        if (!picture.empty()) {
            cells.emplace_back(frame, picture);
        }
    }
    // Having nothing to show counts as success, and no file is written.
    if (cells.empty()) {
        return true;
    }
    constexpr int kColumns = 4;
    constexpr int kLabel = 34;
    constexpr int kGap = 10;
    int cellWidth = 0;
    int cellHeight = 0;
    for (const auto& cell : cells) {
        cellWidth = std::max(cellWidth, cell.second.cols);
        cellHeight = std::max(cellHeight, cell.second.rows);
    }
    const int columns = std::min<int>(kColumns, static_cast<int>(cells.size()));
    // Rounds up: 6 cells give 4 columns and (6 + 3) / 4 = 2 rows, while 2 cells give 2 columns and
    // 1 row.
    const int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
    cv::Mat strip(rows * (cellHeight + kLabel + kGap), columns * (cellWidth + kGap) - kGap, CV_8UC3,
                  cv::Scalar(255, 255, 255));
    for (size_t i = 0; i < cells.size(); ++i) {
        const int x = static_cast<int>(i % columns) * (cellWidth + kGap);
        const int y = static_cast<int>(i / columns) * (cellHeight + kLabel + kGap);
        PutLabel(strip, "frame " + std::to_string(cells[i].first), {x + 4, y + kLabel - 10}, 0.75);
        // The target is a view into the strip with exactly the cell's size; on a size or type
        // mismatch copyTo would allocate a new image and leave the strip untouched.
        cells[i].second.copyTo(strip(cv::Rect(x, y + kLabel, cells[i].second.cols, cells[i].second.rows)));
    }
    return SavePicture(mFolder.Stage(kFilmstripName), strip, error);
}

bool ToneVideoWriter::AddComposed(cv::Mat frame, uint32_t index, std::string& error) {
    {
        // Held just for the filmstrip copy, so the slower saving and encoding below run outside
        // the lock.
        const std::lock_guard<std::mutex> lock(mFilmstripMutex);
        const auto kept = mFilmstrip.find(index);
        if (kept != mFilmstrip.end()) {
            // Before | after at 400 pixels wide: the captions of the frame stay readable.
            cv::resize(frame, kept->second, cv::Size(), 400.0 / frame.cols, 400.0 / frame.cols,
                       cv::INTER_AREA);
        }
    }
    // PNGs are saved before the cut to even sizes and keep the full canvas; in a video, a width of
    // 1001 becomes 1000.
    if (mKind == ToneVideo::PNG) {
        return SavePicture(mFolder.Stage(ToneFrameName(index)), frame, error);
    }
    // MJPG and VP8 want even sizes on some players; the canvas is cut to them.
    frame = frame(cv::Rect(0, 0, frame.cols & ~1, frame.rows & ~1));
    // The video is opened on the first frame because its size is known only then, and that size
    // holds for all later frames.
    if (!mVideo) {
        const bool webm = mKind == ToneVideo::WEBM;
        mVideoPath = mFolder.Stage(webm ? kToneWebmName : kToneVideoName);
        const QuietStderr quiet;
        mVideo = std::make_unique<cv::VideoWriter>();
        try {
            if (webm) {
                mVideo->open(mVideoPath, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('V', 'P', '8', '0'), mFps,
                             frame.size(), true);
            } else {
                mVideo->open(mVideoPath, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'),
                             mFps, frame.size(), true);
            }
        } catch (const cv::Exception&) {
            // An exception ends in the same closed state as a plain failure to open, so the check
            // below reports both.
            mVideo->release();
        }
        if (!mVideo->isOpened()) {
            error = "cannot write " + mVideoPath +
                    (webm ? " (this OpenCV's FFmpeg has no VP8 encoder; --tone-video avi always works)"
                          : " (the MJPG writer did not open)");
            return false;
        }
    }
    mVideo->write(frame);
    return true;
}

bool ToneVideoWriter::Finish(std::string& error) {
    if (mVideo) {
        // Releasing completes the file, so it must come before the check that the file can be
        // opened. If no frame was encoded there is no writer, and Finish succeeds without a file.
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
