#include "core/FramePreparation.h"

#include <cstdint>

#include "base/DomainCodes.h"
#include "base/KorvelLog.h"
#include "core/NetImageInput.h"
#include "image/Yuv10BitUnpack.h"
#include "image/Yuv10BitUnpackMargin.h"

namespace KorvelSpace {
namespace {

constexpr uint16_t kLumaOnlyChannels = 1;
// What the runtime's source image holds where no pixel of the frame lands: its fill when made.
constexpr uint8_t kNoPixelFill = 0x7F;

// The frame width rounded to the nearest multiple of 16 x divW, half-way going up. Near 65535 it
// passes what 16 bits hold, so it is kept in 32 bits until checked.
uint32_t AippInputWidth(uint16_t width, uint8_t divW) {
    uint32_t step = 16U * divW;
    return ((width + 8U * divW) / step) * step;
}

// Without pre-processing the frame is read as rows of even length (the last pair of an odd width
// is whole there), a length the 16-bit sizes of the unpack must hold.
uint32_t EvenWidth(uint16_t width) { return (static_cast<uint32_t>(width) + 1U) & ~1U; }

}  // namespace

KorvelResult FramePreparation::PrepareWithoutAipp(const YuvFrame& yuvFrame, AiTmcInterface& net) {
    bool isFloat = false;
    net.GetInputIsFloat(isFloat);
    if (isFloat) {
        WriteNetImageInputFromFrame<float>(yuvFrame.buffer, yuvFrame.width, yuvFrame.height, rgbFrame.buffer,
                                           rgbFrame.width, rgbFrame.height);
    } else {
        WriteNetImageInputFromFrame<uint8_t>(yuvFrame.buffer, yuvFrame.width, yuvFrame.height,
                                             rgbFrame.buffer, rgbFrame.width, rgbFrame.height);
    }
    return 0;
}

KorvelResult FramePreparation::PreProcess(const YuvFrame& yuvFrame, AiTmcInterface& net, bool runFrame,
                                          int32_t aeLV, uint32_t camType) {
    uint16_t channels = 2;
    uint16_t netWidth = 0;
    uint16_t netHeight = 0;
    net.GetInputWH(netWidth, netHeight, channels);
    net.GetYuv10Bit28BitDiv(yuv10Bit28BitDivW, yuv10Bit28BitDivH);
    if (yuv10Bit28BitDivW == 0 || yuv10Bit28BitDivH == 0) {
        // Every rounding and sampling step divides by them.
        KORVEL_LOG(LOG_ERROR, process, "ERROR: %s(), line:%d, unexpected divisors %u x %u!\n", KORVEL_HERE,
                   static_cast<unsigned>(yuv10Bit28BitDivW), static_cast<unsigned>(yuv10Bit28BitDivH));
        yuv10Bit28BitDivW = 1;
        yuv10Bit28BitDivH = 1;
        return 1;
    }
    if (!runFrame) {
        return 0;
    }
    // The run width and the even rows are 16-bit sizes to the run buffer and the unpack: a wrapped
    // one would describe an image narrower than what is written into it.
    const uint32_t rowWidth =
        aippEnable ? AippInputWidth(yuvFrame.width, yuv10Bit28BitDivW) : EvenWidth(yuvFrame.width);
    if (rowWidth > UINT16_MAX) {
        KORVEL_LOG(LOG_ERROR, process,
                   "ERROR: %s(), line:%d, frame width %u needs rows of %u pixels, more than 65535!\n",
                   KORVEL_HERE, static_cast<unsigned>(yuvFrame.width), static_cast<unsigned>(rowWidth));
        return 1;
    }
    if (aippEnable) {
        rgbFrame.height = yuvFrame.height;
        rgbFrame.width = static_cast<uint16_t>(rowWidth);
    } else {
        net.GetInputWH(rgbFrame.width, rgbFrame.height, channels);
    }
    rgbFrame.buffer = net.AiTmcGetRunbuffer(rgbFrame.width, rgbFrame.height, yuvFrame.width, channels);
    if (rgbFrame.buffer == nullptr) {
        KORVEL_LOG(LOG_ERROR, create, "ERROR: %s(), line:%d, new rgbFrame.buffer fails!\n", KORVEL_HERE);
        return 1;
    }
    if (!aippEnable) {
        return PrepareWithoutAipp(yuvFrame, net);
    }
    // The run width may round up past the frame: the image the network is cropped to would keep
    // there whatever an earlier frame of this size left, so the network's result would hang on it.
    const bool lumaOnly = channels == kLumaOnlyChannels;
    FillUnpackMargin(rgbFrame.buffer, yuvFrame.width, yuvFrame.height, rgbFrame.width, yuv10Bit28BitDivW,
                     yuv10Bit28BitDivH, lumaOnly ? 1U : 2U, kNoPixelFill);
    if (lumaOnly) {
        float oeRatio = 0.0F;
        UYUV10BitTo8bitY(yuvFrame.buffer, rgbFrame.buffer, yuvFrame.width, yuvFrame.height, rgbFrame.width,
                         oeRatio, yuv10Bit28BitDivW, yuv10Bit28BitDivH);
        if (IsFrontCamera(camType)) {
            net.SetInputOeRatio(oeRatio, aeLV);
        }
    } else {
        UYUV10BitTo8bitYUV(yuvFrame.buffer, rgbFrame.buffer, yuvFrame.width, yuvFrame.height, rgbFrame.width,
                           yuv10Bit28BitDivW, yuv10Bit28BitDivH);
    }
    return 0;
}

}  // namespace KorvelSpace
