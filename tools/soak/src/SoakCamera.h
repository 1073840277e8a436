// One camera of the soak on its own thread: handle after handle, each run for a few thousand
// frames whose size, exposure, faces and (professional) manual exposure change as they go, so the
// network choice, the run period, the run buffers and both persistence files all keep changing.
#ifndef KORVEL_SOAK_SOAK_CAMERA_H
#define KORVEL_SOAK_SOAK_CAMERA_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PackedFrame.h"

namespace KorvelSoak {

struct CameraKind {
    const char* name;
    uint32_t cameraType;
    uint32_t captureMode;
};

struct CameraCounters {
    std::atomic<uint64_t> frames{0};
    std::atomic<uint64_t> failedFrames{0};
    std::atomic<uint64_t> cycles{0};
    std::atomic<uint64_t> failedCycles{0};  // creation or destruction refused
};

class SoakCamera {
public:
    // plantLeak: after every cycle leak 1 MiB, a descriptor, a thread and a data-folder file, so
    // that a run can show the growth check failing.
    SoakCamera(CameraKind kind, uint32_t index, bool plantLeak, std::string dataFolder);

    void Run(const std::atomic<bool>& stop, CameraCounters& counters);

private:
    void RunCycle(uint32_t cycle, const std::atomic<bool>& stop, CameraCounters& counters);
    void PlantLeak(uint32_t cycle);

    CameraKind kind_;
    uint32_t index_;
    bool plantLeak_;
    std::string dataFolder_;
    std::vector<std::unique_ptr<PackedFrame>> frames_;
    uint64_t random_;
};

}  // namespace KorvelSoak

#endif
