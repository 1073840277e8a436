// Where the frames of a run come from: the built-in scenario, a raw file or a photograph.
#ifndef KORVEL_SIM_FRAME_SOURCE_H
#define KORVEL_SIM_FRAME_SOURCE_H

#include <cstdint>
#include <string>

#include "FrameMeta.h"

namespace KorvelSim {

class FrameSource {
public:
    virtual ~FrameSource() = default;

    virtual uint32_t Width() const = 0;
    virtual uint32_t Height() const = 0;
    virtual uint32_t FrameCount() const = 0;
    virtual std::string Description() const = 0;

    // Writes frame `index` (frames are read in order, from 0) into `packed`, which holds
    // PackedFrameBytes(Width(), Height()), and sets the metadata the source knows over `meta`.
    // False with `error` set when the frame cannot be delivered.
    virtual bool ReadFrame(uint32_t index, uint8_t* packed, FrameMeta& meta, std::string& error) = 0;

    // True once ReadFrame failed because a clip ended before the frame count its header gave.
    virtual bool Ended() const { return false; }
    // Frames per second of the material (a video's own rate; 30 for the others).
    virtual double FrameRate() const { return 30.0; }
    // The name of the picture frame `index` came from (picture folders); empty for the others.
    virtual std::string FrameName(uint32_t index) const {
        (void)index;
        return {};
    }
    // Gain in linear light that the source applied to frame `index` (1: the material as it is).
    virtual double ExposureGain(uint32_t index) const {
        (void)index;
        return 1.0;
    }
};

}  // namespace KorvelSim

#endif
