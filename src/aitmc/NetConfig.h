// Reading a network's configuration file into its parameter record.
#ifndef KORVEL_AITMC_NET_CONFIG_H
#define KORVEL_AITMC_NET_CONFIG_H

#include <string>

#include "Korvel.h"
#include "aitmc/AiTmcParam.h"

namespace KorvelSpace {

// Reads the file at param.configTxt (only that path itself, no link to it) line by line into
// param; 0 when every line held a key and the result is usable.
KorvelResult GetNetConfig(AiTmcParam& param);

// One line: a comment (holding "//") is skipped, a known key is stored; 1 for anything else.
KorvelResult ParseCfgStr(const std::string& line, AiTmcParam& param);

}  // namespace KorvelSpace

#endif
