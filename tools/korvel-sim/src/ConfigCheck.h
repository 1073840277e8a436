// Checks a network configuration file the way the library reads it, and says what its reader
// passes over in silence: values that are no numbers (read as 0), flags that read as false, lists
// with too many or too few values, a blank line or a final line feed (which make the read fail),
// keys given twice, out of order or missing. Lines are run through the library's own line parser,
// so a refused line is reported in the library's words; the whole file is also read by the
// library's own reader for its verdict.
#ifndef KORVEL_SIM_CONFIG_CHECK_H
#define KORVEL_SIM_CONFIG_CHECK_H

#include <string>
#include <vector>

namespace KorvelSim {

struct ConfigFinding {
    enum Severity { ERROR, WARNING, NOTE };
    Severity severity;
    size_t line;  // from 1; 0 for the whole file
    std::string text;
};

struct ConfigReport {
    bool readable = false;        // the file could be opened
    bool libraryAccepts = false;  // the library's reader returned 0
    std::string libraryError;     // its first error line otherwise
    std::vector<ConfigFinding> findings;
    bool proven = false;  // the network was created and ran frames
    std::string verdict;  // what was proven, or why not
    size_t Count(ConfigFinding::Severity severity) const;
};

ConfigReport CheckConfigFile(const std::string& path);
// "FILE:LINE: error: ..." lines and a closing verdict line; notes only with `notes`.
std::string FormatConfigReport(const std::string& path, const ConfigReport& report, bool notes);
// The same as one JSON object, for scripts.
std::string ConfigReportJson(const std::string& path, const ConfigReport& report);

}  // namespace KorvelSim

#endif
