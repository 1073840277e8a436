/*
 * Checks a configuration file in two passes. The library's own reader first judges the whole file;
 * then a second library object parses it line by line, so that each refusal can be tied to a line
 * number and to the library's own message. For accepted lines the key is looked up again in the
 * library's key table and its value checked by kind, because the library turns malformed values
 * into numbers or false without complaint. Findings gather in a ConfigReport, which
 * FormatConfigReport turns into text.
 */
#include "ConfigCheck.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "LibraryLog.h"
#include "aitmc/AiTmc.h"
#include "aitmc/AiTmcConfigKeys.h"
#include "aitmc/AiTmcParam.h"
#include "aitmc/ConfigText.h"

namespace KorvelSim {
namespace {

using KorvelSpace::g_configKeyCount;
using KorvelSpace::g_configKeys;

// How a value is checked. KindOf picks the kind from the key's name, and CheckValue has one branch
// for each.
enum class ValueKind { TEXT, FLAG, INTEGER, REAL, LIST };

// Table entries can carry a blank and more text after the name, so the key is cut at the first
// blank; an entry without one is kept whole. The full entry is still what gets searched for in a
// line.
std::string KeyName(size_t index) {
    std::string key = g_configKeys[index].key;
    return key.substr(0, key.find(' '));
}

// Gives g_configKeyCount, one past the last entry, for a name that is not in the table.
size_t IndexOfKey(const std::string& name) {
    for (size_t i = 0; i < g_configKeyCount; ++i) {
        if (KeyName(i) == name) {
            return i;
        }
    }
    return g_configKeyCount;
}

// Text, flag and integer keys are named here; lists are recognised by their place in the library's
// table, and what is left counts as a real number. A key added to the library needs a look here,
// or it is checked as a number.
ValueKind KindOf(const std::string& name) {
    for (const char* text : {"modelFolder", "modelName", "ipuIoType", "nnHardWare", "nnAccuracy"}) {
        if (name == text) return ValueKind::TEXT;
    }
    for (const char* flag : {"sigmoidOnC", "useFaceRect", "aippEnable", "dumpEnable"}) {
        if (name == flag) return ValueKind::FLAG;
    }
    for (const char* integer : {"nnInputNum", "netInW", "netInH", "faceMaskInW", "faceMaskInH", "netInC",
                                "netInC2", "yuv10Bit28BitDivW", "yuv10Bit28BitDivH"}) {
        if (name == integer) return ValueKind::INTEGER;
    }
    // The darkening tables, the dynamic-range levels and the clip tables are lists.
    const size_t index = IndexOfKey(name);
    // Relies on the table's order: a new key placed between these two is taken for a list unless
    // it is excluded by name, as TeleMoonSwitchThd is.
    if (index >= IndexOfKey("MainAELVThd") && index <= IndexOfKey("TmsClip2") &&
        name != "TeleMoonSwitchThd") {
        return ValueKind::LIST;
    }
    return ValueKind::REAL;
}

// Call it for list keys only: any name not handled here gets the darkening table's length.
size_t ListLength(const std::string& name) {
    if (name == "DrLevel") return KorvelSpace::DR_LEVEL_NUM;
    if (name == "TmsClip1" || name == "TmsClip2") return KorvelSpace::TMS_CLIP_NUM;
    return KorvelSpace::DARKEN_TABLE_LEN;
}

// The whole text has to be consumed, so '1.5x' fails although atof would read 1.5. A value out of
// double's range, such as 1e999, fails through errno.
bool IsReal(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size();
}

// A long can be wider than an int, so the range is tested separately. '3.5' fails because strtol
// stops at the point.
bool IsInteger(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end == text.c_str() + text.size() && value >= INT_MIN && value <= INT_MAX;
}

// What atof makes of the text, as short as it prints.
std::string AtofText(const std::string& text) {
    char number[48];
    std::snprintf(number, sizeof(number), "%g", std::atof(text.c_str()));
    return number;
}

// Takes off blanks and tabs only. A carriage return stays, so a number that still ends in one is
// reported as not a number.
std::string Strip(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The lines as the library's reader sees them: a final line feed gives one more, empty line.
std::vector<std::string> LibraryLines(const std::string& content) {
    std::vector<std::string> lines;
    std::istringstream stream(content);
    std::string line;
    // Testing for the end before reading is what yields the extra line: 'a' plus a line feed gives
    // 'a' and an empty line. Empty content gives one empty line.
    while (!stream.eof()) {
        std::getline(stream, line);
        lines.push_back(line);
    }
    return lines;
}

// Expects a value already stripped at both ends and appends its findings under the given line
// number. It judges the text alone; whether the library accepted the line was settled before.
void CheckValue(const std::string& name, const std::string& value, size_t lineNumber,
                std::vector<ConfigFinding>& findings) {
    auto warn = [&](const std::string& text) {
        findings.push_back({ConfigFinding::WARNING, lineNumber, name + ": " + text});
    };
    switch (KindOf(name)) {
        case ValueKind::TEXT:
            // Of the text keys this is the one with a fixed set of values, compared exactly, case
            // included. The others pass unchecked.
            if (name == "ipuIoType" && value != "u8u8" && value != "f16f16" && value != "u8f16" &&
                value != "u8u16") {
                findings.push_back(
                    {ConfigFinding::ERROR, lineNumber,
                     "ipuIoType '" + value + "': not u8u8, f16f16, u8f16 or u8u16; every frame fails"});
            }
            break;
        case ValueKind::FLAG:
            if (value != "True" && value != "true" && value != "TRUE" && value != "False" &&
                value != "false" && value != "FALSE") {
                warn("'" + value + "' reads as false (only True, true or TRUE switch a flag on)");
            }
            break;
        case ValueKind::INTEGER:
            if (!IsInteger(value)) {
                warn("'" + value + "' is not a whole number; the library reads " +
                     std::to_string(std::atoi(value.c_str())));
            }
            break;
        case ValueKind::REAL:
            if (!IsReal(value)) {
                warn("'" + value + "' is not a number; the library reads " + AtofText(value));
            }
            break;
        case ValueKind::LIST: {
            // The library splits at ", " (comma and blank).
            std::vector<std::string> elements;
            // The added separator lets the loop treat the last element like the others. '1, 2,3'
            // splits into '1' and '2,3'; the second is not a number and is reported as read as 2.
            // An empty value gives one empty element, which is reported too.
            std::string rest = value + ", ";
            for (size_t end = rest.find(", "); end != std::string::npos; end = rest.find(", ")) {
                elements.push_back(Strip(rest.substr(0, end)));
                rest.erase(0, end + 2);
            }
            for (size_t i = 0; i < elements.size(); ++i) {
                if (!IsReal(elements[i])) {
                    warn("value " + std::to_string(i + 1) + " '" + elements[i] +
                         "' is not a number (values are separated by a comma and a blank); the library "
                         "reads " +
                         AtofText(elements[i]));
                }
            }
            const size_t length = ListLength(name);
            if (elements.size() > length) {
                warn(std::to_string(elements.size()) + " values, the list holds " + std::to_string(length) +
                     "; the library ignores the rest");
            } else if (elements.size() < length) {
                warn(std::to_string(elements.size()) + " values, the list holds " + std::to_string(length) +
                     "; the others keep their defaults");
            }
            break;
        }
    }
}

}  // namespace

size_t ConfigReport::Count(ConfigFinding::Severity severity) const {
    size_t count = 0;
    for (const ConfigFinding& finding : findings) {
        count += finding.severity == severity ? 1 : 0;
    }
    return count;
}

// A file that cannot be opened returns at once with readable false and no findings. Otherwise the
// library's verdict and the findings are gathered separately, so a file the library accepts can
// still carry warnings.
ConfigReport CheckConfigFile(const std::string& path) {
    ConfigReport report;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        return report;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    report.readable = true;
    const std::vector<std::string> lines = LibraryLines(buffer.str());

    LibraryLog log(false);
    // The library's reader on the file itself (it insists on a canonical path).
    std::unique_ptr<char, decltype(&std::free)> canonical(realpath(path.c_str(), nullptr), &std::free);
    // realpath allocates the result, so free releases it. If it fails, libraryAccepts stays false
    // and libraryError empty.
    if (canonical != nullptr) {
        KorvelSpace::AiTmc whole(canonical.get());
        // Reset after construction, so that firstError comes from the read and not from setting up
        // the object.
        log.Reset();
        report.libraryAccepts = whole.GetNetConfig() == 0;
        report.libraryError = log.Facts().firstError;
    }

    // A separate object, so that feeding it single lines cannot affect the verdict on the whole
    // file.
    KorvelSpace::AiTmc parser("");
    std::map<std::string, size_t> seen;  // key -> line
    // The furthest table position reached so far, and its key. It does not move back: keys at
    // positions 0, 5, 2, 3 give a note for both 2 and 3, each naming the key at 5.
    size_t lastIndex = 0;
    std::string lastName;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const size_t number = i + 1;
        // The empty line that exists only because the file ends with a line feed. The test on i
        // leaves out an empty file, whose single line is reported as blank instead.
        const bool phantom = i + 1 == lines.size() && line.empty() && i > 0;
        log.Reset();
        const bool refused = parser.ParseCfgStr(line) != 0;
        // Decided before the refusal is looked at, so a comment line does not count as an error
        // whatever the parser returned. A warning is given only if a key stands ahead of the
        // slashes, since a setting is then lost. The key is not entered in seen, so unless another
        // line gives it, it is also listed as not given.
        if (line.find("//") != std::string::npos) {
            for (size_t k = 0; k < g_configKeyCount; ++k) {
                if (line.find(g_configKeys[k].key) != std::string::npos &&
                    line.find("//") > line.find(g_configKeys[k].key)) {
                    report.findings.push_back(
                        {ConfigFinding::WARNING, number,
                         KeyName(k) + ": the line holds '//', so the library skips all of it"});
                    break;
                }
            }
            continue;
        }
        // A refused line ends here as well: its value is not checked and its key does not count as
        // given.
        if (refused) {
            std::string text = "the library refuses this line: " + log.Facts().firstError;
            if (phantom) {
                text = "the file ends with a line feed: the library reads one more, empty line and fails (" +
                       log.Facts().firstError + "); remove the final line feed";
            } else if (Strip(line).empty()) {
                text = "blank line: the library fails on it (" + log.Facts().firstError + ")";
            }
            report.findings.push_back({ConfigFinding::ERROR, number, text});
            continue;
        }
        // The key the library took: the first of its list found in the line.
        size_t index = 0;
        std::string value;
        // Walks the table in order and stops at the first entry found, so the table's order
        // decides if a line holds more than one key.
        while (index < g_configKeyCount && !KorvelSpace::FindElement(line, g_configKeys[index].key, value)) {
            ++index;
        }
        // An accepted line without a known key passes without a finding.
        if (index == g_configKeyCount) {
            continue;
        }
        const std::string name = KeyName(index);
        const size_t at = line.find(g_configKeys[index].key);
        if (!Strip(line.substr(0, at)).empty()) {
            report.findings.push_back({ConfigFinding::WARNING, number,
                                       name + ": text before the key ('" + line.substr(0, at) +
                                           "'); the library still reads the key"});
        }
        CheckValue(name, Strip(value), number, report.findings);
        const auto earlier = seen.find(name);
        if (earlier != seen.end()) {
            report.findings.push_back({ConfigFinding::WARNING, number,
                                       name + " is given twice (also line " +
                                           std::to_string(earlier->second) + "); the later value wins"});
        } else if (!lastName.empty() && index < lastIndex) {
            report.findings.push_back(
                {ConfigFinding::NOTE, number,
                 name + " comes after " + lastName + " (the library's order of keys has it before)"});
        }
        seen[name] = number;
        if (index >= lastIndex) {
            lastIndex = index;
            lastName = name;
        }
    }
    std::string missing;
    for (size_t k = 0; k < g_configKeyCount; ++k) {
        if (seen.count(KeyName(k)) == 0) {
            missing += (missing.empty() ? "" : ", ") + KeyName(k);
        }
    }
    if (!missing.empty()) {
        report.findings.push_back(
            {ConfigFinding::NOTE, 0, "keys not given (built-in defaults apply): " + missing});
    }
    return report;
}

std::string FormatConfigReport(const std::string& path, const ConfigReport& report) {
    if (!report.readable) {
        return path + ": error: cannot read the file\n";
    }
    std::string text;
    for (const ConfigFinding& finding : report.findings) {
        const char* severity = finding.severity == ConfigFinding::ERROR     ? "error"
                               : finding.severity == ConfigFinding::WARNING ? "warning"
                                                                            : "note";
        text += path + (finding.line > 0 ? ":" + std::to_string(finding.line) : std::string()) + ": " +
                severity + ": " + finding.text + "\n";
    }
    text += path + ": " + std::to_string(report.Count(ConfigFinding::ERROR)) + " errors, " +
            std::to_string(report.Count(ConfigFinding::WARNING)) + " warnings; " +
            (report.libraryAccepts
                 ? std::string("the library reads it")
                 : "the library refuses it: " +
                       (report.libraryError.empty() ? std::string("no error line") : report.libraryError)) +
            "\n";
    return text;
}

}  // namespace KorvelSim
