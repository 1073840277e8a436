// The network-side frame and how the caller's 10-bit frame gets into the chosen network's 8-bit
// input. With the runtime's hardware pre-processing (aippEnable) the frame is unpacked straight
// into the run buffer at the frame size; without it the pixels the network's input samples are
// converted straight from the frame into its own input layout (core/NetImageInput.h).
#ifndef KORVEL_CORE_FRAME_PREPARATION_H
#define KORVEL_CORE_FRAME_PREPARATION_H

#include <cstdint>

#include "Korvel.h"
#include "aitmc/AiTmcInterface.h"

namespace KorvelSpace {

class FramePreparation {
public:
    // aippEnable: one pre-processing mode for every network, that of the lowest created one.
    explicit FramePreparation(bool sharedAippEnable) : aippEnable(sharedAippEnable) {}

    // Every frame: the chosen network's divisors (1 when it gives 0). Run frames only: the network
    // frame's size and run buffer, and the frame converted into it.
    KorvelResult PreProcess(const YuvFrame& yuvFrame, AiTmcInterface& net, bool runFrame, int32_t aeLV,
                            uint32_t camType);
    // The runtime objects behind the run buffer are gone.
    void ForgetRunBuffer() { rgbFrame.buffer = nullptr; }

    // Size and run buffer of the latest run frame's network input (640 x 480 and none before).
    const Frame& GetNetFrame() const { return rgbFrame; }
    bool GetAippEnable() const { return aippEnable; }
    uint8_t GetDivW() const { return yuv10Bit28BitDivW; }
    uint8_t GetDivH() const { return yuv10Bit28BitDivH; }

private:
    // Brings the frame into the network's image input for networks without hardware
    // pre-processing (see NetImageInput.h for what the input holds).
    KorvelResult PrepareWithoutAipp(const YuvFrame& yuvFrame, AiTmcInterface& net);

    Frame rgbFrame = {480, 640, nullptr};
    bool aippEnable;
    uint8_t yuv10Bit28BitDivH = 1;
    uint8_t yuv10Bit28BitDivW = 1;
};

}  // namespace KorvelSpace

#endif
