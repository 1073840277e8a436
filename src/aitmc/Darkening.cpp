// Scene darkening: per camera and scene a configured table is copied into the working table and
// interpolated at the frame's light level; the moon ramp and the dynamic-range clip reshape the
// tone curve afterwards.
#include "aitmc/Darkening.h"

#include <cstring>

#include "base/DomainCodes.h"
#include "base/KorvelLog.h"
#include "base/SafeMem.h"

namespace KorvelSpace {

namespace {

constexpr uint32_t kPetDrLimit = 500;
constexpr int8_t kMoonUndecided = -1;
constexpr int8_t kMoonMode0 = 0;
constexpr int8_t kMoonMode1 = 1;

using DarkenArray = float[kDarkenTableLen];

void CopyDarkenArray(DarkenArray& destination, const DarkenArray& source) {
    // Both sides are the same fixed size, so the bounded copy cannot refuse.
    (void)memcpy_s(destination, sizeof(destination), source, sizeof(source));
}

}  // namespace

// Fills four of the five working arrays. curTmsKnee is left alone and changes only when moon mode
// 1 is chosen.
void CopyDarkenTable(const float (&thd)[kDarkenTableLen], const float (&darkRatio)[kDarkenTableLen],
                     const float (&cspAmp)[kDarkenTableLen], const float (&csnAmp)[kDarkenTableLen],
                     DarkenState& state) {
    CopyDarkenArray(state.curAELVThd, thd);
    CopyDarkenArray(state.curDarkRatio, darkRatio);
    CopyDarkenArray(state.curCspAmp, cspAmp);
    CopyDarkenArray(state.curCsnAmp, csnAmp);
}

// The camera decides first and the pet scene last, so the pet table serves only cameras that are
// neither wide, tele nor front. Macro matters to the wide and tele cameras alone. The selectors
// only prepare the working table; the factors themselves change in InterpDarkenParams, which
// therefore has to come after them.
void CalDarkenParams(const AiTmcParam& p, const AiTmcInfo& info, DarkenState& state) {
    // Either sign is enough: the detected scene or the capture mode.
    bool macro = info.aiType == kAiTypeMacro || info.captureMode == kCaptureModeMacro;
    // The limit itself is excluded: a pet frame with dr 499 takes the pet table, one with 500 the
    // main table.
    bool pet = info.aiType == kAiTypePet && info.dr < kPetDrLimit;
    if (info.cameraType == kCameraWide) {
        GetWideDarkenParams(p, macro, state);
    } else if (info.cameraType == kCameraTele) {
        GetTeleDarkenParams(p, info.aiType, macro, info.aeLV, state);
    } else if (IsFrontCamera(info.cameraType)) {
        GetFrontDarkenParams(p, state);
    } else if (pet) {
        GetPetParams(p, state);
    } else {
        GetMainDarkenParams(p, state);
    }
    InterpDarkenParams(info.aeLV, state);
    KORVEL_LOG(LOG_DEBUG, dark,
               "aelv=%f, cam=%d, capmode=%d, gain_tms=%f, gain_csp=%f, gain_csn=%f, knee=%f, moonMode=%d\n",
               static_cast<double>(static_cast<float>(info.aeLV)), info.cameraType, info.captureMode,
               static_cast<double>(state.gain_tms), static_cast<double>(state.gain_csp),
               static_cast<double>(state.gain_csn), static_cast<double>(state.knee), state.moonMode);
}

void GetWideDarkenParams(const AiTmcParam& p, bool macro, DarkenState& state) {
    if (macro) {
        CopyDarkenTable(p.WideMacroAELVThd, p.WideMacrodarkRatio, p.WideMacrocspAmp, p.WideMacrocsnAmp,
                        state);
    } else {
        CopyDarkenTable(p.WideAELVThd, p.WidedarkRatio, p.WidecspAmp, p.WidecsnAmp, state);
    }
}

// Moon and macro are tested separately because both can hold, the first from the scene and the
// second from the capture mode. The macro table is then copied first and, on the frame that
// decides the moon mode, overwritten by the moon table. Once the mode is decided, a moon frame
// without macro copies nothing and works on the table as it stands.
void GetTeleDarkenParams(const AiTmcParam& p, uint32_t scene, bool macro, int32_t aeLV, DarkenState& state) {
    bool moon = scene == kAiTypeMoon;
    if (!moon && !macro) {
        CopyDarkenTable(p.TeleAELVThd, p.TeledarkRatio, p.TelecspAmp, p.TelecsnAmp, state);
    }
    if (macro) {
        CopyDarkenTable(p.TeleMacroAELVThd, p.TeleMacrodarkRatio, p.TeleMacrocspAmp, p.TeleMacrocsnAmp,
                        state);
    }
    // The moon mode is decided on the first moon frame and kept for the instance's life, so that
    // the curve does not jump when the light level crosses the switch threshold later.
    if (moon && state.moonMode == kMoonUndecided) {
        // A light level equal to the threshold gives mode 0, since only levels strictly below it
        // choose mode 1.
        state.moonMode = static_cast<float>(aeLV) < p.TeleMoonSwitchThd ? kMoonMode1 : kMoonMode0;
        if (state.moonMode == kMoonMode1) {
            CopyDarkenTable(p.TeleMoonAELVThd1, p.TeleMoondarkRatio1, p.TeleMooncspAmp1, p.TeleMooncsnAmp1,
                            state);
            // Mode 0 needs no knees: the interpolated knee shapes the curve only in AiMoon, which
            // acts in mode 1 alone.
            CopyDarkenArray(state.curTmsKnee, p.TeleMoontmsKnee);
        } else {
            CopyDarkenTable(p.TeleMoonAELVThd0, p.TeleMoondarkRatio0, p.TeleMooncspAmp0, p.TeleMooncsnAmp0,
                            state);
        }
    }
}

void GetFrontDarkenParams(const AiTmcParam& p, DarkenState& state) {
    CopyDarkenTable(p.FrontAELVThd, p.FrontdarkRatio, p.FrontcspAmp, p.FrontcsnAmp, state);
}

void GetMainDarkenParams(const AiTmcParam& p, DarkenState& state) {
    CopyDarkenTable(p.MainAELVThd, p.MaindarkRatio, p.MaincspAmp, p.MaincsnAmp, state);
}

void GetPetParams(const AiTmcParam& p, DarkenState& state) {
    CopyDarkenTable(p.MainPetAELVThd, p.MainPetdarkRatio, p.MainPetcspAmp, p.MainPetcsnAmp, state);
}

// Expects ascending thresholds. With thresholds 100 and 200 and ratios 1.0 and 0.6, level 150
// gives f = 0.5 and a gain_tms of 0.8. The knee is interpolated along with the factors, whichever
// table was selected. When neither an entry nor an interval fits, the state keeps its earlier
// factors.
void InterpDarkenParams(int32_t aeLV, DarkenState& state) {
    const float* t = state.curAELVThd;
    const float* ratio = state.curDarkRatio;
    const float* csp = state.curCspAmp;
    const float* csn = state.curCsnAmp;
    const float* kneeTable = state.curTmsKnee;
    constexpr uint32_t last = kDarkenTableLen - 1;
    float x = static_cast<float>(aeLV);
    // Levels beyond either end are moved onto the end threshold, so the equality test in the loop
    // finds them and nothing is extrapolated.
    if (x < t[0]) {
        x = t[0];
    }
    if (x > t[last]) {
        x = t[last];
    }
    // With thresholds 100, 200, 200, 300, level 150 is interpolated in the first interval, while
    // level 250 stops at the second entry and never reaches the interval from 200 to 300.
    for (uint32_t i = 0; i < kDarkenTableLen; ++i) {
        // A repeated threshold decides at its first entry for every light level above it.
        if (x == t[i] || (i < last && t[i + 1] == t[i])) {
            state.gain_tms = ratio[i];
            state.gain_csp = csp[i];
            state.gain_csn = csn[i];
            state.knee = kneeTable[i];
            return;
        }
        if (i < last && t[i] < x && x < t[i + 1]) {
            // The divisor cannot be zero here, because x lies strictly between the two thresholds.
            float f = (x - t[i]) / (t[i + 1] - t[i]);
            state.gain_tms = f * (ratio[i + 1] - ratio[i]) + ratio[i];
            state.gain_csp = f * (csp[i + 1] - csp[i]) + csp[i];
            state.gain_csn = f * (csn[i + 1] - csn[i]) + csn[i];
            state.knee = f * (kneeTable[i + 1] - kneeTable[i]) + kneeTable[i];
            return;
        }
    }
}

// Replaces the tone points cooked from the network by a straight rise from gain_tms at point 0 to
// 1 at the knee, flat from there on; csp and csn stay. With 65 points, a knee of 0.4 lies at point
// 26, so for a gain_tms of 0.5 point 13 becomes 0.75.
void AiMoon(const AiTmcInfo& info, const DarkenState& state, KorvelCalcCurves& curves) {
    if (info.cameraType != kCameraTele || info.aiType != kAiTypeMoon || state.moonMode != kMoonMode1) {
        return;
    }
    float kneePoint = state.knee * static_cast<float>(kTmsNum);
    for (uint32_t i = 0; i < kTmsNum; ++i) {
        float position = static_cast<float>(i);
        // With a knee of 0 no position lies below it, so the division is never reached and every
        // point becomes 1.
        float ramp = position < kneePoint ? position / kneePoint : 1.0F;
        curves.tms[i] = state.gain_tms + (1.0F - state.gain_tms) * ramp;
    }
}

// The higher the dynamic-range level, the further the first points are pulled down, through bands
// bounded by the three ascending entries of DrLevel. CookNetResult calls this after AiMoon, so a
// moon ramp is clipped as well, and only for light levels below 100.
void SuppressTmsBaseOnDrLevel(const AiTmcParam& p, const AiTmcInfo& info, KorvelCalcCurves& curves) {
    const float* d = p.DrLevel;
    const float* clip1 = p.TmsClip1;
    const float* clip2 = p.TmsClip2;
    float level = static_cast<float>(info.dr);
    if (level < d[0]) {
        return;
    }
    float clip[kTmsClipNum] = {};
    if (level >= d[2]) {
        // From the last level upwards the second clip applies unblended.
        for (uint32_t j = 0; j < kTmsClipNum; ++j) {
            clip[j] = clip2[j];
        }
    }
    // Not always true: a NaN first level from the file fails both tests, and then no band applies.
    // cppcheck-suppress knownConditionTrueFalse ; false for a NaN d[0]
    if (d[0] <= level && level < d[1]) {
        // The two weights add up to 1, so the clip starts at the curve's own value and reaches
        // clip1 at the next level, without a jump. For levels 100 and 200, a frame at 150 with
        // clip1 0.2 and a curve value of 0.4 gets 0.3.
        for (uint32_t j = 0; j < kTmsClipNum; ++j) {
            clip[j] =
                (level - d[0]) / (d[1] - d[0]) * clip1[j] + (d[1] - level) / (d[1] - d[0]) * curves.tms[j];
        }
    }
    if (d[1] <= level && level < d[2]) {
        // Continues from clip1, where the band below ended, to clip2, so the clip has no step at
        // d[1].
        for (uint32_t j = 0; j < kTmsClipNum; ++j) {
            clip[j] = (level - d[1]) / (d[2] - d[1]) * clip2[j] + (d[2] - level) / (d[2] - d[1]) * clip1[j];
        }
    }
    // Taking the smaller value means a clip above the curve changes nothing; points are never
    // raised.
    for (uint32_t j = 0; j < kTmsClipNum; ++j) {
        if (clip[j] < curves.tms[j]) {
            curves.tms[j] = clip[j];
        }
    }
    KORVEL_LOG(LOG_DEBUG, ai, " curDrLevel = %f, tmsNew = [%f %f %f %f] tmsClip = [%f %f %f %f]\n",
               static_cast<double>(level), static_cast<double>(curves.tms[0]),
               static_cast<double>(curves.tms[1]), static_cast<double>(curves.tms[2]),
               static_cast<double>(curves.tms[3]), static_cast<double>(clip[0]), static_cast<double>(clip[1]),
               static_cast<double>(clip[2]), static_cast<double>(clip[3]));
}

}  // namespace KorvelSpace
