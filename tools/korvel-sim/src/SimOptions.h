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

struct SimOptions {
    std::string input;   // raw packed frames; needs width/height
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
    std::string outDir = "out";
    bool quiet = false;
    bool verbose = false;
    bool help = false;
};

// The one-line list of options that the unknown-option error shows.
const char* ValidOptionsText();
// The --help text.
std::string UsageText();

// Parses argv[1..]; false with `error` as one line (without the program name).
bool ParseOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error);

}  // namespace KorvelSim

#endif
