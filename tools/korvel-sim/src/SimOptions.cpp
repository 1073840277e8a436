/*
 * Turns the command line into a SimOptions, or into one error message. ParseOptions splits an
 * argument into name and value, finds its row in kOptionTable and lets the row's function parse
 * and store the value; rules that involve several options are checked after the last argument. The
 * usage text and the list of valid options are built from the same table, so a new row shows up in
 * both. ExposureGainAt later reads the parsed schedule and relies on the rising frame order that
 * ParseSchedule enforces.
 */
#include "SimOptions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <limits>

namespace KorvelSim {
namespace {

// Accepts digits only, since strtoull by itself would skip leading blanks and take a sign, turning
// -1 into a huge number. `value` is left alone on failure.
bool ParseUnsigned(const std::string& text, uint64_t maximum, uint64_t& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    // strtoull reports overflow through errno but does not clear it on success, so an older error
    // would look like a failure here.
    errno = 0;
    const unsigned long long parsed = std::strtoull(text.c_str(), nullptr, 10);
    if (errno != 0 || parsed > maximum) {
        return false;
    }
    value = parsed;
    return true;
}

// Splits at the first lowercase x: 1920x1080 gives 1920 and 1080, while 1920x1080x2 fails because
// the second part is not all digits. Nothing is stored unless both numbers pass.
bool ParseSize(const std::string& text, SimOptions& options, std::string& error) {
    const size_t cross = text.find('x');
    uint64_t width = 0;
    uint64_t height = 0;
    if (cross == std::string::npos || !ParseUnsigned(text.substr(0, cross), 65535, width) ||
        !ParseUnsigned(text.substr(cross + 1), 65535, height) || width < 2 || height < 1) {
        error = "--size '" + text + "': expected WIDTHxHEIGHT, each 1 to 65535 (width at least 2)";
        return false;
    }
    // Tested apart from the range so that the message can give the reason: 1921x1080 is well
    // formed but would leave a pixel without its pair.
    if (width % 2 != 0) {
        error = "--size '" + text + "': the width must be even (pixels come in pairs)";
        return false;
    }
    options.width = static_cast<uint32_t>(width);
    options.height = static_cast<uint32_t>(height);
    return true;
}

// The character set keeps out what strtod would also accept: blanks, inf, nan and hexadecimal.
// `value` is written even when the result is false, so it must not be used then.
bool ParseReal(const std::string& text, double minimum, double maximum, double& value) {
    if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // `end` must reach the end of the text, or 1-2 would pass as 1. A fraction such as 1/64 is
    // refused earlier, by its slash; it has to be given as 0.015625.
    return errno == 0 && end == text.c_str() + text.size() && value >= minimum && value <= maximum;
}

constexpr double kMinExposure = 1.0 / 64.0;
constexpr double kMaxExposure = 64.0;

// Starts from an empty list, so a repeated option replaces the earlier schedule instead of adding
// to it.
bool ParseSchedule(const std::string& text, SimOptions& options, std::string& error) {
    options.exposureSchedule.clear();
    size_t start = 0;
    // The loop uses <= so that a trailing comma is seen as an empty last step and refused. For
    // 0:1,60:4 (8 characters) start goes 0, 4, 9 and the loop ends.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string step = text.substr(start, comma - start);
        const size_t colon = step.find(':');
        uint64_t frame = 0;
        double gain = 0.0;
        if (colon == std::string::npos ||
            !ParseUnsigned(step.substr(0, colon), std::numeric_limits<uint32_t>::max(), frame) ||
            !ParseReal(step.substr(colon + 1), kMinExposure, kMaxExposure, gain)) {
            error = "--exposure-schedule '" + text +
                    "': expected FRAME:GAIN[,FRAME:GAIN...] with gains from " +
                    "1/64 to 64, e.g. 0:1,60:4,120:0.25";
            return false;
        }
        // Frames must rise strictly: ExposureGainAt stops at the first step that lies ahead, and
        // two steps on one frame would leave the first without effect.
        if (!options.exposureSchedule.empty() && frame <= options.exposureSchedule.back().frame) {
            error = "--exposure-schedule '" + text + "': the frames must rise (" + std::to_string(frame) +
                    " after " + std::to_string(options.exposureSchedule.back().frame) + ")";
            return false;
        }
        options.exposureSchedule.push_back(ExposureStep{static_cast<uint32_t>(frame), gain});
        start = comma + 1;
    }
    return true;
}

// Splits like ParseSchedule, but order and repeats are forgiven: 80,0,80 becomes 0 and 80. An
// empty entry, as in 0,,80, is an error.
bool ParseFrameList(const std::string& text, std::vector<uint32_t>& frames, std::string& error) {
    frames.clear();
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        uint64_t frame = 0;
        if (!ParseUnsigned(text.substr(start, comma - start), std::numeric_limits<uint32_t>::max(), frame)) {
            error =
                "--preview-frames '" + text + "': expected frame numbers separated by commas, e.g. 0,40,80";
            return false;
        }
        if (std::find(frames.begin(), frames.end(), frame) == frames.end()) {
            frames.push_back(static_cast<uint32_t>(frame));
        }
        start = comma + 1;
    }
    std::sort(frames.begin(), frames.end());
    return true;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Adds one choice to `configs` without clearing it, so the option can be repeated to build a set.
// The split is at the first equals sign, so the file name may contain others: 2=a=b.txt means
// network 2 and file a=b.txt.
bool ParseConfig(const std::string& text, std::vector<ConfigChoice>& configs, std::string& error) {
    const size_t equals = text.find('=');
    uint64_t network = 0;
    if (equals == std::string::npos || !ParseUnsigned(text.substr(0, equals), kNetworkCount - 1, network) ||
        equals + 1 == text.size()) {
        error = "--config '" + text + "': expected N=FILE with N from 0 to 4";
        return false;
    }
    // Uniqueness holds within one list only: --config and --b-config fill separate lists, so both
    // may name the same network.
    for (const ConfigChoice& choice : configs) {
        if (choice.network == network) {
            error = "--config: network " + std::to_string(network) + " is given twice";
            return false;
        }
    }
    configs.push_back(ConfigChoice{static_cast<uint32_t>(network), text.substr(equals + 1)});
    return true;
}

}  // namespace

