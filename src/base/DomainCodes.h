// The codes of the caller's records that change what the library does, each named here once:
// camera types, capture modes and scene classes, and the typed variants of a network.
#ifndef KORVEL_BASE_DOMAIN_CODES_H
#define KORVEL_BASE_DOMAIN_CODES_H

#include <cstdint>
#include <string_view>

namespace KorvelSpace {

// cameraType of the init and input records. A type not named here is a main camera.
constexpr uint32_t kCameraWide = 1;
constexpr uint32_t kCameraTele = 2;  // the one camera with moon mode
// What the engine and a network hold until creation sets the type.
constexpr uint32_t kCameraTypeUnset = 999;
// Types 3 and 6 are refused frame by frame.
constexpr bool IsRefusedCamera(uint32_t cameraType) { return cameraType == 3 || cameraType == 6; }
// Types 4 and 5: their own enable table and network, the over-exposure gain, their own darkening.
constexpr bool IsFrontCamera(uint32_t cameraType) { return cameraType == 4 || cameraType == 5; }

// captureMode of the init and exposure records.
// Professional: its own enable table and network, and under manual exposure the curve file.
constexpr uint32_t kCaptureModeProfessional = 2;
constexpr uint32_t kCaptureModeAiOff = 8;  // always network 0
// Faces are not counted, and the darkening takes its macro table.
constexpr uint32_t kCaptureModeMacro = 47;
constexpr uint32_t kCaptureModeUnset = 999;
// The exposure record carries the mode as a signed word.
constexpr bool IsCaptureMode(int32_t captureMode, uint32_t mode) {
    return static_cast<uint32_t>(captureMode) == mode;
}

// aiType, the caller's scene class (its low 8 bits from the strategy on).
// Scenes of the darkening.
constexpr uint32_t kAiTypeMacro = 3;
constexpr uint32_t kAiTypeMoon = 115;
constexpr uint32_t kAiTypePet = 120;
// Scenes that choose network 1, as a usable face does.
constexpr bool IsFaceNetScene(uint32_t aiType) { return aiType == 117 || aiType == 1 || aiType == 10; }
// Scenes whose scene index in the statistics input is 1, as with a face, and the one whose index is 3.
constexpr bool IsSceneIndex1Scene(uint32_t aiType) { return aiType == 2 || aiType == 8 || aiType == 118; }
constexpr uint32_t kAiTypeSceneIndex3 = 7;

// ipuIoType, the element types of a network's inputs and output: "u8u8" uint8/uint8, "f16f16"
// float/float, "u8f16" uint8/float, "u8u16" uint8/uint16. The types of each variant and the one
// dispatch over them are in aitmc/AiTmcVariant.h.
enum class IpuIoType : uint8_t { kU8U8, kF16F16, kU8F16, kU8U16, kUnknown };

// The variant a configured text names, compared exactly; kUnknown for any other text.
constexpr IpuIoType ParseIpuIoType(std::string_view text) {
    if (text == "u8u8") {
        return IpuIoType::kU8U8;
    }
    if (text == "f16f16") {
        return IpuIoType::kF16F16;
    }
    if (text == "u8f16") {
        return IpuIoType::kU8F16;
    }
    if (text == "u8u16") {
        return IpuIoType::kU8U16;
    }
    return IpuIoType::kUnknown;
}

}  // namespace KorvelSpace

#endif
