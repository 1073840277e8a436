// The summary printed after a run: frames, runs per network, time per frame on run frames and on
// the others (median and 95th percentile), failures by result code.
#ifndef KORVEL_SIM_RUN_SUMMARY_H
#define KORVEL_SIM_RUN_SUMMARY_H

#include <string>
#include <vector>

#include "LibraryDriver.h"

namespace KorvelSim {

// Nearest-rank percentile (0..100) of `values`; 0 for none.
double Percentile(std::vector<double> values, double percent);

std::string FormatSummary(const std::vector<FrameRecord>& records, const std::string& sourceText,
                          const std::string& outDir, const std::vector<std::string>& outputs);

}  // namespace KorvelSim

#endif