// Judges by the ending first and asks the file system only after that, so a folder whose name ends
// in .raw still counts as RAW.
InputKind InputKindOf(const std::string& path) {
    if (path.empty()) {
        return InputKind::NONE;
    }
    std::string lower = path;
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes;
    // hence the unsigned char parameter.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (EndsWith(lower, ".raw") || EndsWith(lower, ".yuv")) {
        return InputKind::RAW;
    }
    // With an error code is_directory does not throw. A path that does not exist therefore ends up
    // as VIDEO, and the failure is left to whoever opens it.
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
        return InputKind::PICTURES;
    }
    return InputKind::VIDEO;
}

// The last step at or before `index` applies until the next one. Steps multiply the base exposure,
// not each other: with exposure 2 and 0:1,60:4,120:0.25, frame 59 gets 2, frame 60 gets 8 and
// frame 130 gets 0.5. Before the first step the base exposure applies alone.
double ExposureGainAt(const SimOptions& options, uint32_t index) {
    double gain = options.exposure;
    for (const ExposureStep& step : options.exposureSchedule) {
        if (step.frame > index) {
            break;
        }
        gain = options.exposure * step.gain;
    }
    return gain;
}

namespace {

// One row per option: its name, the value it takes (nullptr for a flag), its usage text (lines
// after the first are indented under the first) and what it does with the value.
struct OptionRow {
    const char* name;
    const char* valueName;
    const char* help;
    bool (*apply)(const std::string& name, const std::string& value, SimOptions& options, std::string& error);
};

// Adds a lower limit and a message with the option's name to ParseUnsigned. --frames passes 1 as
// the minimum, so 0 is refused there, while --camera and --mode allow it.
bool TakeUint32(const std::string& name, const std::string& text, uint64_t minimum, uint32_t& out,
                std::string& error) {
    const uint64_t maximum = std::numeric_limits<uint32_t>::max();
    uint64_t number = 0;
    if (!ParseUnsigned(text, maximum, number) || number < minimum) {
        error = "option " + name + " '" + text + "': expected a whole number from " +
                std::to_string(minimum) + " to " + std::to_string(maximum);
        return false;
    }
    out = static_cast<uint32_t>(number);
    return true;
}

using Use = const std::string&;

// The order of the rows is the order in the usage text and in the list of valid options. In the
// short rows the comma operator stores the value and then returns true, as a plain assignment
// cannot fail. Rows that can refuse a value must set the error themselves, because ParseOptions
// passes it on unchanged.
const OptionRow kOptionTable[] = {
    {"--input", "FILE|DIR",
     "a video (any format OpenCV decodes, mp4 included), a folder of\n"
     "pictures, or raw packed 10-bit YUV 4:2:2 frames (.raw/.yuv, needs --size)",
     [](Use, Use value, SimOptions& o, std::string&) { return o.input = value, true; }},
    {"--size", "WxH", "frame size of --input; scales the scenario and --image",
     [](Use, Use value, SimOptions& o, std::string& error) { return ParseSize(value, o, error); }},
    {"--meta", "FILE", "JSON Lines, one object per frame, keys = input record field names",
     [](Use, Use value, SimOptions& o, std::string&) { return o.meta = value, true; }},
    {"--image", "FILE", "PNG or JPEG: a clip made by an exposure sweep of the photograph",
     [](Use, Use value, SimOptions& o, std::string&) { return o.image = value, true; }},
    {"--frames", "N", "at most N frames (scenario: up to 300; image sweep: default 90)",
     [](Use name, Use value, SimOptions& o, std::string& error) {
         return TakeUint32(name, value, 1, o.frames, error);
     }},
    {"--exposure", "GAIN", "gain in linear light on a video, pictures or --image (1/64 to 64)",
     [](Use, Use value, SimOptions& o, std::string& error) {
         // Parses straight into the options; a refused value may remain there, which is harmless
         // only because parsing then ends with an error.
         if (!ParseReal(value, kMinExposure, kMaxExposure, o.exposure)) {
             error = "--exposure '" + value + "': expected a gain from 1/64 to 64 (linear light)";
             return false;
         }
         return true;
     }},
    {"--exposure-schedule", "F:G,...", "FRAME:GAIN steps on top of --exposure, e.g. 0:1,60:4,120:0.25",
     [](Use, Use value, SimOptions& o, std::string& error) { return ParseSchedule(value, o, error); }},
    {"--camera", "N", "cameraType of the handle and of every frame (default 0, main camera)",
     [](Use name, Use value, SimOptions& o, std::string& error) {
         return TakeUint32(name, value, 0, o.cameraType, error);
     }},
    {"--mode", "N", "captureMode of the handle (default 0; 2 professional, 8, 47)",
     [](Use name, Use value, SimOptions& o, std::string& error) {
         return TakeUint32(name, value, 0, o.captureMode, error);
     }},
    {"--manual-exposure", "FRAME", "manual exposure (MISO, MShutter, manualAERatio = 1) from FRAME on",
     [](Use name, Use value, SimOptions& o, std::string& error) {
         // Goes through a local variable, so that manualExposureFrom is set only by a valid
         // number.
         uint32_t frame = 0;
         if (!TakeUint32(name, value, 0, frame, error)) {
             return false;
         }
         o.manualExposureFrom = frame;
         return true;
     }},
    {"--single-frame", nullptr, "singleFrame = 1 on every frame (no temporal filtering)",
     [](Use, Use, SimOptions& o, std::string&) { return o.singleFrame = true; }},
    {"--dump", nullptr, "dumpEnable = 1: the networks write their debug dumps",
     [](Use, Use, SimOptions& o, std::string&) { return o.dump = true; }},
    {"--config", "N=FILE", "run with FILE as the configuration of network N (0..4), restored after",
     [](Use, Use value, SimOptions& o, std::string& error) { return ParseConfig(value, o.configs, error); }},
    {"--config-dir", "DIR", "every NetConfigLtm*.txt in DIR, as --config",
     [](Use, Use value, SimOptions& o, std::string&) { return o.configDir = value, true; }},
    {"--b-config", "N=FILE", "A/B: run a second time with this set and compare",
     [](Use, Use value, SimOptions& o, std::string& error) { return ParseConfig(value, o.configsB, error); }},
    {"--b-config-dir", "DIR", "A/B: every NetConfigLtm*.txt in DIR as the second set",
     [](Use, Use value, SimOptions& o, std::string&) { return o.configDirB = value, true; }},
    {"--batch", "DIR", "every clip, picture folder and picture in DIR: one run and folder each",
     [](Use, Use value, SimOptions& o, std::string&) { return o.batch = value, true; }},
    {"--tone-video", "avi|png", "before/after of every frame: tonemapped.avi (MJPG) or PNG per frame",
     [](Use, Use value, SimOptions& o, std::string& error) {
         if (value == "avi") {
             o.toneVideo = ToneVideo::AVI;
         } else if (value == "png") {
             o.toneVideo = ToneVideo::PNG;
         } else {
             error = "--tone-video '" + value + "': expected avi or png";
             return false;
         }
         return true;
     }},
    {"--preview-frames", "F,...", "frames of the previews, e.g. 0,40,80",
     [](Use, Use value, SimOptions& o, std::string& error) {
         return ParseFrameList(value, o.previewFrames, error);
     }},
    {"--check-config", "FILE|DIR", "check a configuration file (or a folder's set), prove it runs, exit",
     [](Use, Use value, SimOptions& o, std::string&) { return o.checkConfig = value, true; }},
    {"--replay", "DIR", "reproduce a device's curves from its debug-dump folder DIR (with --config-dir)",
     [](Use, Use value, SimOptions& o, std::string&) { return o.replay = value, true; }},
    {"--notes", nullptr, "--check-config: also the notes (keys out of order, keys not given)",
     [](Use, Use, SimOptions& o, std::string&) { return o.notes = true; }},
    {"--json", nullptr, "--check-config: the findings as one JSON object",
     [](Use, Use, SimOptions& o, std::string&) { return o.json = true; }},
    {"--aelv", "N", "aeLV of frames without metadata (default 250: daylight, no darkening)",
     [](Use name, Use value, SimOptions& o, std::string& error) {
         uint32_t level = 0;
         if (!TakeUint32(name, value, 0, level, error)) {
             return false;
         }
         // TakeUint32 allows up to 4294967295, but the level is stored as a signed 32-bit number.
         if (level > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
             error = "option " + name + " '" + value + "': expected a whole number from 0 to 2147483647";
             return false;
         }
         o.aeLV = static_cast<int32_t>(level);
         // Records that the level was given, which the number alone cannot show when it equals the
         // default.
         o.aeLVGiven = true;
         return true;
     }},
    {"--out", "DIR", "output folder (default out)",
     [](Use, Use value, SimOptions& o, std::string&) { return o.outDir = value, true; }},
    {"--quiet", nullptr, "only errors and the summary",
     [](Use, Use, SimOptions& o, std::string&) { return o.quiet = true; }},
    {"--verbose", nullptr, "the library's log at DEBUG on stderr",
     [](Use, Use, SimOptions& o, std::string&) { return o.verbose = true; }},
    {"--version", nullptr, "the version and commit this program was built from",
     [](Use, Use, SimOptions& o, std::string&) { return o.version = true; }},
    {"--help", nullptr, "this text", [](Use, Use, SimOptions& o, std::string&) { return o.help = true; }},
};

// Returns a pointer into the static table, or null for an unknown name. The alias -h is resolved
// only here, so neither the usage text nor the list of options shows it.
const OptionRow* FindOption(const std::string& name) {
    const std::string canonical = name == "-h" ? "--help" : name;
    for (const OptionRow& row : kOptionTable) {
        if (canonical == row.name) {
            return &row;
        }
    }
    return nullptr;
}

std::string Synopsis(const OptionRow& row) {
    return row.valueName == nullptr ? std::string(row.name) : std::string(row.name) + " " + row.valueName;
}

}  // namespace

