/*
 * Checks a configuration file against the library's own reader and explains what that reader will
 * make of it. CheckConfigFile first lets the library read the whole file for the overall verdict,
 * then feeds it the lines one at a time so that each refusal gets a line number. For accepted
 * lines it finds the key the library took and passes the value to CheckValue, which compares the
 * text with what the library would store. The findings collect in a ConfigReport, which
 * FormatConfigReport and ConfigReportJson turn into text or JSON. The log object is shared by all
 * the library calls and is reset before each one whose error is quoted.
 */
#include "ConfigCheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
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

// How a key's value is converted, which decides the checks CheckValue makes.
enum class ValueKind { TEXT, FLAG, INTEGER, REAL, LIST };

// The name is the table's key text up to its first blank, or all of it if it has none. Searches in
// a line use the full key text; messages and lookups use this short name.
std::string KeyName(size_t index) {
    std::string key = g_configKeys[index].key;
    return key.substr(0, key.find(' '));
}

// Returns g_configKeyCount, one past the last index, for an unknown name.
size_t IndexOfKey(const std::string& name) {
    for (size_t i = 0; i < g_configKeyCount; ++i) {
        if (KeyName(i) == name) {
            return i;
        }
    }
    return g_configKeyCount;
}

// Sorts keys by name, and the lists by their place in the library's table. Anything not named here
// counts as REAL, so a new text, flag or integer key has to be added to its list.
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
    // Relies on the table's order: a key from MainAELVThd to TmsClip2 is a list unless excluded by
    // name, as TeleMoonSwitchThd is. A single-value key added in that stretch needs an exclusion
    // as well.
    if (index >= IndexOfKey("MainAELVThd") && index <= IndexOfKey("TmsClip2") &&
        name != "TeleMoonSwitchThd") {
        return ValueKind::LIST;
    }
    return ValueKind::REAL;
}

// Bits of the field an integer key is stored in (atoi, then truncated to them), and whether it
// is a size or count that must be positive.
struct IntegerField {
    const char* name;
    int bits;
    bool isSigned;
    bool positive;
};
// Holds the same names as the integer list in KindOf. A key found there but not here would only be
// checked for being a whole number, not for its sign or width.
constexpr IntegerField kIntegerFields[] = {
    {"nnInputNum", 16, false, true},
    {"netInW", 16, true, true},
    {"netInH", 16, true, true},
    {"faceMaskInW", 16, true, true},
    {"faceMaskInH", 16, true, true},
    {"netInC", 16, true, true},
    {"netInC2", 16, true, true},
    {"yuv10Bit28BitDivW", 8, false, true},
    {"yuv10Bit28BitDivH", 8, false, true},
};

const IntegerField* FindIntegerField(const std::string& name) {
    for (const IntegerField& field : kIntegerFields) {
        if (name == field.name) {
            return &field;
        }
    }
    return nullptr;
}

// What the library stores for an integer text: atoi truncated to the field's width.
long long StoredInteger(const IntegerField& field, int value) {
    // Keeps the low bits only: 70000 in a 16-bit field leaves 4464, and 300 in an 8-bit field
    // leaves 44.
    const uint64_t mask = (uint64_t{1} << field.bits) - 1;
    const uint64_t bits = static_cast<uint64_t>(static_cast<int64_t>(value)) & mask;
    // With the top bit set, a signed field reads as negative: 40000 in 16 bits becomes 40000 -
    // 65536 = -25536.
    if (field.isSigned && (bits >> (field.bits - 1)) != 0) {
        return static_cast<long long>(bits) - static_cast<long long>(uint64_t{1} << field.bits);
    }
    return static_cast<long long>(bits);
}

// Lists whose values must not fall from one entry to the next.
bool IsThresholdList(const std::string& name) {
    return name.find("AELVThd") != std::string::npos || name == "DrLevel";
}

