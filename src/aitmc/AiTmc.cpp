// Construction, creation on the runtime and teardown of a network instance.
#include "aitmc/AiTmc.h"

#include <cstdint>

#include "aitmc/AiTmcVariant.h"
#include "base/KorvelLog.h"

namespace KorvelSpace {

AiTmc::AiTmc(const char* configTxt) : aiTmcParam(configTxt) {}

// Closes the runtime library through the call layer; runtime objects are AiTmcDestroy's business.
AiTmc::~AiTmc() = default;

KorvelResult AiTmc::AiTmcCreate(const KorvelInitInfo& initInfo) {
    aiTmcInfo.cameraType = initInfo.cameraType;
    aiTmcInfo.rawWidth = initInfo.rawWidth;
    aiTmcInfo.rawHeight = initInfo.rawHeight;

    KorvelResult result = GetNetConfig();
    if (result != 0) {
        return result;
    }
    KORVEL_LOG(LOG_INFO, ai, " Run Create Start aippEnable=%d, ipuIoType=%s\n", aiTmcParam.aippEnable,
               aiTmcParam.ipuIoType.c_str());

    // An unknown type creates nothing here; every frame then fails with the "wrong type" message.
    ioType = ParseIpuIoType(aiTmcParam.ipuIoType);
    result = DispatchIpuIoType(
        ioType,
        [this](auto types) {
            using Types = decltype(types);
            return AiTmcCreateWithType<typename Types::In, typename Types::Out>();
        },
        KorvelResult{0});
    if (result != 0) {
        return result;
    }

    if (aiTmcParam.aippEnable) {
        result = aiTmcParam.netInC == 2 ? AiTmcCreateAipp() : AiTmcCreateAippYUV400();
        if (result != 0) {
            KORVEL_LOG(LOG_ERROR, ai, "AiTmcCreateAipp wrong!\n");
            return result;
        }
    }
    aiTmcParam.dumpEnable = aiTmcParam.dumpEnable || initInfo.dumpEnable != 0;
    createState = 1;
    return 0;
}

KorvelResult AiTmc::AiTmcDestroy() {
    KORVEL_LOG(LOG_INFO, ai, "destroy START\n");
    teardownBegun = true;
    session.ReleaseTensorsAndParameters();
    if (session.modelManager.Get() != nullptr) {
        KORVEL_LOG(LOG_INFO, ai, "destroy NN MANAGER START!\n");
        NNErrorCode code = session.ReleaseManager();
        if (code != NN_ERROR_NONE) {
            KORVEL_LOG(LOG_ERROR, ai, "ai TMC destroy NN MANAGER FAILED! ret = %d\n", static_cast<int>(code));
            return 1;
        }
    }
    KORVEL_LOG(LOG_INFO, ai, " ai TMC destroy FINISH !\n");
    return 0;
}

}  // namespace KorvelSpace
