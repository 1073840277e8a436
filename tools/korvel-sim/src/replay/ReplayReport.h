// The replay's pictures and report page: per run the dumped network input with the face mask drawn
// over it, the run's records, how its curves were reproduced and the reference check; over the
// runs the reproduced curves over time.
#ifndef KORVEL_SIM_REPLAY_REPLAY_REPORT_H
#define KORVEL_SIM_REPLAY_REPLAY_REPORT_H

#include <string>
#include <vector>

#include "replay/DumpFolder.h"
#include "replay/Replay.h"

namespace KorvelSim {

// The image dump of `run` as PNG bytes, the face mask (if dumped) tinted over it; false with the
// reason when the dump is not a picture.
bool EncodeInputPicture(const DumpRun& run, const InputPicture& picture, std::vector<uint8_t>& png,
                        std::string& why);

struct ReplayPage {
    std::string commandLine;
    std::string summary;
    std::vector<std::string> plots;     // PNG files over the runs
    std::vector<std::string> pictures;  // per row: its input PNG, or empty
    std::vector<std::string> files;     // every file of the folder
    const ReplayOutcome* b = nullptr;   // with --b-config
};

std::string ReplayReportHtml(const ReplayOutcome& outcome, const ReplayPage& page);

}  // namespace KorvelSim

#endif
