// A network instance whose inner state tests may read (the members are protected in AiTmc).
#ifndef KORVEL_TESTS_SUPPORT_AI_TMC_PROBE_H
#define KORVEL_TESTS_SUPPORT_AI_TMC_PROBE_H

#include "aitmc/AiTmc.h"

namespace KorvelTest {

class AiTmcProbe : public KorvelSpace::AiTmc {
public:
    using AiTmc::AiTmc;
    using AiTmc::aippBatchInH;
    using AiTmc::aippBatchInW;
    using AiTmc::aippPara;
    using AiTmc::aippSrcH;
    using AiTmc::aippSrcW;
    using AiTmc::aiTmcInfo;
    using AiTmc::aiTmcParam;
    using AiTmc::createState;
    using AiTmc::his_h;
    using AiTmc::his_w;
    using AiTmc::inputFaceData;
    using AiTmc::inputFaceTensor;
    using AiTmc::inputImgData;
    using AiTmc::inputImgTensor;
    using AiTmc::inputStatData;
    using AiTmc::inputStatTensor;
    using AiTmc::modelManager;
    using AiTmc::moonMode;
    using AiTmc::outputData;
    using AiTmc::outputTensor;
    using AiTmc::runImgTensor;
    using AiTmc::srcBufAipp;
    using AiTmc::srcBufAippC;
    using AiTmc::srcBufAippData;
};

}  // namespace KorvelTest

#endif
