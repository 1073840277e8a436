// Result cooking: the 99 network outputs become csp (17), csn (17) and tms (65), each segment
// scaled and offset by its configured gain and bias and by the frame's darkening factors.
#include "aitmc/CurveCook.h"

#include <cmath>
#include <type_traits>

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

template <typename Out>
KorvelResult CookNetResult(const Out* output, const AiTmcParam& p, const AiTmcInfo& info, float oeGain,
                           DarkenState& darken, KorvelCalcCurves& curves) {
    if (p.netOutLen != kNetOutLen) {
        KORVEL_LOG(LOG_ERROR, ai, "tmcOutLen unmeet expected netOutLen in size!\n");
        return 1;
    }
    if constexpr (std::is_floating_point<Out>::value) {
        // One NaN blended into the filtered curves would stay there for the handle's life.
        for (int16_t i = 0; i < kNetOutLen; ++i) {
            if (!std::isfinite(output[i])) {
                KORVEL_LOG(LOG_ERROR, ai, "CookNetResult FAILED: output %d is not finite!\n", i);
                return 1;
            }
        }
    }

    // Whether this frame's curves are usable is known only once they are cooked with its
    // darkening, so both are made aside and handed out together. Finite outputs may still overflow
    // with the gains, and an infinite point in the working curves would turn the filtered ones into
    // NaN on the next blend.
    DarkenState frameDarken = darken;
    CalDarkenParams(p, info, frameDarken);
    KorvelCalcCurves cooked = curves;
    const Out* read = output;
    for (uint32_t i = 0; i < kCsNum; ++i) {
        float v = NormalizeOutput<Out>(static_cast<float>(*read++), p.sigmoidOnC);
        cooked.csp[i] = v * p.gainLceCsp * oeGain + p.biasLceCsp;
        cooked.csp[i] = cooked.csp[i] * frameDarken.gain_csp;
    }
    for (uint32_t i = 0; i < kCsNum; ++i) {
        float v = NormalizeOutput<Out>(static_cast<float>(*read++), p.sigmoidOnC);
        cooked.csn[i] = v * p.gainLceCsn * oeGain + p.biasLceCsn;
        cooked.csn[i] = cooked.csn[i] * frameDarken.gain_csn;
    }
    constexpr float points = static_cast<float>(kTmsNum);
    const float gainTms = frameDarken.gain_tms;
    for (uint32_t i = 0; i < kTmsNum; ++i) {
        float v = NormalizeOutput<Out>(static_cast<float>(*read++), p.sigmoidOnC);
        float position = static_cast<float>(i);
        // Divided by 65, not 64: even the brightest point keeps some of the darkening.
        float darkening = (1.0F - gainTms) * (position * position / points / points) + gainTms;
        cooked.tms[i] = v * p.gainCurve + p.biasCurve;
        cooked.tms[i] = cooked.tms[i] * darkening;
    }

    AiMoon(info, frameDarken, cooked);
    if (static_cast<float>(info.aeLV) < kDrClipMaxAeLv) {
        SuppressTmsBaseOnDrLevel(p, info, cooked);
    }
    if (!AllFinite(cooked.tms) || !AllFinite(cooked.csp) || !AllFinite(cooked.csn)) {
        KORVEL_LOG(LOG_ERROR, ai, "CookNetResult FAILED: cooked curves are not finite!\n");
        return 1;
    }
    curves = cooked;
    darken = frameDarken;
    KORVEL_LOG(LOG_DEBUG, ai, "ai TMC result trans finish !\n");
    return 0;
}

template KorvelResult CookNetResult<uint8_t>(const uint8_t*, const AiTmcParam&, const AiTmcInfo&, float,
                                             DarkenState&, KorvelCalcCurves&);
template KorvelResult CookNetResult<float>(const float*, const AiTmcParam&, const AiTmcInfo&, float,
                                           DarkenState&, KorvelCalcCurves&);
template KorvelResult CookNetResult<uint16_t>(const uint16_t*, const AiTmcParam&, const AiTmcInfo&, float,
                                              DarkenState&, KorvelCalcCurves&);

}  // namespace KorvelSpace
