/*
 * Fills one frame's records from zeroed memory, fixed defaults and the run's choices.
 */
#include "FrameMeta.h"

#include <cstring>

namespace KorvelSim {

FrameMeta DefaultFrameMeta(const MetaDefaults& defaults, uint32_t frameIndex, uint32_t width,
                           uint32_t height) {
    FrameMeta meta;
    std::memset(&meta, 0, sizeof(meta));
    KorvelInputInfo& in = meta.input;
    in.cropWidth = width;
    in.cropHeight = height;
    in.expo = 10000;
    in.gain = 256;
    in.shortExpo = 2500;
    in.shortGain = 256;
    in.zoomRatio = 1.0f;
    in.cameraType = defaults.cameraType;

    KorvelAeInfo& ae = meta.ae;
    ae.masterAIEnable = 1;
    ae.aeLV = defaults.aeLV;
    ae.luxIndex = 200.0f;
    ae.cct = 5000;
    ae.captureMode = static_cast<int32_t>(defaults.captureMode);
    ae.frameNum = frameIndex;
    ae.singleFrame = defaults.singleFrame ? 1 : 0;
    // The test for >= 0 is needed because -1 stands for none, yet every frame index is above it.
    // With manualExposureFrom = 3, frames 0 to 2 keep these three fields at 0 and frames from 3 on
    // get 1.
    if (defaults.manualExposureFrom >= 0 && frameIndex >= defaults.manualExposureFrom) {
        ae.manualAERatio = 1;
        ae.MISO = 1;
        ae.MShutter = 1;
    }
    return meta;
}

}  // namespace KorvelSim
