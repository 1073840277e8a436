// Scene darkening: per camera and scene a configured table is copied into the working table and
// interpolated at the frame's light level; the moon ramp and the dynamic-range clip reshape the
// tone curve afterwards.
#include <cstring>

#include "aitmc/AiTmc.h"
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

void AiTmc::CopyDarkenTable(const float (&thd)[kDarkenTableLen], const float (&darkRatio)[kDarkenTableLen],
                            const float (&cspAmp)[kDarkenTableLen], const float (&csnAmp)[kDarkenTableLen]) {
    CopyDarkenArray(curAELVThd, thd);
    CopyDarkenArray(curDarkRatio, darkRatio);
    CopyDarkenArray(curCspAmp, cspAmp);
    CopyDarkenArray(curCsnAmp, csnAmp);
}

AiTmc::DarkenState AiTmc::SaveDarkenState() const {
    DarkenState state{gain_tms, gain_csp, gain_csn, knee, {}, {}, {}, {}, {}, moonMode};
    CopyDarkenArray(state.thd, curAELVThd);
    CopyDarkenArray(state.darkRatio, curDarkRatio);
    CopyDarkenArray(state.cspAmp, curCspAmp);
    CopyDarkenArray(state.csnAmp, curCsnAmp);
    CopyDarkenArray(state.tmsKnee, curTmsKnee);
    return state;
}

void AiTmc::RestoreDarkenState(const DarkenState& state) {
    gain_tms = state.gainTms;
    gain_csp = state.gainCsp;
    gain_csn = state.gainCsn;
    knee = state.knee;
    CopyDarkenTable(state.thd, state.darkRatio, state.cspAmp, state.csnAmp);
    CopyDarkenArray(curTmsKnee, state.tmsKnee);
    moonMode = state.moonMode;
}

void AiTmc::CalDarkenParams() {
    const AiTmcInfo& info = aiTmcInfo;
    bool macro = info.aiType == kAiTypeMacro || info.captureMode == kCaptureModeMacro;
    bool pet = info.aiType == kAiTypePet && info.dr < kPetDrLimit;
    if (info.cameraType == kCameraWide) {
        GetWideDarkenParams(info.aiType, macro);
    } else if (info.cameraType == kCameraTele) {
        GetTeleDarkenParams(info.aiType, macro);
    } else if (IsFrontCamera(info.cameraType)) {
        GetFrontDarkenParams(info.aiType, macro);
    } else if (pet) {
        GetPetParams(info.cameraType, macro);
    } else {
        GetMainDarkenParams(info.cameraType, macro);
    }
    InterpDarkenParams();
    KORVEL_LOG(
        LOG_DEBUG,
        "[%s.%-4d] [ltm+ dark] aelv=%f, cam=%d, capmode=%d, gain_tms=%f, gain_csp=%f, gain_csn=%f, knee=%f, "
        "moonMode=%d\n",
        static_cast<double>(static_cast<float>(info.aeLV)), info.cameraType, info.captureMode,
        static_cast<double>(gain_tms), static_cast<double>(gain_csp), static_cast<double>(gain_csn),
        static_cast<double>(knee), moonMode);
}

// The five selectors share one signature so that CalDarkenParams can hand each the scene and the
// macro flag alike; a selector whose table depends on neither leaves them unread.
void AiTmc::GetWideDarkenParams([[maybe_unused]] uint32_t scene, bool macro) {
    const AiTmcParam& p = aiTmcParam;
    if (macro) {
        CopyDarkenTable(p.WideMacroAELVThd, p.WideMacrodarkRatio, p.WideMacrocspAmp, p.WideMacrocsnAmp);
    } else {
        CopyDarkenTable(p.WideAELVThd, p.WidedarkRatio, p.WidecspAmp, p.WidecsnAmp);
    }
}

void AiTmc::GetTeleDarkenParams(uint32_t scene, bool macro) {
    const AiTmcParam& p = aiTmcParam;
    bool moon = scene == kAiTypeMoon;
    if (!moon && !macro) {
        CopyDarkenTable(p.TeleAELVThd, p.TeledarkRatio, p.TelecspAmp, p.TelecsnAmp);
    }
    if (macro) {
        CopyDarkenTable(p.TeleMacroAELVThd, p.TeleMacrodarkRatio, p.TeleMacrocspAmp, p.TeleMacrocsnAmp);
    }
    // The moon mode is decided on the first moon frame and kept for the instance's life, so that
    // the curve does not jump when the light level crosses the switch threshold later.
    if (moon && moonMode == kMoonUndecided) {
        moonMode = static_cast<float>(aiTmcInfo.aeLV) < p.TeleMoonSwitchThd ? kMoonMode1 : kMoonMode0;
        if (moonMode == kMoonMode1) {
            CopyDarkenTable(p.TeleMoonAELVThd1, p.TeleMoondarkRatio1, p.TeleMooncspAmp1, p.TeleMooncsnAmp1);
            CopyDarkenArray(curTmsKnee, p.TeleMoontmsKnee);
        } else {
            CopyDarkenTable(p.TeleMoonAELVThd0, p.TeleMoondarkRatio0, p.TeleMooncspAmp0, p.TeleMooncsnAmp0);
        }
    }
}