// A value the library stores as a 32-bit float, finite.
bool IsFiniteFloat(const std::string& text) {
    // strtof sets errno on a range error but does not clear it on success, so an old value would
    // spoil the test. A text such as 1e39 passes IsReal as a double but overflows here.
    errno = 0;
    const float value = std::strtof(text.c_str(), nullptr);
    return std::isfinite(value) && errno != ERANGE;
}

// Levenshtein distance without regard to case, kept in a single row. Before each update, row[j]
// still holds the previous row's value (a deletion), row[j - 1] the new one (an insertion), and
// `diagonal` the previous row's entry one column back (a substitution or match).
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The key a mistyped line most likely meant: the nearest by edit distance, within a third of it.
std::string SuggestKey(const std::string& line) {
    const std::string word = line.substr(0, line.find('='));
    const size_t first = word.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const std::string typed = word.substr(first, word.find_last_not_of(" \t") - first + 1);
    std::string best;
    // Starting at 3 with a strict comparison admits at most two edits. On a tie the key that comes
    // first in the table stays.
    size_t bestDistance = 3;
    for (size_t k = 0; k < g_configKeyCount; ++k) {
        const std::string key = KeyName(k);
        const size_t distance = EditDistance(typed, key);
        // The third is taken of the key's length: one edit needs a key of at least 3 characters,
        // two edits one of at least 6.
        if (distance > 0 && distance < bestDistance && distance * 3 <= key.size()) {
            best = key;
            bestDistance = distance;
        }
    }
    return best;
}

// A file with NUL bytes or mostly unprintable bytes is no configuration: its findings are capped.
bool LooksBinary(const std::string& content) {
    // Counts control characters other than line ends and tabs. Bytes from 0x80 up are not counted,
    // so UTF-8 text passes.
    size_t odd = 0;
    for (unsigned char c : content) {
        if (c == 0) return true;
        odd += (c < 0x20 && c != '\n' && c != '\r' && c != '\t') ? 1 : 0;
    }
    // More than one odd byte in twenty: in 1000 bytes, 50 still pass and 51 do not. Empty content
    // is not binary.
    return odd * 20 > content.size();
}

constexpr size_t kBinaryFindingsShown = 3;

// Every list other than DrLevel and the two clip lists is taken to have the length of a darkening
// table.
size_t ListLength(const std::string& name) {
    if (name == "DrLevel") return KorvelSpace::kDrLevelNum;
    if (name == "TmsClip1" || name == "TmsClip2") return KorvelSpace::kTmsClipNum;
    return KorvelSpace::kDarkenTableLen;
}

// The whole text has to be used up by strtod, so "12abc" fails. "nan" and "inf" pass, which is why
// CheckValue asks IsFiniteFloat next.
bool IsReal(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size();
}

// strtol works in long, which can be wider than int, hence the explicit int limits: 3000000000 may
// parse but is refused. "12.5" fails because parsing stops at the point.
bool IsInteger(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end == text.c_str() + text.size() && value >= INT_MIN && value <= INT_MAX;
}

// What atof makes of the text, as short as it prints.
std::string AtofText(const std::string& text) {
    // atof converts the leading number and ignores the rest: "12abc" shows as 12 and "abc" as 0.
    char number[48];
    std::snprintf(number, sizeof(number), "%g", std::atof(text.c_str()));
    return number;
}

// Removes blanks and tabs only. A carriage return from a CRLF file stays part of the value, so a
// number followed by one fails IsReal and IsInteger.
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
    // Testing for the end before reading, not after, is what produces the extra line: "a\nb\n"
    // gives "a", "b" and "". Empty content gives one empty line.
    while (!stream.eof()) {
        std::getline(stream, line);
        lines.push_back(line);
    }
    return lines;
}

