/*
 * Drives the library as a camera would, creating and destroying handles until told to stop. Run
 * repeats RunCycle, which picks a length and two frame sizes, creates a handle, feeds it frames
 * described by DescribeFrame and destroys it. The painted frames and the random state belong to
 * the camera and last across cycles, while the handle and its records are made anew in each.
 * Results leave through the atomic counters, which another thread may read meanwhile. With the
 * leak switched on, PlantLeak follows each cycle.
 */
#include "SoakCamera.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace KorvelSoak {
namespace {

struct FrameSize {
    uint16_t width;
    uint16_t height;
};

// 1950 rounds its run width up at divisor 2; 3840x2160 is the largest preview a camera streams.
constexpr FrameSize kSizes[] = {{1920, 1080}, {640, 480}, {1950, 1080}, {1280, 720}, {3840, 2160}};
constexpr uint32_t kSizeCount = sizeof(kSizes) / sizeof(kSizes[0]);
constexpr uint32_t kMinCycleFrames = 2000;
constexpr uint32_t kCycleFrameSpread = 2000;

// Owns the records that go with a frame. The input record holds raw pointers to faces_ and ae_, so
// the object has to stay where it was built.
class FrameRecords {
public:
    explicit FrameRecords(uint32_t cameraType) {
        input_->faceInfo = &faces_;
        input_->aeInfo = &ae_;
        input_->gain = 1;
        input_->shortExpo = 1;
        input_->shortGain = 1;
        input_->zoomRatio = 1.0F;
        input_->cameraType = cameraType;
        ae_.luxIndex = 100.0F;
    }
    KorvelInputInfo* Input() { return input_.get(); }
    KorvelAeInfo& Ae() { return ae_; }
    KorvelFaceInfo& Faces() { return faces_; }

private:
    KorvelFaceInfo faces_{};
    KorvelAeInfo ae_{};
    std::unique_ptr<KorvelInputInfo> input_{new KorvelInputInfo()};
};

// Frame k of a cycle: steady exposure for 300 frames, then 40 frames of change; faces in every
// other stretch of 150 frames; manual exposure in every other stretch of 250.
void DescribeFrame(FrameRecords& records, const CameraKind& kind, const PackedFrame& frame, uint32_t k) {
    KorvelAeInfo& ae = records.Ae();
    ae.frameNum = k;
    // Steps through 100, 160, 220 and 280, 500 frames each, then starts again at 100.
    ae.aeLV = 100 + static_cast<int32_t>((k / 500) % 4) * 60;
    ae.aiType = (k / 700) % 3 == 2 ? 3 : 0;
    ae.masterAIEnable = 1;
    const uint32_t phase = k % 340;
    // Frame 300 still has exposure 1000, frame 301 has 1037 and frame 339 has 2443; frame 340
    // drops back to 1000.
    records.Input()->expo = phase < 300 ? 1000u : 1000u + 37u * (phase - 300u);
    // Applies to capture mode 2 only: frames 0 to 249 are automatic, 250 to 499 manual.
    ae.manualAERatio = kind.captureMode == 2 && (k / 250) % 2 == 1 ? 100 : 0;
    KorvelFaceInfo& faces = records.Faces();
    if ((k / 150) % 2 == 1) {
        faces.faceNum = 1;
        // Face coordinates are four times the frame's.
        faces.faceRect[0] = KorvelFaceRect{4u * frame.Width() / 3u, 4u * frame.Height() / 4u,
                                           4u * frame.Width() / 5u, 4u * frame.Height() / 3u};
    } else {
        faces.faceNum = 0;
    }
}

}  // namespace

// Paints all sizes once, up front, so that cycles reuse the buffers and the frames do not disturb
// the memory figure. Seeding from the index gives cameras different cycle lengths that repeat from
// run to run.
SoakCamera::SoakCamera(CameraKind kind, uint32_t index, bool plantLeak, std::string dataFolder)
    : kind_(kind),
      index_(index),
      plantLeak_(plantLeak),
      dataFolder_(std::move(dataFolder)),
      random_(0x9E3779B97F4A7C15ULL * (index + 1)) {
    for (const FrameSize& size : kSizes) {
        frames_.push_back(std::make_unique<PackedFrame>(size.width, size.height));
    }
}

void SoakCamera::Run(const std::atomic<bool>& stop, CameraCounters& counters) {
    for (uint32_t cycle = 0; !stop.load(); ++cycle) {
        RunCycle(cycle, stop, counters);
        if (plantLeak_) {
            PlantLeak(cycle);
        }
    }
}

void SoakCamera::RunCycle(uint32_t cycle, const std::atomic<bool>& stop, CameraCounters& counters) {
    // A linear congruential step, wrapping at 64 bits. The low bits of such a generator repeat
    // quickly, so the length is taken from the high ones; it falls between 2000 and 3999 frames.
    random_ = random_ * 6364136223846793005ULL + 1442695040888963407ULL;
    const uint32_t cycleFrames = kMinCycleFrames + static_cast<uint32_t>((random_ >> 33) % kCycleFrameSpread);
    // Each camera starts at another size; the size changes half-way through a handle's life too.
    PackedFrame* first = frames_[(cycle + index_) % kSizeCount].get();
    // Camera 1 starts cycle 0 with 640x480 and changes to 1950x1080. The handle is created with
    // raw dimensions for the first size only.
    PackedFrame* second = frames_[(cycle + index_ + 1) % kSizeCount].get();
    KorvelInitInfo init{};
    init.cameraType = kind_.cameraType;
    init.captureMode = kind_.captureMode;
    init.rawWidth = 4u * first->Width();
    init.rawHeight = 4u * first->Height();
    KorvelHandle handle = nullptr;
    if (KorvelCreate(&handle, &init) != 0) {
        // A refused creation counts as a failed cycle but not as a cycle. The pause keeps the
        // caller's loop from spinning while creation keeps failing.
        counters.failedCycles.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return;
    }
    FrameRecords records(kind_.cameraType);
    KorvelOutput output{};
    for (uint32_t k = 0; k < cycleFrames && !stop.load(); ++k) {
        PackedFrame& frame = k < cycleFrames / 2 ? *first : *second;
        DescribeFrame(records, kind_, frame, k);
        // A failed frame does not end the cycle; it is counted here and again in the total of
        // frames.
        if (KorvelProcess(handle, frame.Yuv(), records.Input(), &output) != 0) {
            counters.failedFrames.fetch_add(1);
        }
        counters.frames.fetch_add(1);
    }
    // Also reached when stop cuts the cycle short, so the handle is given back before the thread
    // ends.
    if (KorvelDestroy(&handle) != 0) {
        counters.failedCycles.fetch_add(1);
    }
    counters.cycles.fetch_add(1);
}

// Adds one unit to each figure the growth check watches. The cycle number in the file name makes
// each cycle of a run use another file.
void SoakCamera::PlantLeak(uint32_t cycle) {
    constexpr size_t kLeakBytes = 1u << 20;
    void* block = std::malloc(kLeakBytes);
    if (block != nullptr) {
        std::memset(block, 0x5A, kLeakBytes);  // touched, so it is resident
    }
    (void)open("/dev/null", O_RDONLY | O_CLOEXEC);
    const std::string name =
        dataFolder_ + "/soak-planted-" + std::to_string(index_) + "-" + std::to_string(cycle);
    // Closed again straight away, so this step adds a file but no second descriptor.
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        close(fd);
    }
    std::thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::hours(1));
        }
    }).detach();
}

}  // namespace KorvelSoak