void AiTmc::GetFrontDarkenParams([[maybe_unused]] uint32_t scene, [[maybe_unused]] bool macro) {
    const AiTmcParam& p = aiTmcParam;
    CopyDarkenTable(p.FrontAELVThd, p.FrontdarkRatio, p.FrontcspAmp, p.FrontcsnAmp);
}

void AiTmc::GetMainDarkenParams([[maybe_unused]] uint32_t scene, [[maybe_unused]] bool macro) {
    const AiTmcParam& p = aiTmcParam;
    CopyDarkenTable(p.MainAELVThd, p.MaindarkRatio, p.MaincspAmp, p.MaincsnAmp);
}

void AiTmc::GetPetParams([[maybe_unused]] uint32_t scene, [[maybe_unused]] bool macro) {
    const AiTmcParam& p = aiTmcParam;
    CopyDarkenTable(p.MainPetAELVThd, p.MainPetdarkRatio, p.MainPetcspAmp, p.MainPetcsnAmp);
}

void AiTmc::InterpDarkenParams() {
    const float* t = curAELVThd;
    constexpr uint32_t last = kDarkenTableLen - 1;
    float x = static_cast<float>(aiTmcInfo.aeLV);
    if (x < t[0]) {
        x = t[0];
    }
    if (x > t[last]) {
        x = t[last];
    }
    for (uint32_t i = 0; i < kDarkenTableLen; ++i) {
        // A repeated threshold decides at its first entry for every light level above it.
        if (x == t[i] || (i < last && t[i + 1] == t[i])) {
            gain_tms = curDarkRatio[i];
            gain_csp = curCspAmp[i];
            gain_csn = curCsnAmp[i];
            knee = curTmsKnee[i];
            return;
        }
        if (i < last && t[i] < x && x < t[i + 1]) {
            float f = (x - t[i]) / (t[i + 1] - t[i]);
            gain_tms = f * (curDarkRatio[i + 1] - curDarkRatio[i]) + curDarkRatio[i];
            gain_csp = f * (curCspAmp[i + 1] - curCspAmp[i]) + curCspAmp[i];
            gain_csn = f * (curCsnAmp[i + 1] - curCsnAmp[i]) + curCsnAmp[i];
            knee = f * (curTmsKnee[i + 1] - curTmsKnee[i]) + curTmsKnee[i];
            return;
        }
    }
}

void AiTmc::AiMoon(KorvelCalcCurves& curves) {
    if (aiTmcInfo.cameraType != kCameraTele || aiTmcInfo.aiType != kAiTypeMoon || moonMode != kMoonMode1) {
        return;
    }
    float kneePoint = knee * static_cast<float>(kTmsNum);
    for (uint32_t i = 0; i < kTmsNum; ++i) {
        float position = static_cast<float>(i);
        float ramp = position < kneePoint ? position / kneePoint : 1.0F;
        curves.tms[i] = gain_tms + (1.0F - gain_tms) * ramp;
    }
}

void AiTmc::SuppressTmsBaseOnDrLevel(KorvelCalcCurves& curves) {
    const float* d = aiTmcParam.DrLevel;
    const float* clip1 = aiTmcParam.TmsClip1;
    const float* clip2 = aiTmcParam.TmsClip2;
    float level = static_cast<float>(aiTmcInfo.dr);
    if (level < d[0]) {
        return;
    }
    float clip[kTmsClipNum] = {};
    if (level >= d[2]) {
        for (uint32_t j = 0; j < kTmsClipNum; ++j) {
            clip[j] = clip2[j];
        }
    }
    if (d[0] <= level && level < d[1]) {
        for (uint32_t j = 0; j < kTmsClipNum; ++j) {
            clip[j] =
                (level - d[0]) / (d[1] - d[0]) * clip1[j] + (d[1] - level) / (d[1] - d[0]) * curves.tms[j];
        }
    }
    if (d[1] <= level && level < d[2]) {
        for (uint32_t j = 0; j < kTmsClipNum; ++j) {
            clip[j] = (level - d[1]) / (d[2] - d[1]) * clip2[j] + (d[2] - level) / (d[2] - d[1]) * clip1[j];
        }
    }
    for (uint32_t j = 0; j < kTmsClipNum; ++j) {
        if (clip[j] < curves.tms[j]) {
            curves.tms[j] = clip[j];
        }
    }
    KORVEL_LOG(
        LOG_DEBUG, "[%s.%-4d] [ltm+ ai]  curDrLevel = %f, tmsNew = [%f %f %f %f] tmsClip = [%f %f %f %f]\n",
        static_cast<double>(level), static_cast<double>(curves.tms[0]), static_cast<double>(curves.tms[1]),
        static_cast<double>(curves.tms[2]), static_cast<double>(curves.tms[3]), static_cast<double>(clip[0]),
        static_cast<double>(clip[1]), static_cast<double>(clip[2]), static_cast<double>(clip[3]));
}

}  // namespace KorvelSpace
