// Result cooking of the instance: the tensor dump first when dumps are on, then the cooking of
// CurveCook.h over the instance's output, configuration, run information and state.
#include "aitmc/AiTmc.h"
#include "aitmc/AiTmcVariant.h"
#include "aitmc/CurveCook.h"
#include "base/KorvelLog.h"

namespace KorvelSpace {

template <typename In, typename Out>
KorvelResult AiTmc::CookNetResult(KorvelCalcCurves& curves) {
    if (aiTmcParam.dumpEnable) {
        KorvelResult dumped = DumpDebugPatch<In, Out>();
        if (dumped != 0) {
            KORVEL_LOG(LOG_ERROR, ai, "CookNetResult FAILED when DumpDebugPatch!\n");
            return dumped;
        }
    }
    return KorvelSpace::CookNetResult<Out>(static_cast<const Out*>(session.outputTensor.Data()), aiTmcParam,
                                           aiTmcInfo, oe.oeGain, darken, curves);
}

#define KORVEL_INSTANTIATE_COOK(value, In, Out) \
    template KorvelResult AiTmc::CookNetResult<In, Out>(KorvelCalcCurves&);
KORVEL_FOR_EACH_IPU_IO_TYPE(KORVEL_INSTANTIATE_COOK)
#undef KORVEL_INSTANTIATE_COOK

}  // namespace KorvelSpace
