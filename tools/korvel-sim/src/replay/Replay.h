// korvel-sim --replay DUMPDIR: the device's curves reproduced from its debug dumps with the
// library's own cooking, one curves.csv row per run, and one line per problem naming the file.
#ifndef KORVEL_SIM_REPLAY_REPLAY_H
#define KORVEL_SIM_REPLAY_REPLAY_H

#include <string>
#include <vector>

#include "LibraryDriver.h"
#include "SimOptions.h"
#include "replay/DumpFolder.h"

namespace KorvelSim {

// How the image dump of a run can be shown.
enum class ImageLayout {
    NONE,         // not an 8-bit picture (float input) or of an unknown layout
    SOURCE_LUMA,  // pre-processing source image: a width x height luma plane first
    RGB_PLANES,   // three 8-bit planes R, G, B of width x height
};

struct InputPicture {
    ImageLayout layout = ImageLayout::NONE;
    int width = 0;
    int height = 0;
};

// How a run's row came about.
struct ReplayRow {
    std::string timeText;
    FrameRecord record;  // frame, result, network and the curves (empty unless reproduced)
    std::string source;  // "record", "cooked", "dr unknown" or "not replayed"
    std::string how;     // exact, or the reason it is not
    // The reference check: the device's output against the reference model's on the same inputs.
    std::string reference;  // "equal", "differs", or why it could not run
    double outputLargest = 0.0;
    double outputMean = 0.0;
    int64_t curveLargest = -1;  // largest difference of the output codes the two outputs cook into
    InputPicture picture;
};

struct ReplayOutcome {
    std::vector<ReplayRow> rows;        // by time text, then frame
    std::vector<std::string> problems;  // one line each, naming the file
    DumpFolder dumps;                   // the runs, index for index with `rows`
};

// Replays `options.replay` with the configurations of --config/--config-dir (else the installed
// ones), `options.meta` for dr and singleFrame, and --single-frame for runs without metadata.
// False with `error` when nothing can be replayed at all (no folder, no configuration).
// With `outcomeB`, the same runs again with `configsB` applied over the device's set (--b-config).
bool ReplayDumps(const SimOptions& options, const std::vector<ConfigChoice>& configs,
                 const std::vector<ConfigChoice>& configsB, ReplayOutcome& outcome, ReplayOutcome* outcomeB,
                 std::string& error);

// curves.csv of a replay: a normal run's columns and `source`.
std::string ReplayCsvText(const ReplayOutcome& outcome);

// reference.csv: per run the reference check's verdict and figures.
std::string ReferenceCsvText(const ReplayOutcome& outcome);

// The whole command: replay, write curves.csv and replay.txt, print problems and a summary.
// 0 when every run was reproduced and no file was out of place, 1 otherwise.
int RunReplay(const SimOptions& options, const std::vector<ConfigChoice>& configs,
              const std::vector<ConfigChoice>& configsB, const std::string& commandLine);

}  // namespace KorvelSim

#endif
