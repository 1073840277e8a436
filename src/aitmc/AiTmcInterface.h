// The operations through which the engine reaches a network instance, and nothing else: the engine
// never looks inside an instance. AiTmc implements it; tests put doubles in its place.
//
// Call order within one handle: constructor, AiTmcCreate (handle creation, in network order);
// GetAippEnable on the lowest created instance (engine construction); per frame on the chosen
// instance GetInputWH and GetYuv10Bit28BitDiv, and on run frames AiTmcGetRunbuffer, the engine's
// write of the 8-bit image into that buffer, SetInputOeRatio (front cameras on the luma-only
// path) and AiTmcProcess; AiTmcDestroy on every instance at handle destruction, then the destructor.
#ifndef KORVEL_AITMC_AI_TMC_INTERFACE_H
#define KORVEL_AITMC_AI_TMC_INTERFACE_H

#include <cstdint>

#include "Korvel.h"
#include "base/KorvelCalcCurves.h"

namespace KorvelSpace {

class AiTmcInterface {
public:
    virtual ~AiTmcInterface() = default;

    // 0: usable for frames; any other value fails the handle's creation with that value.
    virtual KorvelResult AiTmcCreate(const KorvelInitInfo& initInfo) = 0;
    // Whether the input is prepared for the runtime's hardware pre-processing.
    virtual void GetAippEnable(bool& aippEnable) = 0;
    virtual void GetInputWH(uint16_t& width, uint16_t& height, uint16_t& channels) = 0;
    // Whether the image input holds float elements rather than bytes. The engine needs it only for
    // networks without hardware pre-processing, whose image input it fills itself
    // (core/NetImageInput.h). Required of every instance: a guessed default would hand a float
    // input bytes.
    virtual void GetInputIsFloat(bool& isFloat) = 0;
    // Down-scale divisors of the 10-bit to 8-bit conversion, each at least 1.
    virtual void GetYuv10Bit28BitDiv(uint8_t& divW, uint8_t& divH) = 0;
    // A buffer large enough for the engine's conversion, read as the image input by the next
    // AiTmcProcess; null on failure.
    virtual uint8_t* AiTmcGetRunbuffer(uint16_t width, uint16_t height, uint16_t yuvWidth,
                                       uint16_t channels) = 0;
    virtual void SetInputOeRatio(float oeRatio, int32_t aeLV) = 0;
    // 0: tms, csp and csn of curves hold this frame's curves; otherwise the frame fails.
    virtual KorvelResult AiTmcProcess(const Frame& frame, const KorvelInputInfo* input,
                                      KorvelCalcCurves& curves) = 0;
    // 0: every runtime object is released; otherwise the model could not be unloaded and the call
    // may be repeated. A released instance refuses AiTmcProcess.
    virtual KorvelResult AiTmcDestroy() = 0;
};

}  // namespace KorvelSpace

#endif
