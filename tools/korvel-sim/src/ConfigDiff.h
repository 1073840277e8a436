// The difference of two configuration sets key by key, for the top of A/B pages and summaries.
#ifndef KORVEL_SIM_CONFIG_DIFF_H
#define KORVEL_SIM_CONFIG_DIFF_H

#include <string>
#include <vector>

#include "Provenance.h"

namespace KorvelSim {

struct ConfigDiffRow {
    std::string file;  // the device's file name
    std::string key;
    size_t lineA = 0;  // 0: not in A
    size_t lineB = 0;
    std::string valueA;
    std::string valueB;
};

// Keys whose values differ (or are in one file only), per network, in A's line order.
std::vector<ConfigDiffRow> DiffConfigs(const std::vector<ConfigCopy>& a, const std::vector<ConfigCopy>& b);
// "configuration diff (file, key, line, A value, B value):" and one line per row.
std::string FormatConfigDiff(const std::vector<ConfigDiffRow>& rows);
// The same as an HTML table.
std::string ConfigDiffHtml(const std::vector<ConfigDiffRow>& rows);

}  // namespace KorvelSim

#endif