// Expects a value already stripped of outer blanks. Appends findings for one key: errors where the
// run would break or the value cannot be held, warnings where the library reads something other
// than what was written.
void CheckValue(const std::string& name, const std::string& value, size_t lineNumber,
                std::vector<ConfigFinding>& findings) {
    auto warn = [&](const std::string& text) {
        findings.push_back({ConfigFinding::WARNING, lineNumber, name + ": " + text});
    };
    auto fail = [&](const std::string& text) {
        findings.push_back({ConfigFinding::ERROR, lineNumber, name + ": " + text});
    };
    switch (KindOf(name)) {
        case ValueKind::TEXT:
            if (name == "ipuIoType" && value != "u8u8" && value != "f16f16" && value != "u8f16" &&
                value != "u8u16") {
                findings.push_back(
                    {ConfigFinding::ERROR, lineNumber,
                     "ipuIoType '" + value + "': not u8u8, f16f16, u8f16 or u8u16; every frame fails"});
            }
            break;
        case ValueKind::FLAG:
            // These are the spellings accepted without comment; anything else, such as "1" or
            // "yes", reads as false and gets the warning.
            if (value != "True" && value != "true" && value != "TRUE" && value != "False" &&
                value != "false" && value != "FALSE") {
                warn("'" + value + "' reads as false (only True, true or TRUE switch a flag on)");
            }
            break;
        case ValueKind::INTEGER: {
            // Sizes and counts shape the network's tensors: a value read as another one breaks the run.
            const int read = std::atoi(value.c_str());
            const IntegerField* field = FindIntegerField(name);
            // The order matters, as each test assumes the one before it: first that the text is a
            // whole number, then that it is positive, then that it survives the field's width.
            // 40000 for netInW passes the first two and fails the third, reading as -25536.
            if (!IsInteger(value)) {
                fail("'" + value + "' is not a whole number; the library reads " + std::to_string(read));
            } else if (field != nullptr && field->positive && read <= 0) {
                fail(value + " is not a positive number");
            } else if (field != nullptr && StoredInteger(*field, read) != read) {
                fail(value + " does not fit the library's " + std::to_string(field->bits) +
                     "-bit field: it reads " + std::to_string(StoredInteger(*field, read)));
            }
            break;
        }
        case ValueKind::REAL:
            // Text that is no number is only a warning, because the library still gets some value
            // from it; a non-finite one is an error.
            if (!IsReal(value)) {
                warn("'" + value + "' is not a number; the library reads " + AtofText(value));
            } else if (!IsFiniteFloat(value)) {
                fail("'" + value +
                     "' is not a finite 32-bit number; the cooked curves are not finite and every "
                     "frame is refused");
            }
            break;
        case ValueKind::LIST: {
            // The library splits at ", " (comma and blank).
            std::vector<std::string> elements;
            // The added separator ends the last element too, so the loop needs no special case:
            // "1, 2" becomes "1, 2, " and splits into "1" and "2". Written as "1,2" it stays one
            // element, which is reported as not a number and read as 1.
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
                } else if (!IsFiniteFloat(elements[i])) {
                    fail("value " + std::to_string(i + 1) + " '" + elements[i] +
                         "' is not a finite 32-bit number");
                } else if (IsThresholdList(name) && i > 0 && IsReal(elements[i - 1]) &&
                           std::atof(elements[i].c_str()) < std::atof(elements[i - 1].c_str())) {
                    // Each value is compared with its direct predecessor, and only if that one is
                    // a number. Equal neighbours pass.
                    fail("value " + std::to_string(i + 1) + " (" + elements[i] + ") is below value " +
                         std::to_string(i) + " (" + elements[i - 1] +
                         "): thresholds must rise, or the table picks the wrong entries");
                }
            }
            const size_t length = ListLength(name);
            // Too many or too few values are both only warnings, since the list stays usable.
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

// Counts the findings still in the report; for a binary file those cut off in CheckConfigFile are
// no longer included.
size_t ConfigReport::Count(ConfigFinding::Severity severity) const {
    size_t count = 0;
    for (const ConfigFinding& finding : findings) {
        count += finding.severity == severity ? 1 : 0;
    }
    return count;
}

ConfigReport CheckConfigFile(const std::string& path) {
    ConfigReport report;
    struct stat status;
    // stat follows symbolic links, so a link to a regular file is accepted. On this and the next
    // return `readable` is not set, which the formatters turn into a "cannot read" message.
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return report;  // a FIFO would block the read
    }
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        return report;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    report.readable = true;
    const bool binary = LooksBinary(buffer.str());
    const std::vector<std::string> lines = LibraryLines(buffer.str());

    LibraryLog log(false);
    // The library's reader on the file itself (it insists on a canonical path).
    std::unique_ptr<char, decltype(&std::free)> canonical(realpath(path.c_str(), nullptr), &std::free);
    // realpath returns null on failure; the whole-file reading is then skipped and the line checks
    // below still run.
    if (canonical != nullptr) {
        KorvelSpace::AiTmc whole(canonical.get());
        // Drops whatever constructing the object logged, so that the first error quoted comes from
        // GetNetConfig.
        log.Reset();
        report.libraryAccepts = whole.GetNetConfig() == 0;
        report.libraryError = log.Facts().firstError;
    }

    // One parser takes all the lines in turn. Its answer per line gives the line numbers that the
    // single result for the whole file cannot.
    KorvelSpace::AiTmc parser("");
    std::map<std::string, size_t> seen;  // key -> line
    size_t lastIndex = 0;
    std::string lastName;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const size_t number = i + 1;
        // The empty line after a final line feed, which gets its own message. The test on i keeps
        // the single line of an empty file from counting as one.
        const bool phantom = i + 1 == lines.size() && line.empty() && i > 0;
        log.Reset();
        const bool refused = parser.ParseCfgStr(line) != 0;
        // Handled before the refusal, so a line with "//" never gives a refusal error. It is
        // reported only if a key stands before the slashes, as in a setting with a trailing
        // remark; a line that starts with "//" is an ordinary comment.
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
        if (refused) {
            std::string text = "the library refuses this line: " + log.Facts().firstError;
            // From the most specific cause to the least: the extra last line, a blank line, then a
            // likely misspelling. If none applies, the library's own error stands alone.
            if (phantom) {
                text = "the file ends with a line feed: the library reads one more, empty line and fails (" +
                       log.Facts().firstError + "); remove the final line feed";
            } else if (Strip(line).empty()) {
                text = "blank line: the library fails on it (" + log.Facts().firstError + ")";
            } else if (const std::string key = SuggestKey(line); !key.empty()) {
                text += " (did you mean " + key + "?)";
            }
            report.findings.push_back({ConfigFinding::ERROR, number, text});
            continue;
        }
        // The key the library took: the first of its list found in the line.
        size_t index = 0;
        std::string value;
        // Tries the keys in table order, and the successful call also fills in `value`. If several
        // keys occur in the line, the earliest in the table wins, not the leftmost.
        while (index < g_configKeyCount && !KorvelSpace::FindElement(line, g_configKeys[index].key, value)) {
            ++index;
        }
        // The library accepted the line but no key was found in it, so there is no value to check.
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
        // Tested before the order, so a repeated key gets this warning and not an order note as
        // well. `seen` is updated each time, so a third occurrence points at the second.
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
        // Moves forward only, so later keys are compared with the furthest one reached. Table
        // positions 0, 5, 2, 3 give notes for both 2 and 3, each naming the key at 5. The equal
        // case matters for a first key at position 0, which would otherwise never set lastName.
        if (index >= lastIndex) {
            lastIndex = index;
            lastName = name;
        }
    }
    std::string missing;
    for (size_t k = 0; k < g_configKeyCount; ++k) {
        // Keys on refused or skipped lines never entered `seen`, so they are listed here as well.
        if (seen.count(KeyName(k)) == 0) {
            missing += (missing.empty() ? "" : ", ") + KeyName(k);
        }
    }
    if (!missing.empty()) {
        report.findings.push_back(
            {ConfigFinding::NOTE, 0, "keys not given (built-in defaults apply): " + missing});
    }
    if (binary) {
        const size_t more =
            report.findings.size() > kBinaryFindingsShown ? report.findings.size() - kBinaryFindingsShown : 0;
        // Keeps the first findings only, then adds the error that explains why. With 40 findings,
        // 3 stay and the message speaks of 37 more. The min keeps resize from padding a shorter
        // list with empty findings.
        report.findings.resize(std::min(report.findings.size(), kBinaryFindingsShown));
        report.findings.push_back({ConfigFinding::ERROR, 0,
                                   "the file holds binary bytes: it is no configuration file (" +
                                       std::to_string(more) + " more findings not shown)"});
    }
    return report;
}

