// The per-frame records the simulator hands to KorvelProcess, with the defaults that every frame
// starts from before its source and its metadata line set their own values.
#ifndef KORVEL_SIM_FRAME_META_H
#define KORVEL_SIM_FRAME_META_H

#include <cstdint>

#include "Korvel.h"

namespace KorvelSim {

// Run-wide choices from the command line that shape every frame's defaults.
struct MetaDefaults {
    uint32_t cameraType = 0;
    uint32_t captureMode = 0;
    bool singleFrame = false;
    int64_t manualExposureFrom = -1;  // first frame with manual exposure, -1 for none
    int32_t aeLV = 250;               // daylight: the top of the darkening tables, no darkening
};

// The caller-owned records of one frame. The two pointers of `input` are left null here and wired
// to `ae` and `faces` by whoever calls the library, so that copies stay self-contained.
struct FrameMeta {
    KorvelInputInfo input;
    KorvelAeInfo ae;
    KorvelFaceInfo faces;
};

FrameMeta DefaultFrameMeta(const MetaDefaults& defaults, uint32_t frameIndex, uint32_t width,
                           uint32_t height);

}  // namespace KorvelSim

#endif
