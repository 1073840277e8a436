#include "SimOptions.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace KorvelSim {
namespace {

bool ParseUnsigned(const std::string& text, uint64_t maximum, uint64_t& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    errno = 0;
    const unsigned long long parsed = std::strtoull(text.c_str(), nullptr, 10);
    if (errno != 0 || parsed > maximum) {
        return false;
    }
    value = parsed;
    return true;
}

bool ParseSize(const std::string& text, SimOptions& options, std::string& error) {
    const size_t cross = text.find('x');
    uint64_t width = 0;
    uint64_t height = 0;
    if (cross == std::string::npos || !ParseUnsigned(text.substr(0, cross), 65535, width) ||
        !ParseUnsigned(text.substr(cross + 1), 65535, height) || width < 2 || height < 1) {
        error = "--size '" + text + "': expected WIDTHxHEIGHT, each 1 to 65535 (width at least 2)";
        return false;
    }
    if (width % 2 != 0) {
        error = "--size '" + text + "': the width must be even (pixels come in pairs)";
        return false;
    }
    options.width = static_cast<uint32_t>(width);
    options.height = static_cast<uint32_t>(height);
    return true;
}

bool ParseConfig(const std::string& text, SimOptions& options, std::string& error) {
    const size_t equals = text.find('=');
    uint64_t network = 0;
    if (equals == std::string::npos || !ParseUnsigned(text.substr(0, equals), kNetworkCount - 1, network) ||
        equals + 1 == text.size()) {
        error = "--config '" + text + "': expected N=FILE with N from 0 to 4";
        return false;
    }
    for (const ConfigChoice& choice : options.configs) {
        if (choice.network == network) {
            error = "--config: network " + std::to_string(network) + " is given twice";
            return false;
        }
    }
    options.configs.push_back(ConfigChoice{static_cast<uint32_t>(network), text.substr(equals + 1)});
    return true;
}

}  // namespace

const char* ValidOptionsText() {
    return "--input FILE, --size WxH, --meta FILE, --image FILE, --frames N, --camera N, --mode N, "
           "--manual-exposure FRAME, --single-frame, --dump, --config N=FILE, --out DIR, --quiet, --verbose, "
           "--help";
}

std::string UsageText() {
    return "usage: korvel-sim [options]\n"
           "Runs frames through libKorvel.so as the camera service does and writes curves, plots and "
           "previews.\n"
           "Without an input it runs the built-in scenario (1920x1080, 300 frames).\n"
           "\n"
           "  --input FILE           raw packed 10-bit YUV 4:2:2 frames (needs --size)\n"
           "  --size WxH             frame size of --input; scales the scenario and --image\n"
           "  --meta FILE            JSON Lines, one object per frame, keys = input record field names\n"
           "  --image FILE           PNG or JPEG: a clip made by an exposure sweep of the photograph\n"
           "  --frames N             at most N frames (scenario: up to 300; image sweep: default 90)\n"
           "  --camera N             cameraType of the handle and of every frame (default 0, main camera)\n"
           "  --mode N               captureMode of the handle (default 0; 2 professional, 8, 47)\n"
           "  --manual-exposure F    manual exposure (MISO, MShutter, manualAERatio = 1) from frame F on\n"
           "  --single-frame         singleFrame = 1 on every frame (no temporal filtering)\n"
           "  --dump                 dumpEnable = 1: the networks write their debug dumps\n"
           "  --config N=FILE        run with FILE as the configuration of network N (0..4), restored after\n"
           "  --out DIR              output folder (default out)\n"
           "  --quiet                no progress bar and no summary\n"
           "  --verbose              the library's log at DEBUG on stderr\n"
           "  --help                 this text\n";
}

bool ParseOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error) {
    options = SimOptions{};
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        const size_t equals = name.find('=');
        if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasValue = true;
        }
        auto takeValue = [&](std::string& out) {
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    error = "option " + name + " needs a value";
                    return false;
                }
                value = args[++i];
            }
            if (value.empty()) {
                error = "option " + name + " needs a value";
                return false;
            }
            out = value;
            return true;
        };
        auto takeNumber = [&](uint64_t maximum, uint64_t minimum, uint64_t& number) {
            std::string text;
            if (!takeValue(text)) {
                return false;
            }
            if (!ParseUnsigned(text, maximum, number) || number < minimum) {
                error = "option " + name + " '" + text + "': expected a whole number from " +
                        std::to_string(minimum) + " to " + std::to_string(maximum);
                return false;
            }
            return true;
        };
        const bool isFlag = name == "--single-frame" || name == "--dump" || name == "--quiet" ||
                            name == "--verbose" || name == "--help" || name == "-h";
        if (isFlag && hasValue) {
            error = "option " + name + " takes no value";
            return false;
        }
        uint64_t number = 0;
        std::string text;
        if (name == "--input") {
            if (!takeValue(options.input)) return false;
        } else if (name == "--meta") {
            if (!takeValue(options.meta)) return false;
        } else if (name == "--image") {
            if (!takeValue(options.image)) return false;
        } else if (name == "--out") {
            if (!takeValue(options.outDir)) return false;
        } else if (name == "--size") {
            if (!takeValue(text) || !ParseSize(text, options, error)) return false;
        } else if (name == "--config") {
            if (!takeValue(text) || !ParseConfig(text, options, error)) return false;
        } else if (name == "--frames") {
            if (!takeNumber(std::numeric_limits<uint32_t>::max(), 1, number)) return false;
            options.frames = static_cast<uint32_t>(number);
        } else if (name == "--camera") {
            if (!takeNumber(std::numeric_limits<uint32_t>::max(), 0, number)) return false;
            options.cameraType = static_cast<uint32_t>(number);
        } else if (name == "--mode") {
            if (!takeNumber(std::numeric_limits<uint32_t>::max(), 0, number)) return false;
            options.captureMode = static_cast<uint32_t>(number);
        } else if (name == "--manual-exposure") {
            if (!takeNumber(std::numeric_limits<uint32_t>::max(), 0, number)) return false;
            options.manualExposureFrom = static_cast<int64_t>(number);
        } else if (name == "--single-frame") {
            options.singleFrame = true;
        } else if (name == "--dump") {
            options.dump = true;
        } else if (name == "--quiet") {
            options.quiet = true;
        } else if (name == "--verbose") {
            options.verbose = true;
        } else if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name.rfind("-", 0) == 0) {
            error = "unknown option '" + name + "'; valid options: " + ValidOptionsText();
            return false;
        } else {
            error = "unexpected argument '" + name + "'; valid options: " + ValidOptionsText();
            return false;
        }
    }
    if (!options.input.empty() && !options.image.empty()) {
        error = "--input and --image exclude each other";
        return false;
    }
    if (!options.input.empty() && options.width == 0) {
        error = "--input needs --size WxH (the raw file has no header)";
        return false;
    }
    if (options.quiet && options.verbose) {
        error = "--quiet and --verbose exclude each other";
        return false;
    }
    return true;
}

}  // namespace KorvelSim
