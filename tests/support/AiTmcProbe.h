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
    // Runtime objects and their storage.
    using AiTmc::aippBatchInH;
    using AiTmc::aippBatchInW;
    using AiTmc::aippPara;
    using AiTmc::aippSrcH;
    using AiTmc::aippSrcW;
    using AiTmc::createState;
    using AiTmc::faceRefH;
    using AiTmc::faceRefW;
    using AiTmc::his_h;
    using AiTmc::his_w;
    using AiTmc::inputFaceData;
    using AiTmc::inputFaceTensor;
    using AiTmc::inputImgData;
    using AiTmc::inputImgTensor;
    using AiTmc::inputStatData;
    using AiTmc::inputStatTensor;
    using AiTmc::modelManager;
    using AiTmc::outputData;
    using AiTmc::outputTensor;
    using AiTmc::runImgTensor;
    using AiTmc::srcBufAipp;
    using AiTmc::srcBufAippC;
    using AiTmc::srcBufAippData;
    // Over-exposure gain and darkening.
    using AiTmc::darken;
    using AiTmc::oe;
};

}  // namespace KorvelTest

#endif
