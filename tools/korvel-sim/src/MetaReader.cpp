/*
 * Parses a metadata file once and hands its objects out frame by frame. Read tries each parsed
 * object on a throwaway record and keeps it in mLines; Apply later sets a kept object on the
 * caller's record, so Read has to succeed first.
 */
#include "MetaReader.h"

#include <fstream>

#include "InputPaths.h"
#include "MetaKeys.h"

namespace KorvelSim {

bool MetaFile::Read(const std::string& path, std::string& error) {
    // Cleared first and refilled only after the last check, so a failed read leaves LineCount() at
    // 0.
    mLines.clear();
    if (!CheckInputPath(path, "metadata file", PathWant::FILE, error)) {
        return false;
    }
    std::ifstream file(path);
    if (!file) {
        error = "cannot read metadata file " + path;
        return false;
    }
    std::vector<nlohmann::json> lines;
    std::string text;
    size_t lineNumber = 0;
    size_t firstBlankLine = 0;  // blank lines are allowed only at the end of the file
    while (std::getline(file, text)) {
        ++lineNumber;
        if (text.find_first_not_of(" \t\r") == std::string::npos) {
            if (firstBlankLine == 0) {
                firstBlankLine = lineNumber;
            }
            continue;
        }
        if (firstBlankLine != 0) {
            error = path + " line " + std::to_string(firstBlankLine) +
                    ": empty line; each line must hold the object of one frame";
            return false;
        }
        const std::string where = path + " line " + std::to_string(lineNumber) + ": ";
        nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
        if (object.is_discarded()) {
            error = where + "not valid JSON";
            return false;
        }
        FrameMeta scratch = DefaultFrameMeta(MetaDefaults{}, 0, 2, 1);
        std::string detail;
        if (!ApplyMetaObject(object, scratch, detail)) {
            error = where + detail;
            return false;
        }
        lines.push_back(std::move(object));
    }
    // A device error also ends the getline loop and would otherwise pass for the end of the file.
    if (file.bad()) {
        error = "read error in metadata file " + path;
        return false;
    }
    mLines = std::move(lines);
    return true;
}

void MetaFile::Apply(size_t frameIndex, FrameMeta& meta) const {
    std::string unused;
    // at() throws std::out_of_range unless frameIndex is below LineCount().
    ApplyMetaObject(mLines.at(frameIndex), meta, unused);
}

}  // namespace KorvelSim
