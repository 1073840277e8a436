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
// Fixed plot scales, the same in every run so that runs can be compared by eye.
constexpr double kGainAxisMax = 3.0;  // gain panel and the tone map's colour range, from 0
constexpr double kTransferAxisMax = 1.25;
constexpr double kSaturationAxisMin = 0.8;
constexpr double kSaturationAxisMax = 2.4;
constexpr double kSaturationNeutral = 1.5;  // Csp and Csn of 1.5 leave the saturation as it is
// A change of expo between two frames beyond this many EV is marked as an exposure change.
constexpr double kExposureJumpEv = 0.25;

// A vertical marker on the time plots: where the network, the run period or the exposure changes.
struct ChangeMarker {
    enum Kind { NETWORK, PERIOD, EXPOSURE };
    uint32_t frame;
    Kind kind;
    std::string label;
};
std::vector<ChangeMarker> ChangeMarkers(const std::vector<FrameRecord>& records);

// Up to `count` successful frames spread evenly over the run (indices into `records`).
std::vector<size_t> SelectCurveFrames(const std::vector<FrameRecord>& records, size_t count);

bool WriteToneCurves(const std::string& path, const std::vector<FrameRecord>& records, std::string& error);
bool WriteToneMap(const std::string& path, const std::vector<FrameRecord>& records, std::string& error);
// The same curves with each panel's scale fitted to them, beside the fixed-scale plots.
bool WriteToneCurvesAuto(const std::string& path, const std::vector<FrameRecord>& records,
                         std::string& error);
bool WriteSaturationCurvesAuto(const std::string& path, const std::vector<FrameRecord>& records,
                               std::string& error);
bool WriteSaturationCurves(const std::string& path, const std::vector<FrameRecord>& records,
                           std::string& error);
bool WritePeriodNetwork(const std::string& path, const std::vector<FrameRecord>& records, std::string& error);
// expo, aeLV, faces and zoom per frame, on the same frame axis as the other time plots.
bool WriteMetadataPlot(const std::string& path, const std::vector<FrameRecord>& records, std::string& error);

}  // namespace KorvelSim

#endif