std::string ValidOptionsText() {
    std::string text;
    for (const OptionRow& row : kOptionTable) {
        text += (text.empty() ? "" : ", ") + Synopsis(row);
    }
    return text;
}

std::string UsageText() {
    size_t helpColumn = 0;
    for (const OptionRow& row : kOptionTable) {
        // The 4 covers two blanks before the option and at least two after it. The longest entry,
        // --exposure-schedule F:G,..., has 27 characters, which puts the help text at column 31.
        helpColumn = std::max(helpColumn, Synopsis(row).size() + 4);
    }
    std::string text =
        "usage: korvel-sim [options]\n"
        "Runs frames through libKorvel.so as the camera service does and writes curves, plots "
        "and previews.\n"
        "Without an input it runs the built-in scenario (1920x1080, 300 frames).\n"
        "\n";
    for (const OptionRow& row : kOptionTable) {
        std::string left = "  " + Synopsis(row);
        left.resize(helpColumn, ' ');
        std::string help = row.help;
        // Indents the continuation lines. The search resumes behind the newline just handled, so
        // it passes over the inserted blanks to the next one.
        for (size_t line = help.find('\n'); line != std::string::npos; line = help.find('\n', line + 1)) {
            help.insert(line + 1, std::string(helpColumn, ' '));
        }
        text += left + help + "\n";
    }
    return text;
}

