// A scriptable network instance for engine and handle tests. Out of the box it behaves like a
// created two-channel network with hardware pre-processing, 448 x 340, divisors 1, that hands out
// a run buffer of its own and answers every run with the curves in `runCurves`. Tests change
// these values or put gmock expectations on any operation.
#ifndef KORVEL_TESTS_SUPPORT_AI_TMC_DOUBLE_H
#define KORVEL_TESTS_SUPPORT_AI_TMC_DOUBLE_H

#include <gmock/gmock.h>

#include <cstdint>
#include <vector>

#include "aitmc/AiTmcInterface.h"

namespace KorvelTest {

class AiTmcDouble : public KorvelSpace::AiTmcInterface {
public:
    AiTmcDouble();

    MOCK_METHOD(KorvelResult, AiTmcCreate, (const KorvelInitInfo& initInfo), (override));
    MOCK_METHOD(void, GetAippEnable, (bool& aippEnable), (override));
    MOCK_METHOD(void, GetInputWH, (uint16_t & width, uint16_t& height, uint16_t& channels), (override));
    MOCK_METHOD(void, GetInputIsFloat, (bool& isFloat), (override));
    MOCK_METHOD(void, GetYuv10Bit28BitDiv, (uint8_t & divW, uint8_t& divH), (override));
    MOCK_METHOD(uint8_t*, AiTmcGetRunbuffer,
                (uint16_t width, uint16_t height, uint16_t yuvWidth, uint16_t channels), (override));
    MOCK_METHOD(void, SetInputOeRatio, (float oeRatio, int32_t aeLV), (override));
    MOCK_METHOD(KorvelResult, AiTmcProcess,
                (const Frame& frame, const KorvelInputInfo* input, KorvelSpace::KorvelCalcCurves& curves),
                (override));
    MOCK_METHOD(KorvelResult, AiTmcDestroy, (), (override));

    // What the default actions answer.
    bool aippEnable = true;
    bool inputIsFloat = false;
    uint16_t inputWidth = 448;
    uint16_t inputHeight = 340;
    uint16_t inputChannels = 2;
    uint8_t divW = 1;
    uint8_t divH = 1;
    KorvelSpace::KorvelCalcCurves runCurves;
    // The run buffer, grown on request to what the engine may write for the asked size.
    std::vector<uint8_t> runBuffer;
    int runCount = 0;
};

// Curves whose every tms point is tone, every csp point csp and every csn point csn.
KorvelSpace::KorvelCalcCurves FlatCurves(float tone, float csp, float csn);

}  // namespace KorvelTest

#endif
