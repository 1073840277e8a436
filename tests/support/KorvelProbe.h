// The engine with its state in view, for tests that check what a step did to it.
#ifndef KORVEL_TESTS_SUPPORT_KORVEL_PROBE_H
#define KORVEL_TESTS_SUPPORT_KORVEL_PROBE_H

#include <memory>

#include "core/KorvelEngine.h"

namespace KorvelTest {

class KorvelProbe : public KorvelSpace::Korvel {
public:
    using Korvel::Korvel;
    // An engine without strategy or networks, enough for the steps that need neither.
    KorvelProbe() : Korvel(nullptr, nullptr) {}

    using Korvel::aippEnable;
    using Korvel::callTimes;
    using Korvel::curCurves;
    using Korvel::curvesToStore;
    using Korvel::firstFrame;
    using Korvel::holdCount;
    using Korvel::iirAlpha;
    using Korvel::lastCurves;
    using Korvel::lastIirAlpha;
    using Korvel::lastNetIndex;
    using Korvel::lockFaceNetCount;
    using Korvel::maxFramePreFaceInfo;
    using Korvel::period;
    using Korvel::preFaceInfo;
    using Korvel::rgbFrame;
    using Korvel::txtFaceInfo;
    using Korvel::txtFaceInfoEnable;
};

}  // namespace KorvelTest

#endif
