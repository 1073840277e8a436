// Result cooking: the 99 network outputs become csp (17), csn (17) and tms (65), each segment
// scaled and offset by its configured gain and bias and by the frame's darkening factors.
#include <cmath>
#include <type_traits>

#include "aitmc/AiTmc.h"
#include "aitmc/AiTmcVariant.h"
#include "aitmc/NetOutput.h"
#include "base/KorvelLog.h"

namespace KorvelSpace {

namespace {

constexpr int16_t kNetOutLen = 99;
constexpr float kDrClipMaxAeLv = 100.0F;

template <uint32_t N>
bool AllFinite(const float (&values)[N]) {
    for (float value : values) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

}  // namespace

template <typename In, typename Out>
KorvelResult AiTmc::CookNetResult(KorvelCalcCurves& curves) {
    const AiTmcParam& p = aiTmcParam;
    if (p.dumpEnable) {
        KorvelResult dumped = DumpDebugPatch<In, Out>();
        if (dumped != 0) {
            KORVEL_LOG(LOG_ERROR, "[%s.%-4d] [ltm+ ai] CookNetResult FAILED when DumpDebugPatch!\n");
            return dumped;
        }
    }
    if (p.netOutLen != kNetOutLen) {
        KORVEL_LOG(LOG_ERROR, "[%s.%-4d] [ltm+ ai] tmcOutLen unmeet expected netOutLen in size!\n");
        return 1;
    }
    const Out* output = static_cast<const Out*>(outputData);
    if constexpr (std::is_floating_point<Out>::value) {
        // One NaN blended into the filtered curves would stay there for the handle's life.
        for (int16_t i = 0; i < kNetOutLen; ++i) {
            if (!std::isfinite(output[i])) {
                KORVEL_LOG(LOG_ERROR, "[%s.%-4d] [ltm+ ai] CookNetResult FAILED: output %d is not finite!\n",
                           i);
                return 1;
            }
        }
    }

    // Whether this frame's curves are usable is known only once they are cooked with its
    // darkening; a frame that fails leaves the darkening, and the moon decision, as it found them.
    const DarkenState before = SaveDarkenState();
    CalDarkenParams();
    // Cooked aside: finite outputs may still overflow with the gains, and an infinite point in the
    // working curves would turn the filtered ones into NaN on the next blend.
    KorvelCalcCurves cooked = curves;
    const Out* read = output;
    for (uint32_t i = 0; i < kCsNum; ++i) {
        float v = NormalizeOutput<Out>(static_cast<float>(*read++), p.sigmoidOnC);
        cooked.csp[i] = v * p.gainLceCsp * oeGain + p.biasLceCsp;
        cooked.csp[i] = cooked.csp[i] * gain_csp;
    }
    for (uint32_t i = 0; i < kCsNum; ++i) {
        float v = NormalizeOutput<Out>(static_cast<float>(*read++), p.sigmoidOnC);
        cooked.csn[i] = v * p.gainLceCsn * oeGain + p.biasLceCsn;
        cooked.csn[i] = cooked.csn[i] * gain_csn;
    }
    constexpr float points = static_cast<float>(kTmsNum);
    for (uint32_t i = 0; i < kTmsNum; ++i) {
        float v = NormalizeOutput<Out>(static_cast<float>(*read++), p.sigmoidOnC);
        float position = static_cast<float>(i);
        // Divided by 65, not 64: even the brightest point keeps some of the darkening.
        float darken = (1.0F - gain_tms) * (position * position / points / points) + gain_tms;
        cooked.tms[i] = v * p.gainCurve + p.biasCurve;
        cooked.tms[i] = cooked.tms[i] * darken;
    }

    AiMoon(cooked);
    if (static_cast<float>(aiTmcInfo.aeLV) < kDrClipMaxAeLv) {
        SuppressTmsBaseOnDrLevel(cooked);
    }
    if (!AllFinite(cooked.tms) || !AllFinite(cooked.csp) || !AllFinite(cooked.csn)) {
        RestoreDarkenState(before);
        KORVEL_LOG(LOG_ERROR, "[%s.%-4d] [ltm+ ai] CookNetResult FAILED: cooked curves are not finite!\n");
        return 1;
    }
    curves = cooked;
    KORVEL_LOG(LOG_DEBUG, "[%s.%-4d] [ltm+ ai] ai TMC result trans finish !\n");
    return 0;
}

#define KORVEL_INSTANTIATE_COOK(value, In, Out) \
    template KorvelResult AiTmc::CookNetResult<In, Out>(KorvelCalcCurves&);
KORVEL_FOR_EACH_IPU_IO_TYPE(KORVEL_INSTANTIATE_COOK)
#undef KORVEL_INSTANTIATE_COOK

}  // namespace KorvelSpace
