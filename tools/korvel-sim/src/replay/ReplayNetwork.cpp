/*
 * Stands in for a finished run so that the library's cooking can work on dumped bytes. Load
 * settles the element types from the configuration; Cook then sets the inherited output pointer
 * and run records and calls the typed cooking. Load must have succeeded first, because its types
 * select the template instance.
 */
#include "replay/ReplayNetwork.h"

#include <cstring>

#include "aitmc/AiTmcVariant.h"

namespace KorvelSim {

// The path holder is the first base, so configPath exists before AiTmc receives its c_str().
ReplayNetwork::ReplayNetwork(const std::string& canonicalPath)
    : detail::ConfigPathHolder{canonicalPath}, KorvelSpace::AiTmc(configPath.c_str()) {}

bool ReplayNetwork::Load(std::string& error) {
    if (GetNetConfig() != 0) {
        error = "the library refuses configuration " + configPath;
        return false;
    }
    mIoType = KorvelSpace::ParseIpuIoType(aiTmcParam.ipuIoType);
    if (mIoType == KorvelSpace::IpuIoType::kUnknown) {
        error =
            configPath + ": ipuIoType '" + aiTmcParam.ipuIoType + "' is none of u8u8, f16f16, u8f16, u8u16";
        return false;
    }
    // Cooking writes the tensor dumps first when dumps are on: never into the replayed folder.
    aiTmcParam.dumpEnable = false;
    return true;
}

KorvelResult ReplayNetwork::Cook(const CookRecords& records, const std::vector<uint8_t>& output,
                                 KorvelSpace::KorvelCalcCurves& curves) {
    // Rounds up to whole 32-bit words with a zeroed tail: 5 bytes give (5 + 3) / 4 = 2 words.
    mOutput.assign((output.size() + sizeof(uint32_t) - 1) / sizeof(uint32_t), 0U);
    if (!output.empty()) {
        std::memcpy(mOutput.data(), output.data(), output.size());
    }
    outputData = mOutput.data();
    aiTmcInfo.netCallTimes = records.frame;
    aiTmcInfo.cameraType = records.cameraType;
    aiTmcInfo.aiType = records.aiType;
    aiTmcInfo.aeLV = records.aeLV;
    aiTmcInfo.captureMode = records.captureMode;
    aiTmcInfo.dr = records.dr;
    const KorvelResult result = KorvelSpace::DispatchIpuIoType<KorvelResult>(
        mIoType,
        [&](auto types) {
            using In = typename decltype(types)::In;
            using Out = typename decltype(types)::Out;
            return CookNetResult<In, Out>(curves);
        },
        1U);
    // The pointer must not outlive this call: the next assign may move mOutput.
    outputData = nullptr;
    return result;
}

}  // namespace KorvelSim
