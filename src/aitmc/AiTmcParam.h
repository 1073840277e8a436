// The parsed form of one network's configuration file. Field names equal the configuration keys;
// every field starts at its built-in default, so a file only needs the lines it changes.
#ifndef KORVEL_AITMC_AI_TMC_PARAM_H
#define KORVEL_AITMC_AI_TMC_PARAM_H

#include <cstdint>
#include <string>

namespace KorvelSpace {

// Length of every darkening array and of the moon knee table.
constexpr uint32_t kDarkenTableLen = 10;
constexpr uint32_t kDrLevelNum = 3;
constexpr uint32_t kTmsClipNum = 4;

struct AiTmcParam {
    explicit AiTmcParam(const char* configPath) : configTxt(configPath) {}

    int16_t netInW = 448;  // per frame the pre-processing source width when aippEnable is set
    int16_t netInH = 340;
    int16_t netInC = 2;   // with aippEnable: 2 two-channel set-up, anything else luma only
    int16_t netInC2 = 1;  // elements of the statistics input, 1 to 4
    int16_t netOutLen = 99;
    int16_t faceMaskInW = 56;
    int16_t faceMaskInH = 43;
    // Kept by pointer: the text is one of the library's fixed paths and outlives every instance.
    const char* configTxt;
    std::string modelFolder;
    std::string modelName;
    float inputScale1 = 1.0F;
    float inputOffset1 = 0.0F;
    uint16_t nnInputNum = 1;  // 1 to 3 input tensors handed to the run
    std::string ipuIoType;    // "u8u8", "f16f16", "u8f16" or "u8u16"
    std::string nnHardWare;   // "GPU", "HTP" or "VEXA"
    std::string nnAccuracy = "8a8w";
    bool sigmoidOnC = false;
    bool useFaceRect = false;
    float gainLceCsn = 4.0F;
    float biasLceCsn = 0.0F;
    float gainLceCsp = 4.0F;
    float biasLceCsp = 0.0F;
    float gainScale = 8.0F;   // read from the file, used by nothing
    float biasScale = -0.0F;  // read from the file, used by nothing
    float gainCurve = 1.0F;
    float biasCurve = 0.0F;
    float OeRatioThd = 1.0F;
    float OeGainTarget = 1.0F;
    float OeGainStep = 0.0F;
    float OeGainMin = 1.0F;
    float OeGainMid = 1.0F;
    int32_t OeGainGear1 = 200;
    int32_t OeGainGear2 = 200;

    // Darkening tables: thresholds, dark ratios, Csp and Csn amplitudes, ten entries each.
    float MainAELVThd[kDarkenTableLen] = {200.0F};
    float MaindarkRatio[kDarkenTableLen] = {1.0F};
    float MaincspAmp[kDarkenTableLen] = {1.0F};
    float MaincsnAmp[kDarkenTableLen] = {1.0F};
    float WideAELVThd[kDarkenTableLen] = {200.0F};
    float WidedarkRatio[kDarkenTableLen] = {1.0F};
    float WidecspAmp[kDarkenTableLen] = {1.0F};
    float WidecsnAmp[kDarkenTableLen] = {1.0F};
    float WideMacroAELVThd[kDarkenTableLen] = {200.0F};
    float WideMacrodarkRatio[kDarkenTableLen] = {1.0F};
    float WideMacrocspAmp[kDarkenTableLen] = {1.0F};
    float WideMacrocsnAmp[kDarkenTableLen] = {1.0F};
    float TeleAELVThd[kDarkenTableLen] = {200.0F};
    float TeledarkRatio[kDarkenTableLen] = {1.0F};
    float TelecspAmp[kDarkenTableLen] = {1.0F};
    float TelecsnAmp[kDarkenTableLen] = {1.0F};
    float TeleMacroAELVThd[kDarkenTableLen] = {200.0F};
    float TeleMacrodarkRatio[kDarkenTableLen] = {1.0F};
    float TeleMacrocspAmp[kDarkenTableLen] = {1.0F};
    float TeleMacrocsnAmp[kDarkenTableLen] = {1.0F};
    float TeleMoonAELVThd0[kDarkenTableLen] = {200.0F};
    float TeleMoondarkRatio0[kDarkenTableLen] = {1.0F};
    float TeleMooncspAmp0[kDarkenTableLen] = {1.0F};
    float TeleMooncsnAmp0[kDarkenTableLen] = {1.0F};
    float TeleMoonAELVThd1[kDarkenTableLen] = {200.0F};
    float TeleMoondarkRatio1[kDarkenTableLen] = {1.0F};
    float TeleMooncspAmp1[kDarkenTableLen] = {1.0F};
    float TeleMooncsnAmp1[kDarkenTableLen] = {1.0F};
    // Follows the moon mode 1 table directly: moon mode 1 takes all five arrays together.
    float TeleMoontmsKnee[kDarkenTableLen] = {};
    float TeleMoonSwitchThd = 20.0F;
    float FrontAELVThd[kDarkenTableLen] = {200.0F};
    float FrontdarkRatio[kDarkenTableLen] = {1.0F};
    float FrontcspAmp[kDarkenTableLen] = {1.0F};
    float FrontcsnAmp[kDarkenTableLen] = {1.0F};
    float MainPetAELVThd[kDarkenTableLen] = {200.0F};
    float MainPetdarkRatio[kDarkenTableLen] = {1.0F};
    float MainPetcspAmp[kDarkenTableLen] = {1.0F};
    float MainPetcsnAmp[kDarkenTableLen] = {1.0F};

    float DrLevel[kDrLevelNum] = {300.0F, 500.0F, 1000.0F};
    float TmsClip1[kTmsClipNum] = {1.0F, 3.0F, 5.0F, 7.0F};
    float TmsClip2[kTmsClipNum] = {1.0F, 2.0F, 3.0F, 4.5F};
    bool aippEnable = false;
    uint8_t yuv10Bit28BitDivW = 1;  // never 0 after a successful read
    uint8_t yuv10Bit28BitDivH = 1;
    bool dumpEnable = false;
    float faceRoiRatioHigh = 1.0F;
};

}  // namespace KorvelSpace

#endif
