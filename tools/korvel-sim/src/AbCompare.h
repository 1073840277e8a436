// A/B: the same frames run with two configuration sets. Compares the output curves frame by frame
// and writes the difference over time and a summary of where and how much the runs differ.
#ifndef KORVEL_SIM_AB_COMPARE_H
#define KORVEL_SIM_AB_COMPARE_H

#include <string>
#include <vector>

#include "LibraryDriver.h"

namespace KorvelSim {

struct AbFrameDifference {
    uint32_t frame = 0;
    bool compared = false;  // both runs gave curves
    double tms = 0.0;       // largest |gain A - gain B| over the 65 points
    int tmsPoint = 0;
    double csp = 0.0;  // largest |Csp A - Csp B| (/ 255.75)
    double csn = 0.0;
    bool networkDiffers = false;
};

std::vector<AbFrameDifference> CompareRuns(const std::vector<FrameRecord>& a,
                                           const std::vector<FrameRecord>& b);
std::string FormatAbSummary(const std::vector<FrameRecord>& a, const std::vector<FrameRecord>& b,
                            const std::vector<AbFrameDifference>& differences);
// Tone gain B - A as a map over time, and the largest differences of Tms, Csp and Csn per frame.
bool WriteAbCurves(const std::string& path, const std::vector<FrameRecord>& a,
                   const std::vector<FrameRecord>& b, const std::vector<AbFrameDifference>& differences,
                   std::string& error);

}  // namespace KorvelSim

#endif
