// curves.csv: one row per frame: frame, result, network, ran, period, weight, Tms0..64, Csp0..16,
// Csn0..16. Fields the library did not reach on a refused frame are left empty.
#ifndef KORVEL_SIM_CURVES_CSV_H
#define KORVEL_SIM_CURVES_CSV_H

#include <string>
#include <vector>

#include "LibraryDriver.h"

namespace KorvelSim {

std::string CurvesCsvHeader();
std::string CurvesCsvRow(const FrameRecord& record);
// The whole file: the header and a row per record, each line ended by a newline.
std::string CurvesCsvText(const std::vector<FrameRecord>& records);

}  // namespace KorvelSim

#endif