// Stops at the first error, which leaves `options` partly filled, so they count only when the
// result is true. --help and --version merely set a flag here: the remaining arguments and the
// checks at the end still apply.
bool ParseOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error) {
    // Nothing carries over from an earlier call. Within one call a repeated plain option
    // overwrites: --frames 5 --frames 9 gives 9.
    options = SimOptions{};
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        const size_t equals = name.find('=');
        // Only the first equals sign separates, so --config=2=a.txt yields --config and 2=a.txt.
        // Names without two dashes are not split: -h=1 is looked up whole and is unknown.
        if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasValue = true;
        }
        const OptionRow* row = FindOption(name);
        if (row == nullptr) {
            error = std::string(name.rfind("-", 0) == 0 ? "unknown option '" : "unexpected argument '") +
                    name + "'; valid options: " + ValidOptionsText();
            return false;
        }
        const bool takesValue = row->valueName != nullptr;
        if (!takesValue && hasValue) {
            error = "option " + name + " takes no value";
            return false;
        }
        if (takesValue && !hasValue) {
            if (i + 1 >= args.size()) {
                error = "option " + name + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like: --out --quiet makes --quiet the
            // folder name. Advancing i keeps it from being read as an option too.
            value = args[++i];
        }
        // Catches --out= as well as a separate empty argument. The checks below read an empty
        // string as "not given", so an empty value must not get through.
        if (takesValue && value.empty()) {
            error = "option " + name + " needs a value";
            return false;
        }
        if (!row->apply(name, value, options, error)) {
            return false;
        }
    }
    // These checks wait until the whole line is read, so the order of the options does not matter.
    if (!options.input.empty() && !options.image.empty()) {
        error = "--input and --image exclude each other";
        return false;
    }
    const InputKind kind = InputKindOf(options.input);
    // A width of 0 means that no size was given, since ParseSize stores nothing below 2.
    if (kind == InputKind::RAW && options.width == 0) {
        error = "--input needs --size WxH (the raw file has no header)";
        return false;
    }
    // An explicit --exposure 1 changes nothing and passes with any input, whereas a schedule
    // counts as exposure even if its gains are all 1.
    const bool exposed = options.exposure != 1.0 || !options.exposureSchedule.empty();
    // With kind NONE the frames come from the scenario unless --image or --batch names another
    // source, so those two are tested as well.
    if (exposed && (kind == InputKind::RAW ||
                    (kind == InputKind::NONE && options.image.empty() && options.batch.empty()))) {
        error = std::string("--exposure and --exposure-schedule apply to videos, pictures and --image; ") +
                (kind == InputKind::RAW ? "raw frames are used as they are"
                                        : "the built-in scenario has its own exposure story");
        return false;
    }
    if (!options.batch.empty() &&
        (!options.input.empty() || !options.image.empty() || !options.meta.empty())) {
        error = "--batch excludes --input, --image and --meta (each clip of the folder is its own input)";
        return false;
    }
    if (!options.batch.empty() && options.IsAb()) {
        error = "--batch and --b-config exclude each other";
        return false;
    }
    if (options.quiet && options.verbose) {
        error = "--quiet and --verbose exclude each other";
        return false;
    }
    return true;
}

}  // namespace KorvelSim
