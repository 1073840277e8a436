/*
 * Copies an instance's configured settings into the caller's references; all come straight from
 * aiTmcParam except the input element type, which is worked out from ioType.
 */
#include <type_traits>

#include "aitmc/AiTmc.h"
#include "aitmc/AiTmcVariant.h"

namespace KorvelSpace {

void AiTmc::GetAippEnable(bool& aippEnable) { aippEnable = aiTmcParam.aippEnable; }

void AiTmc::GetDumpEnable(bool& dumpEnable) { dumpEnable = aiTmcParam.dumpEnable; }

void AiTmc::GetYuv10Bit28BitDiv(uint8_t& divW, uint8_t& divH) {
    divW = aiTmcParam.yuv10Bit28BitDivW;
    divH = aiTmcParam.yuv10Bit28BitDivH;
}

void AiTmc::GetInputWH(uint16_t& width, uint16_t& height, uint16_t& channels) {
    width = static_cast<uint16_t>(aiTmcParam.netInW);
    height = static_cast<uint16_t>(aiTmcParam.netInH);
    channels = static_cast<uint16_t>(aiTmcParam.netInC);
}

void AiTmc::GetInputIsFloat(bool& isFloat) {
    // Only the input half of the type pair counts, so uint8 input with float output reports false.
    isFloat = DispatchIpuIoType(
        ioType, [](auto types) { return std::is_floating_point<typename decltype(types)::In>::value; },
        false);
}

}  // namespace KorvelSpace
