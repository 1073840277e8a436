/*
 * Builds curves.csv as text, with headers and rows made by paired functions that have to list the
 * same columns in the same order. CurvesCsvText joins the library's side and the frame's side with
 * a comma, giving 106 + 16 = 122 fields to a line. A row keeps that count because unknown values
 * still write their commas.
 */
#include "CurvesCsv.h"

#include <cstdio>

namespace KorvelSim {
namespace {

// Writes N commas whether or not the values are known, so the columns after a refused frame's
// curves stay in place.
template <size_t N>
void AppendCurve(std::string& row, const uint32_t (&values)[N], bool known) {
    for (size_t i = 0; i < N; ++i) {
        row += ',';
        if (known) {
            row += std::to_string(values[i]);
        }
    }
}

void AppendNames(std::string& header, const char* prefix, int count) {
    for (int i = 0; i < count; ++i) {
        header += ',';
        header += prefix;
        header += std::to_string(i);
    }
}

// A picture's name as one CSV field: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        // Doubles a quote inside the field: the name a"b,c is written as "a""b,c".
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + "\"";
}

}  // namespace

std::string CurvesCsvHeader() {
    std::string header = "frame,result,network,ran,period,weight";
    AppendNames(header, "tms", 65);
    AppendNames(header, "csp", 17);
    AppendNames(header, "csn", 17);
    return header + ",ms";
}

std::string HandedCsvHeader() {
    return "picture,expo,gain,shortExpo,shortGain,aeLV,luxIndex,cct,faceNum,zoomRatio,motion,stable,aiType,"
           "cameraType,singleFrame,frameNum";
}

std::string CurvesCsvRow(const FrameRecord& record) {
    std::string row = std::to_string(record.frame) + ',' + std::to_string(record.result) + ',';
    if (record.netIndex >= 0) {
        row += std::to_string(record.netIndex);
    }
    row += record.networkRan ? ",1," : ",0,";
    if (record.period >= 0) {
        row += std::to_string(record.period);
    }
    row += ',';
    // A negative weight leaves the field empty, as does NaN, for which the comparison is false.
    if (record.weight >= 0.0f) {
        char weight[32];
        std::snprintf(weight, sizeof(weight), "%g", static_cast<double>(record.weight));
        row += weight;
    }
    // Curve values are written only for result 0; any other result leaves their 65 + 17 + 17 = 99
    // fields empty.
    const bool known = record.result == 0;
    AppendCurve(row, record.curves.Tms, known);
    AppendCurve(row, record.curves.Csp, known);
    AppendCurve(row, record.curves.Csn, known);
    char milliseconds[32];
    std::snprintf(milliseconds, sizeof(milliseconds), ",%.3f", record.milliseconds);
    return row + milliseconds;
}

std::string HandedCsvFields(const FrameRecord& record) {
    std::string row = CsvField(record.name);
    const HandedMeta& handed = record.handed;
    char meta[320];
    // These 15 conversions follow the columns after picture in HandedCsvHeader, and each has to
    // match its argument's type, so a new column changes both functions.
    std::snprintf(meta, sizeof(meta), ",%u,%u,%u,%u,%d,%g,%d,%u,%g,%d,%d,%d,%u,%u,%u", record.expo,
                  handed.gain, handed.shortExpo, handed.shortGain, record.aeLV,
                  static_cast<double>(handed.luxIndex), handed.cct, record.faceNum,
                  static_cast<double>(record.zoomRatio), handed.motion, handed.stable, handed.aiType,
                  handed.cameraType, handed.singleFrame, handed.frameNum);
    return row + meta;
}

std::string CurvesCsvText(const std::vector<FrameRecord>& records) {
    std::string text = CurvesCsvHeader() + ',' + HandedCsvHeader() + '\n';
    for (const FrameRecord& record : records) {
        text += CurvesCsvRow(record) + ',' + HandedCsvFields(record) + '\n';
    }
    return text;
}

}  // namespace KorvelSim
