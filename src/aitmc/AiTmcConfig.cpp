// Reading the network configuration file into the parameter record.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "aitmc/AiTmc.h"
#include "aitmc/AiTmcConfigKeys.h"
#include "aitmc/ConfigText.h"
#include "aitmc/NetConfig.h"
#include "base/KorvelLog.h"
#include "base/RealPath.h"
#include "base/RegularFile.h"

namespace KorvelSpace {

namespace {

// A file may hold at most this many lines; one more is still parsed before the read fails.
constexpr uint8_t kConfigLineLimit = 255;
// Bounds far above any real configuration (its longest line, a darkening list, is about a hundred
// bytes), so that a huge file cannot make creation read and hold it whole.
constexpr size_t kConfigFileBytesMax = size_t{1} << 20;
constexpr size_t kConfigLineBytesMax = 4096;
constexpr size_t kConfigReadChunk = 4096;

}  // namespace

KorvelResult GetNetConfig(AiTmcParam& param) {
    const char* configTxt = param.configTxt;
    RealPathText resolved;
    const RealPathCheck check = CheckOwnRealPath(configTxt, resolved);
    if (check == RealPathCheck::kUnresolved) {
        KORVEL_LOG(LOG_ERROR, ai, "invalid configTxt '%s' to gen realpath", configTxt);
        return 1;
    }
    if (check == RealPathCheck::kDiffers) {
        KORVEL_LOG(LOG_ERROR, ai, "Unexpected configTxt's realpath '%s' is not the same as configTxt '%s'",
                   resolved.get(), configTxt);
        return 1;
    }
    // Not through a link put in the file's place since the check above either.
    RegularFileReader file(resolved.get());
    resolved.reset();
    if (!file.IsOpen()) {
        KORVEL_LOG(LOG_ERROR, bare, "Failed to ifstream @ %s.\n", configTxt);
        return 1;
    }
    std::string text;
    char chunk[kConfigReadChunk];
    for (size_t got = kConfigReadChunk; got == kConfigReadChunk;) {
        got = file.Read(chunk, sizeof(chunk));
        if (file.Failed()) {
            KORVEL_LOG(LOG_ERROR, bare, "GetNetConfig failed to read @ %s.\n", configTxt);
            return 1;
        }
        if (text.size() + got > kConfigFileBytesMax) {
            KORVEL_LOG(LOG_ERROR, bare, "GetNetConfig file longer than %u bytes @ %s.\n",
                       static_cast<unsigned>(kConfigFileBytesMax), configTxt);
            return 1;
        }
        text.append(chunk, got);
    }
    uint8_t lineCount = 0;
    // Every line feed ends a line and starts another, so a final line feed yields one more, empty
    // line, and an empty file one empty line.
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        const size_t length = (end == std::string::npos ? text.size() : end) - start;
        if (length > kConfigLineBytesMax) {
            KORVEL_LOG(LOG_ERROR, bare, "GetNetConfig line longer than %u bytes @ %s.\n",
                       static_cast<unsigned>(kConfigLineBytesMax), configTxt);
            return 1;
        }
        KorvelResult result = ParseCfgStr(text.substr(start, length), param);
        if (result != 0) {
            return result;
        }
        if (lineCount == kConfigLineLimit) {
            KORVEL_LOG(LOG_ERROR, bare, "GetNetConfig reached line limit @ %s.\n", configTxt);
            return 1;
        }
        ++lineCount;
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    // The engine unpacks luma alone for one channel and luma with chroma for any other count,
    // while the pre-processing image holds two channels only for 2: any other count would make
    // the engine write past the runtime's image on every frame.
    const int16_t netInC = param.netInC;
    if (param.aippEnable && netInC != 1 && netInC != 2) {
        KORVEL_LOG(LOG_ERROR, bare, "netInC %d with aippEnable, not 1 / 2 @ %s.\n", netInC, configTxt);
        return 1;
    }
    KORVEL_LOG(LOG_DEBUG, bare, "SUCCESS GetNetConfig @ %s!\n", configTxt);
    return 0;
}

KorvelResult ParseCfgStr(const std::string& line, AiTmcParam& param) {
    if (line.find("//") != std::string::npos) {
        return 0;
    }
    std::string value;
    for (size_t i = 0; i < g_configKeyCount; ++i) {
        const ConfigKey& entry = g_configKeys[i];
        if (!FindElement(line, entry.key, value)) {
            continue;
        }
        switch (entry.store(param, value)) {
            case ConfigStore::kStored:
                return 0;
            case ConfigStore::kNnInputNumOutOfRange:
                // 1 to 3 inputs are accepted; the message keeps its older wording.
                KORVEL_LOG(LOG_ERROR, bare, "parse nnInputNum : <%s>\t, not 1 / 2 after atoi !",
                           value.c_str());
                return 1;
            case ConfigStore::kNetInC2OutOfRange:
                KORVEL_LOG(LOG_ERROR, bare, "parse netInC2 : <%s>\t, not 1 to 4 after atoi !", value.c_str());
                return 1;
            case ConfigStore::kDivisorZero:
                KORVEL_LOG(LOG_ERROR, bare, "parse %s<%s>\t, divisor is 0 after atoi !", entry.key,
                           value.c_str());
                return 1;
        }
        return 1;
    }
    KORVEL_LOG(LOG_ERROR, bare, "ParseCfgStr error: <%s>!", line.c_str());
    return 1;
}

KorvelResult AiTmc::GetNetConfig() { return KorvelSpace::GetNetConfig(aiTmcParam); }

KorvelResult AiTmc::ParseCfgStr(const std::string& line) {
    return KorvelSpace::ParseCfgStr(line, aiTmcParam);
}

}  // namespace KorvelSpace
