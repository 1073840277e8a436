/*
 * Gives the gmock network double its default answers and builds flat curves for tests. The default
 * actions capture `this` and read the public fields when a call arrives, so a test can change a
 * field after construction and the next call sees it. A default run hands out runCurves and counts
 * itself in runCount, which stays unchanged when a test's expectation supplies its own action.
 */
#include "AiTmcDouble.h"

namespace KorvelTest {

using ::testing::_;
using ::testing::Invoke;
using ::testing::Return;

AiTmcDouble::AiTmcDouble() {
    ON_CALL(*this, AiTmcCreate(_)).WillByDefault(Return(0));
    ON_CALL(*this, AiTmcDestroy()).WillByDefault(Return(0));
    ON_CALL(*this, GetAippEnable(_)).WillByDefault(Invoke([this](bool& value) { value = aippEnable; }));
    ON_CALL(*this, GetInputIsFloat(_)).WillByDefault(Invoke([this](bool& value) { value = inputIsFloat; }));
    ON_CALL(*this, GetInputWH(_, _, _)).WillByDefault(Invoke([this](uint16_t& w, uint16_t& h, uint16_t& c) {
        w = inputWidth;
        h = inputHeight;
        c = inputChannels;
    }));
    ON_CALL(*this, GetYuv10Bit28BitDiv(_, _)).WillByDefault(Invoke([this](uint8_t& w, uint8_t& h) {
        w = divW;
        h = divH;
    }));
    ON_CALL(*this, AiTmcGetRunbuffer(_, _, _, _))
        .WillByDefault(Invoke([this](uint16_t w, uint16_t h, uint16_t, uint16_t) {
            // Room for a two-plane 8-bit image or three float planes of that size.
            size_t need = static_cast<size_t>(w) * h * 3 * sizeof(float);
            // The buffer grows but does not shrink: 448 x 340 needs 1,827,840 bytes, and a smaller
            // request afterwards gets the same pointer. Growing may move the storage, which
            // invalidates pointers handed out earlier.
            if (runBuffer.size() < need) {
                runBuffer.assign(need, 0);
            }
            return runBuffer.data();
        }));
    ON_CALL(*this, AiTmcProcess(_, _, _))
        .WillByDefault(
            Invoke([this](const Frame&, const KorvelInputInfo*, KorvelSpace::KorvelCalcCurves& curves) {
                ++runCount;
                curves = runCurves;
                return KorvelResult{0};
            }));
}

KorvelSpace::KorvelCalcCurves FlatCurves(float tone, float csp, float csn) {
    KorvelSpace::KorvelCalcCurves curves;
    for (float& v : curves.tms) {
        v = tone;
    }
    for (float& v : curves.csp) {
        v = csp;
    }
    for (float& v : curves.csn) {
        v = csn;
    }
    return curves;
}

}  // namespace KorvelTest