namespace {

const char* SeverityName(ConfigFinding::Severity severity) {
    return severity == ConfigFinding::ERROR     ? "error"
           : severity == ConfigFinding::WARNING ? "warning"
                                                : "note";
}

// A verdict already set in the report takes precedence; CheckConfigFile leaves it alone, so its
// own reports get the text built from the library's answer.
std::string Verdict(const ConfigReport& report) {
    if (!report.verdict.empty()) {
        return report.verdict;
    }
    return report.libraryAccepts
               ? std::string("the library reads it")
               : "the library refuses it: " +
                     (report.libraryError.empty() ? std::string("no error line") : report.libraryError);
}

}  // namespace

// Gives one line per finding in the compiler style path:line: severity: text, then a summary line
// with the counts and the verdict. Notes left out by `notes` are still counted, and the summary
// says how to show them.
std::string FormatConfigReport(const std::string& path, const ConfigReport& report, bool notes) {
    if (!report.readable) {
        return path + ": error: cannot read the file\n";
    }
    std::string text;
    for (const ConfigFinding& finding : report.findings) {
        if (finding.severity == ConfigFinding::NOTE && !notes) {
            continue;
        }
        text += path + (finding.line > 0 ? ":" + std::to_string(finding.line) : std::string()) + ": " +
                SeverityName(finding.severity) + ": " + finding.text + "\n";
    }
    const size_t hidden = notes ? 0 : report.Count(ConfigFinding::NOTE);
    text += path + ": " + std::to_string(report.Count(ConfigFinding::ERROR)) + " errors, " +
            std::to_string(report.Count(ConfigFinding::WARNING)) + " warnings" +
            (hidden > 0 ? " (" + std::to_string(hidden) + " notes: --notes shows them)" : std::string()) +
            "; " + Verdict(report) + "\n";
    return text;
}

// Puts the report on a single line ended by a line feed, so that several can follow each other in
// one stream. Unlike the text form it includes the notes every time. Invalid UTF-8 is replaced,
// because the serializer's default is to throw on it.
std::string ConfigReportJson(const std::string& path, const ConfigReport& report) {
    nlohmann::json findings = nlohmann::json::array();
    for (const ConfigFinding& finding : report.findings) {
        findings.push_back(
            {{"line", finding.line}, {"severity", SeverityName(finding.severity)}, {"text", finding.text}});
    }
    const nlohmann::json object = {
        {"file", path},
        {"readable", report.readable},
        {"errors", report.Count(ConfigFinding::ERROR)},
        {"warnings", report.Count(ConfigFinding::WARNING)},
        {"notes", report.Count(ConfigFinding::NOTE)},
        {"libraryAccepts", report.libraryAccepts},
        {"libraryError", report.libraryError},
        {"proven", report.proven},
        {"verdict", report.readable ? Verdict(report) : std::string("cannot read the file")},
        {"findings", findings},
    };
    // Texts quote the file's own bytes, which need not be UTF-8.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace KorvelSim
