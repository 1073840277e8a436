#include "ConfigDiff.h"

#include <map>
#include <sstream>

#include "Report.h"

namespace KorvelSim {
namespace {

struct KeyValue {
    size_t line;
    std::string value;
};

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// "key = value" lines in file order; the first of a key given twice counts, as the reader takes it.
std::vector<std::pair<std::string, KeyValue>> KeyValues(const std::string& content) {
    std::vector<std::pair<std::string, KeyValue>> pairs;
    std::map<std::string, bool> seen;
    std::istringstream lines(content);
    std::string line;
    for (size_t number = 1; std::getline(lines, line); ++number) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos || line.find("//") != std::string::npos) {
            continue;
        }
        const std::string key = Trim(line.substr(0, equals));
        if (key.empty() || seen[key]) {
            continue;
        }
        seen[key] = true;
        pairs.push_back({key, KeyValue{number, Trim(line.substr(equals + 1))}});
    }
    return pairs;
}

std::string LineText(const ConfigDiffRow& row) {
    if (row.lineA == row.lineB) {
        return std::to_string(row.lineA);
    }
    return (row.lineA == 0 ? std::string("-") : std::to_string(row.lineA)) + "/" +
           (row.lineB == 0 ? std::string("-") : std::to_string(row.lineB));
}

std::string Shown(const std::string& value, size_t line) { return line == 0 ? "(absent)" : value; }

}  // namespace

std::vector<ConfigDiffRow> DiffConfigs(const std::vector<ConfigCopy>& a, const std::vector<ConfigCopy>& b) {
    std::vector<ConfigDiffRow> rows;
    for (const ConfigCopy& copyA : a) {
        for (const ConfigCopy& copyB : b) {
            if (copyA.network != copyB.network || copyA.content == copyB.content) {
                continue;
            }
            const auto pairsA = KeyValues(copyA.content);
            const auto pairsB = KeyValues(copyB.content);
            std::map<std::string, KeyValue> mapB(pairsB.begin(), pairsB.end());
            std::map<std::string, bool> inA;
            for (const auto& [key, valueA] : pairsA) {
                inA[key] = true;
                const auto found = mapB.find(key);
                if (found == mapB.end()) {
                    rows.push_back({copyA.name, key, valueA.line, 0, valueA.value, {}});
                } else if (found->second.value != valueA.value) {
                    rows.push_back({copyA.name, key, valueA.line, found->second.line, valueA.value,
                                    found->second.value});
                }
            }
            for (const auto& [key, valueB] : pairsB) {
                if (!inA.count(key)) {
                    rows.push_back({copyA.name, key, 0, valueB.line, {}, valueB.value});
                }
            }
        }
    }
    return rows;
}

std::string FormatConfigDiff(const std::vector<ConfigDiffRow>& rows) {
    if (rows.empty()) {
        return "configuration diff: A and B read the same keys and values\n";
    }
    std::string text = "configuration diff (file, key, line, A value, B value):\n";
    for (const ConfigDiffRow& row : rows) {
        text += "  " + row.file + "  " + row.key + "  line " + LineText(row) +
                "  A: " + Shown(row.valueA, row.lineA) + "  B: " + Shown(row.valueB, row.lineB) + "\n";
    }
    return text;
}

std::string ConfigDiffHtml(const std::vector<ConfigDiffRow>& rows) {
    if (rows.empty()) {
        return "<p>A and B read the same configuration keys and values.</p>\n";
    }
    std::string html =
        "<table>\n<tr><th>file</th><th>key</th><th>line</th><th>A value</th><th>B value</th></tr>\n";
    for (const ConfigDiffRow& row : rows) {
        html += "<tr><td>" + HtmlEscape(row.file) + "</td><td>" + HtmlEscape(row.key) + "</td><td>" +
                HtmlEscape(LineText(row)) + "</td><td>" + HtmlEscape(Shown(row.valueA, row.lineA)) +
                "</td><td>" + HtmlEscape(Shown(row.valueB, row.lineB)) + "</td></tr>\n";
    }
    return html + "</table>\n";
}

}  // namespace KorvelSim
