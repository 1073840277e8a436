// What a network instance knows about the frame it last ran on; the info dump and the darkening
// read it. Initial values mark fields that no frame has set yet.
#ifndef KORVEL_AITMC_AI_TMC_INFO_H
#define KORVEL_AITMC_AI_TMC_INFO_H

#include <cstdint>
#include <string>

#include "base/DomainCodes.h"

namespace KorvelSpace {

constexpr uint32_t kAiTmcFaceNumMax = 10;

struct AiTmcFaceRect {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct AiTmcInfo {
    uint32_t cameraType = kCameraTypeUnset;  // from creation, then from every frame
    uint32_t rawWidth = 999;                 // from creation only
    uint32_t rawHeight = 999;
    uint32_t netCallTimes = 0;         // the frame number
    std::string netTimeStamp = "???";  // set only while dumps are on
    float luxIndex = 9999.99F;
    bool haveFace = false;
    uint32_t masterAIEnable = 0;
    uint32_t aiType = 0;
    int32_t aeLV = 0;
    uint32_t dr = 0;
    uint32_t captureMode = 0;
    AiTmcFaceRect faceRect[kAiTmcFaceNumMax];
    uint32_t cropLeft = 0;
    uint32_t cropTop = 0;
    uint32_t cropWidth = 0;
    uint32_t cropHeight = 0;
};

}  // namespace KorvelSpace

#endif
