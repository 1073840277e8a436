/*
 * Maps each key of the network configuration file to a function that converts the value text and
 * stores it in one member of AiTmcParam. ParseCfgStr walks the table from the top, hands the text
 * to the store function of the first key found in the line, and turns any result other than
 * kStored into a log message and a failed read. The store functions are mostly templates over a
 * pointer to member, so a table row fixes both the conversion and the destination at compile time.
 * They keep no state of their own; everything goes into the record passed in.
 */
#include "aitmc/AiTmcConfigKeys.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "aitmc/ConfigText.h"

namespace KorvelSpace {

namespace {

// Declared but not defined, so naming a field that is not a member of AiTmcParam fails to compile.
template <typename Member>
struct MemberOf;
// Matches a pointer to member and takes the member's own type out of it.
template <typename T>
struct MemberOf<T AiTmcParam::*> {
    using type = T;
};

// Lets a store function cast to the exact width of its destination, so the table need not repeat
// the type and cannot disagree with the record.
template <auto Field>
using FieldType = typename MemberOf<decltype(Field)>::type;

// Takes the text as it is, without checking it against known words. An unsupported ipuIoType
// therefore passes here and shows up only when AiTmcCreate parses it.
template <auto Field>
ConfigStore StoreText(AiTmcParam& param, std::string& value) {
    param.*Field = value;
    return ConfigStore::kStored;
}

// atoi, then truncated to the field's width.
template <auto Field>
ConfigStore StoreInteger(AiTmcParam& param, std::string& value) {
    // NOLINTNEXTLINE(cert-err34-c): the format reads integers as atoi does (numeric prefix, else 0)
    param.*Field = static_cast<FieldType<Field>>(std::atoi(value.c_str()));
    // Reports success for any number. The rule that netInC must be 1 or 2 with pre-processing on
    // needs two keys, so GetNetConfig tests it after the last line.
    return ConfigStore::kStored;
}

// atof, truncated toward zero; values beyond 32 bits saturate instead of being undefined.
template <auto Field>
ConfigStore StoreRealAsInteger(AiTmcParam& param, std::string& value) {
    // NOLINTNEXTLINE(cert-err34-c): the format reads reals as atof does (numeric prefix, else 0)
    double real = std::atof(value.c_str());
    // Stays 0 when the value is not a number: NaN fails both comparisons below and is then kept
    // away from the cast, which would be undefined for it.
    int32_t whole = 0;
    // Both 32-bit limits are exact in a double, so whatever passes the two tests fits the cast.
    // For example, "1e10" stores 2147483647 and "-2.7" stores -2.
    if (real >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        whole = std::numeric_limits<int32_t>::max();
    } else if (real <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        whole = std::numeric_limits<int32_t>::min();
    } else if (!std::isnan(real)) {
        whole = static_cast<int32_t>(real);
    }
    param.*Field = whole;
    return ConfigStore::kStored;
}

template <auto Field>
ConfigStore StoreReal(AiTmcParam& param, std::string& value) {
    // NOLINTNEXTLINE(cert-err34-c): the format reads reals as atof does (numeric prefix, else 0)
    param.*Field = static_cast<float>(std::atof(value.c_str()));
    return ConfigStore::kStored;
}

// Only these three spellings switch a flag on; "1" does not.
template <auto Field>
ConfigStore StoreFlag(AiTmcParam& param, std::string& value) {
    // The whole value must match, and any other text stores false instead of leaving the earlier
    // setting.
    param.*Field = value == "True" || value == "true" || value == "TRUE";
    return ConfigStore::kStored;
}

// Fills a fixed-size array member from text whose elements are separated by a comma and a space.
template <auto Field>
ConfigStore StoreList(AiTmcParam& param, std::string& value) {
    // cppcheck-suppress constVariable ; StringSplit writes the elements
    auto& values = param.*Field;
    // The reference keeps the array type, so the division yields the element count: 40 / 4 = 10
    // for a ten-entry float table. A plain auto would decay to a pointer and give a wrong count.
    StringSplit(value, ", ", values, sizeof(values) / sizeof(values[0]));
    return ConfigStore::kStored;
}

// Compared unsigned, so negative counts fail.
ConfigStore StoreNnInputNum(AiTmcParam& param, std::string& value) {
    // NOLINTNEXTLINE(cert-err34-c): the format reads integers as atoi does (numeric prefix, else 0)
    uint32_t count = static_cast<uint32_t>(std::atoi(value.c_str()));
    // "-1" becomes 4294967295 and fails the upper test; text without a leading number becomes 0
    // and fails the lower one. The member keeps its earlier value in both cases.
    if (count < 1 || count > 3) {
        return ConfigStore::kNnInputNumOutOfRange;
    }
    param.nnInputNum = static_cast<uint16_t>(count);
    return ConfigStore::kStored;
}

// Tests the full 32-bit number before narrowing it. The other order would let 65537 through, since
// it becomes 1 in 16 bits.
ConfigStore StoreNetInC2(AiTmcParam& param, std::string& value) {
    // NOLINTNEXTLINE(cert-err34-c): the format reads integers as atoi does (numeric prefix, else 0)
    int32_t count = std::atoi(value.c_str());
    if (count < 1 || count > 4) {
        return ConfigStore::kNetInC2OutOfRange;
    }
    param.netInC2 = static_cast<int16_t>(count);
    return ConfigStore::kStored;
}

// Guards the members that the pre-processing set-up divides the image and network sizes by; a zero
// there would be an integer division by zero.
template <auto Field>
ConfigStore StoreDivisor(AiTmcParam& param, std::string& value) {
    // NOLINTNEXTLINE(cert-err34-c): the format reads integers as atoi does (numeric prefix, else 0)
    auto divisor = static_cast<FieldType<Field>>(std::atoi(value.c_str()));
    // Tested after the cast, because a non-zero number can turn into 0 when narrowed: 256 does so
    // in an eight-bit field.
    if (divisor == 0) {
        return ConfigStore::kDivisorZero;
    }
    param.*Field = divisor;
    return ConfigStore::kStored;
}

using P = AiTmcParam;

}  // namespace

// No key is a part of another, so the order decides only for lines that hold two keys.
const ConfigKey g_configKeys[] = {
    {"modelFolder = ", StoreText<&P::modelFolder>},
    {"modelName = ", StoreText<&P::modelName>},
    {"inputScale1 = ", StoreReal<&P::inputScale1>},
    {"inputOffset1 = ", StoreReal<&P::inputOffset1>},
    {"nnInputNum = ", StoreNnInputNum},
    {"netInW = ", StoreInteger<&P::netInW>},
    {"netInH = ", StoreInteger<&P::netInH>},
    {"faceMaskInW = ", StoreInteger<&P::faceMaskInW>},
    {"faceMaskInH = ", StoreInteger<&P::faceMaskInH>},
    {"netInC = ", StoreInteger<&P::netInC>},
    {"netInC2 = ", StoreNetInC2},
    {"ipuIoType = ", StoreText<&P::ipuIoType>},
    {"nnHardWare = ", StoreText<&P::nnHardWare>},
    {"nnAccuracy = ", StoreText<&P::nnAccuracy>},
    {"sigmoidOnC = ", StoreFlag<&P::sigmoidOnC>},
    {"useFaceRect = ", StoreFlag<&P::useFaceRect>},
    {"gainLceCsn = ", StoreReal<&P::gainLceCsn>},
    {"biasLceCsn = ", StoreReal<&P::biasLceCsn>},
    {"gainLceCsp = ", StoreReal<&P::gainLceCsp>},
    {"biasLceCsp = ", StoreReal<&P::biasLceCsp>},
    {"gainScale = ", StoreReal<&P::gainScale>},
    {"biasScale = ", StoreReal<&P::biasScale>},
    {"gainCurve = ", StoreReal<&P::gainCurve>},
    {"biasCurve = ", StoreReal<&P::biasCurve>},
    {"aippEnable = ", StoreFlag<&P::aippEnable>},
    {"dumpEnable = ", StoreFlag<&P::dumpEnable>},
    {"yuv10Bit28BitDivW = ", StoreDivisor<&P::yuv10Bit28BitDivW>},
    {"yuv10Bit28BitDivH = ", StoreDivisor<&P::yuv10Bit28BitDivH>},
    {"OeRatioThd = ", StoreReal<&P::OeRatioThd>},
    {"OeGainTarget = ", StoreReal<&P::OeGainTarget>},
    {"OeGainStep = ", StoreReal<&P::OeGainStep>},
    {"OeGainMin = ", StoreReal<&P::OeGainMin>},
    {"OeGainMid = ", StoreReal<&P::OeGainMid>},
    {"OeGainGear1 = ", StoreRealAsInteger<&P::OeGainGear1>},
    {"OeGainGear2 = ", StoreRealAsInteger<&P::OeGainGear2>},
    {"MainAELVThd = ", StoreList<&P::MainAELVThd>},
    {"MaindarkRatio = ", StoreList<&P::MaindarkRatio>},
    {"MaincspAmp = ", StoreList<&P::MaincspAmp>},
    {"MaincsnAmp = ", StoreList<&P::MaincsnAmp>},
    {"WideAELVThd = ", StoreList<&P::WideAELVThd>},
    {"WidedarkRatio = ", StoreList<&P::WidedarkRatio>},
    {"WidecspAmp = ", StoreList<&P::WidecspAmp>},
    {"WidecsnAmp = ", StoreList<&P::WidecsnAmp>},
    {"WideMacroAELVThd = ", StoreList<&P::WideMacroAELVThd>},
    {"WideMacrodarkRatio = ", StoreList<&P::WideMacrodarkRatio>},
    {"WideMacrocspAmp = ", StoreList<&P::WideMacrocspAmp>},
    {"WideMacrocsnAmp = ", StoreList<&P::WideMacrocsnAmp>},
    {"TeleAELVThd = ", StoreList<&P::TeleAELVThd>},
    {"TeledarkRatio = ", StoreList<&P::TeledarkRatio>},
    {"TelecspAmp = ", StoreList<&P::TelecspAmp>},
    {"TelecsnAmp = ", StoreList<&P::TelecsnAmp>},
    {"TeleMacroAELVThd = ", StoreList<&P::TeleMacroAELVThd>},
    {"TeleMacrodarkRatio = ", StoreList<&P::TeleMacrodarkRatio>},
    {"TeleMacrocspAmp = ", StoreList<&P::TeleMacrocspAmp>},
    {"TeleMacrocsnAmp = ", StoreList<&P::TeleMacrocsnAmp>},
    {"TeleMoonAELVThd0 = ", StoreList<&P::TeleMoonAELVThd0>},
    {"TeleMoondarkRatio0 = ", StoreList<&P::TeleMoondarkRatio0>},
    {"TeleMooncspAmp0 = ", StoreList<&P::TeleMooncspAmp0>},
    {"TeleMooncsnAmp0 = ", StoreList<&P::TeleMooncsnAmp0>},
    {"TeleMoonAELVThd1 = ", StoreList<&P::TeleMoonAELVThd1>},
    {"TeleMoondarkRatio1 = ", StoreList<&P::TeleMoondarkRatio1>},
    {"TeleMooncspAmp1 = ", StoreList<&P::TeleMooncspAmp1>},
    {"TeleMooncsnAmp1 = ", StoreList<&P::TeleMooncsnAmp1>},
    {"TeleMoontmsKnee = ", StoreList<&P::TeleMoontmsKnee>},
    {"TeleMoonSwitchThd = ", StoreReal<&P::TeleMoonSwitchThd>},
    {"FrontAELVThd = ", StoreList<&P::FrontAELVThd>},
    {"FrontdarkRatio = ", StoreList<&P::FrontdarkRatio>},
    {"FrontcspAmp = ", StoreList<&P::FrontcspAmp>},
    {"FrontcsnAmp = ", StoreList<&P::FrontcsnAmp>},
    {"MainPetAELVThd = ", StoreList<&P::MainPetAELVThd>},
    {"MainPetdarkRatio = ", StoreList<&P::MainPetdarkRatio>},
    {"MainPetcspAmp = ", StoreList<&P::MainPetcspAmp>},
    {"MainPetcsnAmp = ", StoreList<&P::MainPetcsnAmp>},
    {"DrLevel = ", StoreList<&P::DrLevel>},
    {"TmsClip1 = ", StoreList<&P::TmsClip1>},
    {"TmsClip2 = ", StoreList<&P::TmsClip2>},
    {"faceRoiRatioHigh = ", StoreReal<&P::faceRoiRatioHigh>},
};
// Bounds the search loop in ParseCfgStr. It is derived from the array, so it follows the table
// when rows are added or removed.
const size_t g_configKeyCount = sizeof(g_configKeys) / sizeof(g_configKeys[0]);
// Stops the build when a row is lost or added without changing this number. It does not notice a
// repeated key, of which only the first row would take effect.
static_assert(sizeof(g_configKeys) / sizeof(g_configKeys[0]) == 77, "the configuration file has 77 keys");

}  // namespace KorvelSpace
