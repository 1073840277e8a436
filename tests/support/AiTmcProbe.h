// A network instance whose inner state tests read and set by the members' own names (they are
// protected in AiTmc). Nothing of it touches the runtime unless the test calls AiTmcCreate, so
// the per-frame steps can run on test buffers put in place of the tensor storage.
#ifndef KORVEL_TESTS_SUPPORT_AI_TMC_PROBE_H
#define KORVEL_TESTS_SUPPORT_AI_TMC_PROBE_H

#include "aitmc/AiTmc.h"

namespace KorvelTest {

class AiTmcProbe : public KorvelSpace::AiTmc {
public:
    explicit AiTmcProbe(const char* configPath = "/nonexistent/korvel-probe.txt") : AiTmc(configPath) {}

    // Configuration, run information and the variant parsed at creation.
    using AiTmc::aiTmcInfo;
    using AiTmc::aiTmcParam;
    using AiTmc::ioType;
    // Runtime objects and their storage, creation state, face reference size.
    using AiTmc::createState;
    using AiTmc::faceRefH;
    using AiTmc::faceRefW;
    using AiTmc::session;
    // Over-exposure gain and darkening.
    using AiTmc::darken;
    using AiTmc::oe;
};

}  // namespace KorvelTest

#endif
