// Debug dump of an output record in the same text layout as the run info dump.
#include <fstream>

#include "base/KorvelLog.h"
#include "core/KorvelEngine.h"
#include "diag/DumpText.h"

namespace KorvelSpace {

namespace {

// N is deduced from the array argument, so the loop covers the whole field whatever its length.
// Nothing closes the list but the line end.
template <size_t N>
void WriteCurve(std::ostream& out, const char* heading, const uint32_t (&values)[N]) {
    out << heading;
    for (uint32_t value : values) {
        out << value << ", ";
    }
    out << "\n";
}

}  // namespace

// The file is stamped with the moment of this call and numbered with callTimes. Failures are only
// logged, since the caller gets no result.
void Korvel::DumpCurves(KorvelLtmCurves& curves) {
    std::string name = DumpNamePrefix(GetTimeString(), callTimes) + "_CTmcOutInfo.yaml";
    KORVEL_LOG(LOG_DEBUG, "[%s.%-4d] [ltm+] DumpOutInfoYaml @ %s! \n", name.c_str());
    std::ofstream out(name, std::ios::out | std::ios::trunc);
    if (!out.is_open()) {
        KORVEL_LOG(LOG_ERROR, "[%s.%-4d] [ltm+] Failed to ofstream @ %s.\n", name.c_str());
        return;
    }
    WriteCurve(out, "Tms: \n", curves.Tms);
    WriteCurve(out, "Csp: \n", curves.Csp);
    WriteCurve(out, "Csn: \n", curves.Csn);
    // Closing flushes the buffered text, so the test below also sees a failure of that last write.
    out.close();
    if (out.fail()) {
        KORVEL_LOG(LOG_ERROR, "[%s.%-4d] [ltm+] Failed to write @ %s.\n", name.c_str());
    }
}

}  // namespace KorvelSpace
