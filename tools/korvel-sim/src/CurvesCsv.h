// curves.csv: one row per frame: frame, result, network, ran, period, weight, Tms0..64, Csp0..16,
// Csn0..16, ms, then the picture's name and the metadata the frame was handed. Fields the library
// did not reach on a refused frame are left empty.
#ifndef KORVEL_SIM_CURVES_CSV_H
#define KORVEL_SIM_CURVES_CSV_H

#include <string>
#include <vector>

#include "LibraryDriver.h"

namespace KorvelSim {

// The library's side of a row: frame .. csn16, ms (a replay puts its own columns after these).
std::string CurvesCsvHeader();
std::string CurvesCsvRow(const FrameRecord& record);
// The frame's side: picture, expo, gain, shortExpo, shortGain, aeLV, luxIndex, cct, faceNum,
// zoomRatio, motion, stable, aiType, cameraType, singleFrame, frameNum.
std::string HandedCsvHeader();
std::string HandedCsvFields(const FrameRecord& record);
// The whole file: both sides, header and a row per record, each line ended by a newline.
std::string CurvesCsvText(const std::vector<FrameRecord>& records);

}  // namespace KorvelSim

#endif
