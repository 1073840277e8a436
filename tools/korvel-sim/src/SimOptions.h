// Command line of korvel-sim.
#ifndef KORVEL_SIM_SIM_OPTIONS_H
#define KORVEL_SIM_SIM_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

namespace KorvelSim {

constexpr uint32_t kNetworkCount = 5;

struct ConfigChoice {
    uint32_t network;
    std::string file;
};

// Where --input reads from: packed frames (".raw", ".yuv"), a folder of pictures, or a video.
enum class InputKind { NONE, RAW, PICTURES, VIDEO };
InputKind InputKindOf(const std::string& path);

// Tone-mapped output of every frame: none, an MJPG .avi, or a PNG per frame.
enum class ToneVideo { NONE, AVI, PNG };

// A step of the exposure schedule: `gain` (linear light) from frame `frame` on.
struct ExposureStep {
    uint32_t frame;
    double gain;
};

struct SimOptions {
    std::string input;   // raw packed frames (needs width/height), a video or a folder of pictures
    std::string meta;    // JSON Lines metadata, one object per frame
    std::string image;   // photograph for an exposure sweep
    uint32_t width = 0;  // 0: the source's own size
    uint32_t height = 0;
    uint32_t frames = 0;  // 0: every frame of the source
    uint32_t cameraType = 0;
    uint32_t captureMode = 0;
    int64_t manualExposureFrom = -1;
    bool singleFrame = false;
    bool dump = false;
    std::vector<ConfigChoice> configs;
    std::string configDir;               // every NetConfigLtm*.txt of a folder, as --config
    std::vector<ConfigChoice> configsB;  // A/B: the second configuration set
    std::string configDirB;
    double exposure = 1.0;  // linear gain on video, pictures and the photograph
    std::vector<ExposureStep> exposureSchedule;
    ToneVideo toneVideo = ToneVideo::NONE;
    std::vector<uint32_t> previewFrames;  // empty: the source's own choice
    std::string batch;                    // a folder of clips and pictures, one run each
    std::string checkConfig;              // only check this configuration file
    std::string replay;                   // a device's debug-dump folder to replay
    bool notes = false;                   // --check-config: also the notes (key order, defaults)
    bool json = false;                    // --check-config: one JSON object instead of lines
    int32_t aeLV = 250;                   // aeLV of frames without metadata: daylight, no darkening
    bool aeLVGiven = false;
    std::string outDir = "out";
    bool quiet = false;
    bool verbose = false;
    bool help = false;
    bool version = false;

    bool IsAb() const { return !configsB.empty() || !configDirB.empty(); }
};

// Linear exposure gain of frame `index`: --exposure times the schedule's step in force.
double ExposureGainAt(const SimOptions& options, uint32_t index);

// The one-line list of options that the unknown-option error shows.
std::string ValidOptionsText();
// The --help text.
std::string UsageText();

// Parses argv[1..]; false with `error` as one line (without the program name).
bool ParseOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error);

}  // namespace KorvelSim

#endif
