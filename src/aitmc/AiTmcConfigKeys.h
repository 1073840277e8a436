// The keys of the network configuration file, in the order the reader tries them, each with the
// conversion that stores its value into the parameter record.
#ifndef KORVEL_AITMC_AI_TMC_CONFIG_KEYS_H
#define KORVEL_AITMC_AI_TMC_CONFIG_KEYS_H

#include <cstddef>
#include <string>

#include "aitmc/AiTmcParam.h"

namespace KorvelSpace {

// How storing a value went. A rejected value leaves its field unchanged.
enum class ConfigStore {
    kStored,
    kNnInputNumOutOfRange,
    kNetInC2OutOfRange,
    kDivisorZero,  // a down-scale divisor that truncates to 0 would divide by zero later
};

struct ConfigKey {
    const char* key;  // the name followed by " = "
    ConfigStore (*store)(AiTmcParam& param, std::string& value);
};

extern const ConfigKey g_configKeys[];
extern const size_t g_configKeyCount;

}  // namespace KorvelSpace

#endif
