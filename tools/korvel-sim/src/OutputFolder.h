// The output folder: every output is first written under a staging name and all are renamed into
// place together at the end, so a run that fails leaves no output that looks complete.
#ifndef KORVEL_SIM_OUTPUT_FOLDER_H
#define KORVEL_SIM_OUTPUT_FOLDER_H

#include <string>
#include <vector>

namespace KorvelSim {

constexpr const char* kCurvesCsvName = "curves.csv";
constexpr const char* kToneCurvesName = "tone_curves.png";
constexpr const char* kToneMapName = "tone_map.png";
constexpr const char* kSaturationCurvesName = "saturation_curves.png";
constexpr const char* kPeriodNetworkName = "period_network.png";
constexpr const char* kPreviewPrefix = "preview_";  // preview_<frame>.png

class OutputFolder {
public:
    // Creates the folder and removes outputs of an earlier run (the names above only).
    bool Prepare(const std::string& dir, std::string& error);
    // Where to write `name` now; the file becomes `name` on Commit.
    std::string Stage(const std::string& name);
    bool Commit(std::string& error);
    // Removes what was staged but not committed.
    void Discard();
    ~OutputFolder() { Discard(); }

    const std::vector<std::string>& Names() const { return mCommitted; }
    const std::string& Dir() const { return mDir; }

private:
    std::string mDir;
    std::vector<std::string> mStaged;
    std::vector<std::string> mCommitted;
};

}  // namespace KorvelSim

#endif
