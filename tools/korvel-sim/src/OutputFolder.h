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
constexpr const char* kMetadataName = "metadata.png";
constexpr const char* kReportName = "report.html";
constexpr const char* kToneVideoName = "tonemapped.avi";
constexpr const char* kIndexName = "index.html";
constexpr const char* kAbCurvesName = "ab_curves.png";
constexpr const char* kAbSummaryName = "ab_summary.txt";
constexpr const char* kPreviewPrefix = "preview_";       // preview_<frame>.png
constexpr const char* kToneFramePrefix = "tonemapped_";  // tonemapped_<frame>.png
constexpr const char* kAbPreviewPrefix = "ab_preview_";  // ab_preview_<frame>.png

class OutputFolder {
public:
    // Checks that `dir` can be the output folder; touches nothing yet.
    bool Prepare(const std::string& dir, std::string& error);
    // Creates the folder and removes outputs of an earlier run (the names above only). Called
    // once the first frame has gone through, so that a run failing earlier leaves no trace.
    bool Open(std::string& error);
    bool IsOpen() const { return mOpen; }
    // Where to write `name` now; the file becomes `name` on Commit.
    std::string Stage(const std::string& name);
    bool Commit(std::string& error);
    // Removes what was staged but not committed, and, if nothing was committed, the folders that
    // Open made (when they are empty).
    void Discard();
    ~OutputFolder() { Discard(); }

    const std::vector<std::string>& Names() const { return mCommitted; }
    // Staged so far, in staging order.
    const std::vector<std::string>& StagedNames() const { return mStaged; }
    const std::string& Dir() const { return mDir; }

private:
    std::string mDir;
    bool mOpen = false;
    std::vector<std::string> mStaged;
    std::vector<std::string> mCommitted;
    std::vector<std::string> mMadeFolders;  // by Open, the deepest first
};

}  // namespace KorvelSim

#endif
