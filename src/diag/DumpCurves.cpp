/*
 * Builds the whole text of the three curves in memory and hands it to the dump file in one write.
 * A failure is only logged, since the caller gets no result.
 */
#include "diag/DumpCurves.h"

#include <sstream>

#include "base/KorvelLog.h"
#include "diag/DumpFile.h"
#include "diag/DumpText.h"

namespace KorvelSpace {

namespace {

template <size_t N>
void WriteCurve(std::ostream& out, const char* heading, const uint32_t (&values)[N]) {
    out << heading;
    for (uint32_t value : values) {
        out << value << ", ";
    }
    out << "\n";
}

}  // namespace

void DumpCurves(const KorvelLtmCurves& curves, uint32_t frameNum) {
    std::string name = DumpNamePrefix(GetTimeString(), frameNum) + "_CTmcOutInfo.yaml";
    KORVEL_LOG(LOG_DEBUG, bare, "DumpOutInfoYaml @ %s! \n", name.c_str());
    DumpFile file(name);
    if (!file.IsOpen()) {
        KORVEL_LOG(LOG_ERROR, bare, "Failed to ofstream @ %s.\n", name.c_str());
        return;
    }
    std::ostringstream out;
    WriteCurve(out, "Tms: \n", curves.Tms);
    WriteCurve(out, "Csp: \n", curves.Csp);
    WriteCurve(out, "Csn: \n", curves.Csn);
    const std::string text = out.str();
    const bool written = file.Write(text.data(), text.size());
    // Close is tested first so that it runs whatever Write returned: it is the call that puts the
    // finished file at its name.
    if (!file.Close() || !written) {
        KORVEL_LOG(LOG_ERROR, bare, "Failed to write @ %s.\n", name.c_str());
    }
}

}  // namespace KorvelSpace
