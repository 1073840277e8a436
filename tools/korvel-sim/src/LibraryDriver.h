// Drives one handle of libKorvel.so through its C interface, as the camera service does, and
// records per frame what happened: result, network, run, period, weight, time and curves.
#ifndef KORVEL_SIM_LIBRARY_DRIVER_H
#define KORVEL_SIM_LIBRARY_DRIVER_H

#include <string>

#include "FrameMeta.h"
#include "Korvel.h"
#include "LibraryLog.h"

namespace KorvelSim {

// The scalar metadata a frame was handed, and its face list, as curves.csv and the overlay show it.
struct HandedMeta {
    uint32_t gain = 0;
    uint32_t shortExpo = 0;
    uint32_t shortGain = 0;
    float luxIndex = 0.0f;
    int32_t cct = 0;
    int32_t motion = 0;
    int32_t stable = 0;
    int32_t aiType = 0;
    uint32_t cameraType = 0;
    uint32_t singleFrame = 0;
    uint32_t frameNum = 0;
    KorvelFaceRect faces[KORVEL_MAX_FACES] = {};  // faceNum of them, when faceNum is at most 10
};

struct FrameRecord {
    uint32_t frame = 0;
    KorvelResult result = 0;
    int netIndex = -1;  // -1: the library did not get as far as choosing
    bool networkRan = false;
    int period = -1;       // -1: the frame was refused before the stability measure
    float weight = -1.0f;  // weight of the temporal filter on this frame; -1 when no filter ran
    double milliseconds = 0.0;
    KorvelLtmCurves curves{};  // meaningful when result is 0
    std::string error;         // the library's first ERROR line of the frame
    // What the frame was handed (before the library writes into the records), for the plots,
    // the tone video's overlay and curves.csv.
    uint32_t expo = 0;
    int32_t aeLV = 0;
    uint32_t faceNum = 0;
    float zoomRatio = 1.0f;
    double exposureGain = 1.0;  // the source's gain in linear light
    HandedMeta handed;
    std::string name;  // the picture the frame came from (picture folders)
};

// Records FrameRecord's "handed" fields from the frame's records before the library sees them.
void NoteHandedMeta(const FrameMeta& meta, FrameRecord& record);

class LibraryDriver {
public:
    explicit LibraryDriver(bool verbose) : mLog(verbose) {}
    ~LibraryDriver();
    LibraryDriver(const LibraryDriver&) = delete;
    LibraryDriver& operator=(const LibraryDriver&) = delete;

    // False with `error` holding the library's own first error line (or the result code).
    bool Create(const KorvelInitInfo& init, std::string& error);
    // `meta` is the frame's records; the library may write into them, as on the device.
    FrameRecord Process(uint32_t index, uint8_t* packed, uint32_t width, uint32_t height, FrameMeta& meta);
    bool Destroy(std::string& error);

private:
    LibraryLog mLog;
    KorvelHandle mHandle = nullptr;
    KorvelOutput mOutput{};
    bool mFilteredOnce = false;
};

}  // namespace KorvelSim

#endif
