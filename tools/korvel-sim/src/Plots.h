// The PNG plots of a run: tone curves of selected frames, the tone curve over time as a map, the
// saturation curves, and network, run period and filter weight over time.
#ifndef KORVEL_SIM_PLOTS_H
#define KORVEL_SIM_PLOTS_H

#include <string>
#include <vector>

#include "LibraryDriver.h"

namespace KorvelSim {

// Fixed-point scales of the output record: Tms = gain * 4095.875, Csp/Csn = value * 255.75.
constexpr double kTmsScale = 4095.875;
constexpr double kColourScale = 255.75;

// Up to `count` successful frames spread evenly over the run (indices into `records`).
std::vector<size_t> SelectCurveFrames(const std::vector<FrameRecord>& records, size_t count);

bool WriteToneCurves(const std::string& path, const std::vector<FrameRecord>& records, std::string& error);
bool WriteToneMap(const std::string& path, const std::vector<FrameRecord>& records, std::string& error);
bool WriteSaturationCurves(const std::string& path, const std::vector<FrameRecord>& records,
                           std::string& error);
bool WritePeriodNetwork(const std::string& path, const std::vector<FrameRecord>& records, std::string& error);

}  // namespace KorvelSim

#endif
