/*
 * Runs the library over frames from a video, a picture folder, raw frames, a photograph or a
 * built-in scenario, and writes curves, plots and a report into an output folder. RunSimulator
 * parses the options, picks one mode and resolves the configuration files. A plain run calls
 * RunOne directly, A/B calls it twice through RunAbInto, and a batch does either in one child
 * process per input. RunRequest carries what a run needs and RunOutcome what it gave, even after a
 * failure. Outputs are staged first and appear with the final commit, so a stopped run leaves
 * none.
 */
#include "Simulator.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "AbCompare.h"
#include "ChildJobs.h"
#include "ConfigCheck.h"
#include "ConfigDiff.h"
#include "ConfigOverride.h"
#include "ConfigProof.h"
#include "CurvesCsv.h"
#include "DeviceConfigLock.h"
#include "FramePipeline.h"
#include "InputPaths.h"
#include "Interrupt.h"
#include "LibraryDriver.h"
#include "MetaReader.h"
#include "OutputFolder.h"
#include "Packer10Bit.h"
#include "PhotoSweepSource.h"
#include "Plots.h"
#include "Previews.h"
#include "ProgressBar.h"
#include "Provenance.h"
#include "QuietStderr.h"
#include "RawFileSource.h"
#include "Report.h"
#include "RunSummary.h"
#include "ScenarioSource.h"
#include "ScenarioTimeline.h"
#include "SimOptions.h"
#include "ToneVideo.h"
#include "VideoSource.h"
#include "replay/Replay.h"

#ifndef KORVEL_SIM_DEVICE_ROOT
// A build can define this; DeviceDataState puts it in front of data/vendor/camera to find the
// library's state files.
#define KORVEL_SIM_DEVICE_ROOT ""
#endif

namespace KorvelSim {
namespace {

namespace fs = std::filesystem;

// Exit codes: 1 when a run or a check fails, 2 for a bad command line, and 128 plus the signal
// number after an interrupt.
constexpr int kExitRunError = 1;
constexpr int kExitUsage = 2;
constexpr size_t kPreviewCount = 4;

// Prints the error and hands the code back, so that a caller can report and return in one
// statement. It does not look at --quiet, unlike Warn.
int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "korvel-sim: error: %s\n", message.c_str());
    return code;
}

void Note(const std::string& message) { std::fprintf(stderr, "korvel-sim: note: %s\n", message.c_str()); }

// One run of the library over one source, into one output folder.
struct RunRequest {
    // The callers fill the first five members by position in braces, so their order here must stay
    // as it is. The members after them have defaults and are set by name.
    SimOptions options;                 // the source and the per-frame choices
    std::vector<ConfigChoice> configs;  // resolved configuration set
    std::string outDir;
    std::string commandLine;
    std::string title;
    bool progress = true;  // the progress bar (off in batch children, which run side by side)
    // Threads drawing the tone video beside the library's calls; batch children share the cores.
    size_t drawThreads = std::min<size_t>(6, std::max(2u, std::thread::hardware_concurrency()) - 1);
    size_t configWarnings = 0;              // found by the check before the run
    const char* configOption = "--config";  // where the configurations came from, for messages
};

// RunOne fills this step by step, so after a failure it still holds the records and previews
// reached by then. The batch index and the A/B comparison read it once the run has returned.
struct RunOutcome {
    std::vector<FrameRecord> records;
    // Keyed by frame number and therefore sorted, which lets WriteAbThumbnails take the middle
    // entry by position.
    std::map<uint32_t, std::vector<uint8_t>> previews;  // packed frames of the preview frames
    uint32_t width = 0;
    uint32_t height = 0;
    std::string summary;
    std::string source;
    std::string error;                     // the error line of a failed run
    std::vector<ConfigCopy> configCopies;  // the configurations the handle read
    bool written = false;                  // the outputs are in place (a refusal may still fail the run)

    // Keeps the message besides printing it: the A/B code and the batch index repeat it later,
    // when the line on stderr is out of their reach.
    int Failed(int code, const std::string& message) {
        error = message;
        return Fail(code, message);
    }
    // A record counts as refused when its result is not 0.
    size_t Refused() const {
        return static_cast<size_t>(std::count_if(
            records.begin(), records.end(), [](const FrameRecord& record) { return record.result != 0; }));
    }
    // The first refused frame's number and the library's words for it; empty when none was refused.
    std::string FirstRefusal() const {
        for (const FrameRecord& record : records) {
            if (record.result != 0) {
                return "frame " + std::to_string(record.frame) + ", result " + std::to_string(record.result) +
                       ": " + (record.error.empty() ? std::string("no error line logged") : record.error);
            }
        }
        return {};
    }
};

// Picks the source by precedence: --input by its kind, then the photograph, then the built-in
// scenario. Returns null with `error` set when the source cannot be opened. `code` starts as a run
// error, and a --frames value beyond the scenario's length turns it into a usage error.
std::unique_ptr<FrameSource> OpenSource(const SimOptions& options, std::string& error, int& code) {
    code = kExitRunError;
    const InputKind kind = InputKindOf(options.input);
    if (kind == InputKind::RAW) {
        auto raw = std::make_unique<RawFileSource>();
        if (!raw->Open(options.input, options.width, options.height, options.frames, error)) {
            return nullptr;
        }
        return raw;
    }
    if (kind == InputKind::VIDEO || kind == InputKind::PICTURES) {
        auto stream = std::make_unique<PictureStreamSource>();
        const bool opened =
            kind == InputKind::VIDEO ? stream->OpenVideo(options, error) : stream->OpenFolder(options, error);
        if (!opened) {
            return nullptr;
        }
        return stream;
    }
    if (!options.image.empty()) {
        auto photo = std::make_unique<PhotoSweepSource>();
        if (!photo->Open(options.image, options.width, options.height, options.frames, error)) {
            return nullptr;
        }
        photo->SetExposure(options);
        return photo;
    }
    if (options.frames > kScenarioFrames) {
        code = kExitUsage;
        error = "--frames " + std::to_string(options.frames) + ": the built-in scenario has " +
                std::to_string(kScenarioFrames) + " frames";
        return nullptr;
    }
    // Width and height fall back separately, so giving one of them keeps the scenario's default
    // for the other.
    const uint32_t width = options.width != 0 ? options.width : kScenarioDefaultWidth;
    const uint32_t height = options.height != 0 ? options.height : kScenarioDefaultHeight;
    return std::make_unique<ScenarioSource>(width, height,
                                            options.frames != 0 ? options.frames : kScenarioFrames);
}

bool IsScenario(const SimOptions& options) { return options.input.empty() && options.image.empty(); }

// Chooses the frames that get a before-after picture. Frames named by the user win, and those past
// the end of the run are dropped silently; if that drops all of them, the result is empty and does
// not fall back to the automatic choice. The scenario's own list comes next, then an even spread.
std::vector<uint32_t> PreviewFrames(const SimOptions& options, uint32_t frameCount) {
    std::vector<uint32_t> frames;
    if (!options.previewFrames.empty()) {
        for (uint32_t frame : options.previewFrames) {
            if (frame < frameCount) {
                frames.push_back(frame);
            }
        }
        return frames;
    }
    if (IsScenario(options)) {
        for (uint32_t frame : kScenarioPreviewFrames) {
            if (frame < frameCount) {
                frames.push_back(frame);
            }
        }
        if (!frames.empty()) {
            return frames;
        }
    }
    const size_t count = std::min<size_t>(kPreviewCount, frameCount);
    for (size_t k = 0; k < count; ++k) {
        // Takes the middle of each of `count` equal parts. With 12 frames and 4 previews the
        // numerators 12, 36, 60 and 84 divided by 8 give frames 1, 4, 7 and 10. An empty run has
        // count 0, so the loop and its division are not reached.
        const uint32_t frame = static_cast<uint32_t>((2 * k + 1) * frameCount / (2 * count));
        if (frames.empty() || frames.back() != frame) {
            frames.push_back(frame);
        }
    }
    return frames;
}

// Eight frames spread over the run, first and last included, for the filmstrip.
std::vector<uint32_t> FilmstripFrames(uint32_t frameCount) {
    constexpr uint32_t kCells = 8;
    std::vector<uint32_t> frames;
    for (uint32_t k = 0; k < kCells && frameCount > 0; ++k) {
        // Dividing by one less than the cell count puts the last cell on the last frame: 100
        // frames give 0, 14, 28, 42, 56, 70, 84 and 99. With 8 frames or fewer, k itself is the
        // frame, and the test below drops the values of k beyond the run.
        const uint32_t frame = frameCount <= kCells ? k : k * (frameCount - 1) / (kCells - 1);
        if (frame < frameCount && (frames.empty() || frames.back() != frame)) {
            frames.push_back(frame);
        }
    }
    return frames;
}

std::string FrameFileName(const char* prefix, uint32_t frame) {
    char name[48];
    // Pads to at least four digits, so the names sort in frame order up to 9999: frame 12 ends in
    // 0012.png, frame 12345 in 12345.png.
    std::snprintf(name, sizeof(name), "%s%04u.png", prefix, frame);
    return name;
}

std::string PreviewNote(const FrameRecord& record) {
    return record.result == 0 ? "net " + std::to_string(record.netIndex) + ", Tms with Csp/Csn"
                              : "refused, result " + std::to_string(record.result);
}

// Writes the configuration copies, the text files, the plots and the preview pictures to staged
// paths and stops at the first failure, with its reason in `error`. The commit is left to
// CommitWithReport, so a failure here puts no half-finished set in place.
bool WritePlotsAndPreviews(OutputFolder& folder, const RunOutcome& outcome, std::string& error) {
    const std::vector<FrameRecord>& records = outcome.records;
    for (const ConfigCopy& copy : outcome.configCopies) {
        // A configuration marked missing has no content to copy, but it is still passed to
        // ProvenanceText below.
        if (!copy.missing && !WriteTextFile(folder.Stage(ConfigCopyName(copy.name)), copy.content, error)) {
            return false;
        }
    }
    if (!WriteTextFile(folder.Stage(kProvenanceName), ProvenanceText(outcome.configCopies), error) ||
        !WriteTextFile(folder.Stage(kCurvesCsvName), CurvesCsvText(records), error) ||
        !WriteToneCurves(folder.Stage(kToneCurvesName), records, error) ||
        !WriteToneCurvesAuto(folder.Stage(kToneCurvesAutoName), records, error) ||
        !WriteToneMap(folder.Stage(kToneMapName), records, error) ||
        !WriteSaturationCurves(folder.Stage(kSaturationCurvesName), records, error) ||
        !WriteSaturationCurvesAuto(folder.Stage(kSaturationCurvesAutoName), records, error) ||
        !WritePeriodNetwork(folder.Stage(kPeriodNetworkName), records, error) ||
        !WriteMetadataPlot(folder.Stage(kMetadataName), records, error)) {
        return false;
    }
    for (const auto& [frame, packed] : outcome.previews) {
        // The preview's frame number is used directly as an index, which relies on RunOne pushing
        // one record per frame in order from frame 0.
        const FrameRecord& record = records[frame];
        // A refused frame has no curves to apply, so a null pointer is passed for them and the
        // note gives the result code instead of the network.
        if (!WritePreview(folder.Stage(FrameFileName(kPreviewPrefix, frame)), packed.data(), outcome.width,
                          outcome.height, frame, record.result == 0 ? &record.curves : nullptr,
                          PreviewNote(record), error)) {
            return false;
        }
    }
    return true;
}

// Fills the parts that the run, A/B and batch reports share. The banner, the lead HTML and the
// table are set by the caller afterwards, and the file list by CommitWithReport.
ReportContent MakeReport(const std::string& title, const std::string& commandLine, const std::string& summary,
                         const std::vector<ReportLink>& subpages) {
    ReportContent content;
    content.title = title;
    content.commandLine = commandLine;
    content.summary = summary;
    content.subpages = subpages;
    return content;
}

// Stages report.html over everything staged so far, then commits the folder.
bool CommitWithReport(OutputFolder& folder, const ReportContent& base, std::string& summary,
                      std::string& error) {
    // Works on a copy, so the caller's report keeps its summary without the output list. RunBatch
    // uses the same report for its index page and for report.html.
    ReportContent content = base;
    content.files = folder.StagedNames();
    // Added by hand because the report is not staged yet when the names are collected, while its
    // own file list has to include it.
    content.files.push_back(kReportName);
    content.summary += "outputs in " + folder.Dir() + "/:";
    for (const std::string& name : content.files) {
        // rfind with position 0 tests whether the name starts with the prefix. The pictures of a
        // PNG tone video are left out here, as there is one per frame, and a single pattern stands
        // for them below.
        if (name.rfind(kToneFramePrefix, 0) != 0) {
            content.summary += " " + name;
        }
    }
    if (std::any_of(content.files.begin(), content.files.end(),
                    [](const std::string& name) { return name.rfind(kToneFramePrefix, 0) == 0; })) {
        content.summary += " tonemapped_NNNN.png (every frame)";
    }
    content.summary += "\n";
    // Handed out before the write, so `summary` is already replaced when writing or committing
    // fails. The commit runs only if the report was written.
    summary = content.summary;
    return WriteTextFile(folder.Stage(kReportName), ReportHtml(content), error) && folder.Commit(error);
}

// The full check of every configuration of a run, before anything is written: errors stop the
// run with a line that names the option the file came from; warnings are printed and counted.
bool PrecheckConfigs(const std::vector<ConfigChoice>& configs, const std::vector<ConfigChoice>& singles,
                     const char* option, bool quiet, size_t& warnings, std::string& error) {
    // The count covers this set alone, so A and B get separate totals. Checking stops at the first
    // file with an error, and the files after it are not looked at.
    warnings = 0;
    for (const ConfigChoice& choice : configs) {
        // Finds out whether the file was given singly or came from the folder, so that the error
        // names the option the user typed: "--config 2=net.txt" for the one, "--config-dir: " and
        // the path for the other.
        const bool single = std::any_of(singles.begin(), singles.end(), [&](const ConfigChoice& given) {
            return given.network == choice.network && given.file == choice.file;
        });
        const std::string named =
            single ? std::string(option) + " " + std::to_string(choice.network) + "=" + choice.file
                   : std::string(option) + "-dir: " + choice.file;
        // The whole set goes along with each file, because some rules span several files.
        const ConfigReport report = CheckConfigFully(choice.file, static_cast<int>(choice.network), configs);
        if (!report.readable) {
            error = named + ": cannot read the file";
            return false;
        }
        std::string firstError;
        for (const ConfigFinding& finding : report.findings) {
            // A finding with a line number gets it as a suffix, such as ":14"; a finding about the
            // file as a whole gets none.
            const std::string where = finding.line > 0 ? ":" + std::to_string(finding.line) : std::string();
            if (finding.severity == ConfigFinding::NOTE) {
                continue;
            }
            // Keeps the first error but goes on through the findings, so the user sees the other
            // problems of this file in the same run.
            if (finding.severity == ConfigFinding::ERROR && firstError.empty()) {
                firstError = named + where + ": " + finding.text;
            }
            ++warnings;
            if (!quiet) {
                std::fprintf(stderr, "korvel-sim: warning: %s%s: %s\n", choice.file.c_str(), where.c_str(),
                             finding.text.c_str());
            }
        }
        if (!firstError.empty()) {
            error = firstError;
            return false;
        }
    }
    return true;
}

// Warnings are muted by --quiet; errors from Fail and lines from Note are not.
void Warn(const SimOptions& options, const std::string& message) {
    if (!options.quiet) {
        std::fprintf(stderr, "korvel-sim: warning: %s\n", message.c_str());
    }
}

// Settings that the run would take in silence although they change nothing.
void WarnAboutIneffectiveSettings(const SimOptions& options, const std::vector<ConfigChoice>& configs) {
    // Lists the networks that a handle of this camera type and capture mode creates. A
    // configuration for a network outside the list would be put in place and then read by nobody,
    // so it gets a warning but does not stop the run.
    const std::vector<uint32_t> created = NetworksOfHandle(options.cameraType, options.captureMode);
    std::string createdText;
    for (uint32_t network : created) {
        createdText += (createdText.empty() ? "" : ", ") + std::to_string(network);
    }
    for (const ConfigChoice& choice : configs) {
        if (std::find(created.begin(), created.end(), choice.network) == created.end()) {
            Warn(options, "configuration of network " + std::to_string(choice.network) + " (" + choice.file +
                              ") takes no effect: a handle of camera type " +
                              std::to_string(options.cameraType) + " and capture mode " +
                              std::to_string(options.captureMode) + " creates networks " + createdText);
        }
    }
    const uint32_t camera = options.cameraType;
    if (camera > 6) {
        Warn(options,
             "--camera " + std::to_string(camera) +
                 ": no camera type the library knows (0 main, 1 wide, 2 tele, 4 and 5 front; 3 and 6 "
                 "are refused); it gets no camera-specific treatment");
    }
    const uint32_t mode = options.captureMode;
    if (mode != 0 && mode != 2 && mode != 8 && mode != 47) {
        Warn(options,
             "--mode " + std::to_string(mode) +
                 ": no capture mode the library treats apart (2 professional, 8 network 0 only, 47 faces "
                 "ignored); it runs as mode 0");
    }
    // The scenario is in use when there is no input, no photograph and no batch. A batch is
    // excluded because its options have no input yet, although each item will get one.
    if (options.aeLVGiven && options.input.empty() && options.image.empty() && options.batch.empty()) {
        Warn(options, "--aelv takes no effect: the built-in scenario sets its own aeLV");
    } else if (options.aeLVGiven && !options.meta.empty()) {
        Warn(options, "--aelv applies only to frames whose --meta line has no aeLV");
    }
    if ((options.notes || options.json) && options.checkConfig.empty()) {
        Warn(options,
             std::string(options.notes ? "--notes" : "--json") + " takes no effect without --check-config");
    }
}

// --config and --config-dir into one set; a --config entry wins over the folder's file.
bool ResolveConfigs(const std::vector<ConfigChoice>& single, const std::string& dir,
                    std::vector<ConfigChoice>& configs, std::string& error) {
    // The single files go in first and the folder then fills the networks that are still free.
    // With --config 1=x and a folder holding networks 0, 1 and 2, the set becomes 1=x, then 0 and
    // 2 from the folder.
    configs = single;
    if (dir.empty()) {
        return true;
    }
    // Passing an error_code selects the overloads of the filesystem calls that do not throw; an
    // unreadable path then counts as not being a folder.
    std::error_code code;
    if (!fs::is_directory(dir, code)) {
        error = "configuration folder " + dir +
                (fs::exists(dir, code) ? " is a file, not a folder" : " does not exist");
        return false;
    }
    // A device tree (such as another build's BUILD_DIR/device) holds its files in the fixed folder.
    fs::path folder = dir;
    const fs::path inTree = folder / "chip_prod/etc/camera/cnnmodel/korvel";
    if (fs::is_directory(inTree, code)) {
        folder = inTree;
    }
    size_t found = 0;
    for (uint32_t network = 0; network < kNetworkCount; ++network) {
        const fs::path file = folder / NetworkConfigName(network);
        if (!fs::is_regular_file(file, code)) {
            continue;
        }
        // Counted even when a --config entry replaces the file, so a folder whose files are all
        // overridden is not reported as empty.
        ++found;
        if (std::none_of(configs.begin(), configs.end(),
                         [network](const ConfigChoice& choice) { return choice.network == network; })) {
            configs.push_back(ConfigChoice{network, file.string()});
        }
    }
    if (found == 0) {
        error = "configuration folder " + dir + " holds no NetConfigLtm*.txt";
        return false;
    }
    return true;
}

// The library's files that carry state from one handle to the next; A and B start from the same.
class DeviceDataState {
public:
    // Reads both files when the object is made, so it must be constructed before the first run
    // touches them. RunAbInto makes it ahead of run A.
    DeviceDataState() {
        for (const char* name : {"korvel_face_info.txt", "korvel_curves.txt"}) {
            const fs::path path = fs::path(KORVEL_SIM_DEVICE_ROOT) / "data/vendor/camera" / name;
            std::ifstream in(path, std::ios::binary);
            std::stringstream content;
            content << in.rdbuf();
            // A file that cannot be opened is recorded as not existing, and Restore will then
            // delete whatever a run left at that path.
            mSaved.push_back({path, in.is_open(), content.str()});
        }
    }
    // Brings the files back to the state at construction: old content is written over the present
    // one, and a file that was not there is removed. RunAbInto calls it between A and B. Without
    // it, B would start from what A left behind and the two could differ for that reason alone.
    void Restore() const {
        for (const Saved& saved : mSaved) {
            std::error_code code;
            if (saved.existed) {
                std::ofstream(saved.path, std::ios::binary | std::ios::trunc) << saved.content;
            } else {
                fs::remove(saved.path, code);
            }
        }
    }

private:
    struct Saved {
        fs::path path;
        bool existed;
        std::string content;
    };
    std::vector<Saved> mSaved;
};

// "every frame (12) was refused" or "3 of 12 frames were refused", with the first refusal.
std::string RefusalText(const RunOutcome& outcome) {
    // Expects at least one refused frame. With none, FirstRefusal is empty, and a run without
    // records would read as "every frame (0) was refused". Both callers test the count first.
    const size_t refused = outcome.Refused();
    const size_t total = outcome.records.size();
    const std::string count =
        refused == total ? "every frame (" + std::to_string(total) + ") was refused"
                         : std::to_string(refused) + " of " + std::to_string(total) + " frames were refused";
    return count + "; first " + outcome.FirstRefusal();
}

std::string RefusalBanner(const RunOutcome& outcome) {
    return outcome.Refused() == 0 ? std::string() : RefusalText(outcome);
}

// A run stopped by a signal: everything it staged and the folders it made go with the objects
// that own them, on the way out.
int Interrupted(uint32_t framesDone, uint32_t frameCount) {
    // Returns 128 plus the signal number, as shells do: SIGINT is 2 and gives 130.
    const int signalNumber = PendingInterrupt();
    std::fprintf(stderr, "korvel-sim: interrupted by %s after %u of %u frames: no outputs written\n",
                 SignalName(signalNumber), framesDone, frameCount);
    return 128 + signalNumber;
}

// Carries a run from opening the source to the commit and returns the exit code. The order
// matters: the source and metadata are checked before the output folder is prepared, the
// configurations are in place only while the handle is created, and the handle is destroyed before
// plots are written. Early returns rely on the local objects to clean up.
int RunOne(const RunRequest& request, RunOutcome& outcome) {
    // Lives for the whole function, whose later steps poll PendingInterrupt instead of being cut
    // off in the middle of a write.
    const InterruptibleRun interruptible;
    const SimOptions& options = request.options;
    std::string error;
    int code = 0;
    std::unique_ptr<FrameSource> source = OpenSource(options, error, code);
    if (!source) {
        return outcome.Failed(code, error);
    }
    uint32_t frameCount = source->FrameCount();
    MetaFile metaFile;
    if (!options.meta.empty()) {
        if (!metaFile.Read(options.meta, error)) {
            return outcome.Failed(kExitRunError, error);
        }
        // A frame without its metadata line is an error, found before anything is written. Surplus
        // lines are accepted, so a shorter --frames can use the metadata of the full clip.
        if (metaFile.LineCount() < frameCount) {
            return outcome.Failed(kExitRunError, options.meta + " has " +
                                                     std::to_string(metaFile.LineCount()) + " lines for " +
                                                     std::to_string(frameCount) + " frames");
        }
    }
    const size_t configWarnings = request.configWarnings;

    OutputFolder folder;
    if (!folder.Prepare(request.outDir, error)) {
        return outcome.Failed(kExitRunError, error);
    }
    // Installed before the first override, so that a signal arriving while the files are replaced
    // finds the restore in place.
    ConfigOverride::InstallSignalRestore();
    DeviceConfigLock configLock;
    // A run with its own configurations replaces files that other runs read, so it needs the lock
    // alone. A run on the installed files only reads them and can share the lock with others like
    // it.
    const DeviceConfigLock::Mode lockMode =
        request.configs.empty() ? DeviceConfigLock::Mode::SHARED : DeviceConfigLock::Mode::EXCLUSIVE;
    if (!configLock.Acquire(DeviceConfigDir(), lockMode, error)) {
        return outcome.Failed(kExitRunError, error);
    }
    // Taken under the lock, so that another run's overrides cannot end up in the copies. These
    // copies feed the provenance file and the A/B configuration diff.
    outcome.configCopies = CopyConfigsInEffect(request.configs);
    ConfigOverride overrides(DeviceConfigDir());
    for (const ConfigChoice& choice : request.configs) {
        std::string note;
        if (!overrides.Apply(choice.network, choice.file, error, note)) {
            return outcome.Failed(kExitRunError, error);
        }
        if (!note.empty()) {
            Note(note);
        }
    }

    LibraryDriver driver(options.verbose);
    // The empty braces set the fields that are not assigned below to zero.
    KorvelInitInfo init{};
    init.cameraType = options.cameraType;
    init.rawWidth = source->Width();
    init.rawHeight = source->Height();
    init.dumpEnable = options.dump ? 1 : 0;
    init.captureMode = options.captureMode;
    std::string runtimeText;  // the runtime's own lines while it loads the models
    bool created = false;
    {
        // Capturing ends with this block, so the text is complete and stderr works again when it
        // is printed below. When creation fails it is printed even under --quiet, as it may hold
        // the reason.
        const QuietStderr capture(&runtimeText);
        created = driver.Create(init, error);
    }
    // The networks have read their files: the originals go back before another run may look.
    overrides.Restore();
    // Released after the restore. In the other order a waiting run could take the lock and read
    // this run's files as the installed ones.
    configLock.Release();
    if (!created || !options.quiet) {
        std::fputs(runtimeText.c_str(), stderr);
    }
    if (!created) {
        // The bracket opened here stays open while the configurations are appended; the return
        // below closes it and adds the library's reason.
        std::string what = "the library refused to create a handle (camera type " +
                           std::to_string(options.cameraType) + ", capture mode " +
                           std::to_string(options.captureMode);
        for (const ConfigChoice& choice : request.configs) {
            what += ", " + std::string(request.configOption) + " " + std::to_string(choice.network) + "=" +
                    choice.file;
        }
        return outcome.Failed(kExitRunError, what + "): " + error);
    }

    const MetaDefaults defaults{options.cameraType, options.captureMode, options.singleFrame,
                                options.manualExposureFrom, options.aeLV};
    const std::vector<uint32_t> previewFrames = PreviewFrames(options, frameCount);
    outcome.width = source->Width();
    outcome.height = source->Height();
    outcome.source = source->Description();
    std::vector<FrameRecord>& records = outcome.records;
    // Room for the full run up front means that push_back does not move the records, so the
    // reference given to pipeline.Done stays valid while later frames are added.
    records.reserve(frameCount);
    ToneVideoWriter toneVideo(options.toneVideo, folder, source->FrameRate());
    const uint32_t width = source->Width();
    const uint32_t height = source->Height();
    // The hooks hold references to locals of this function. That works because the pipeline lives
    // in the inner block below and is gone before any of these locals.
    FramePipeline::Hooks hooks;
    hooks.defaults = [&](uint32_t index) { return DefaultFrameMeta(defaults, index, width, height); };
    hooks.read = [&](uint32_t index, uint8_t* packed, FrameMeta& meta, bool& ended, std::string& readError) {
        const bool ok = source->ReadFrame(index, packed, meta, readError);
        // Tells the end of the source from a real read error: both return false, but only the
        // first sets `ended`.
        ended = !ok && source->Ended();
        // Applied after the source has filled `meta`, so the --meta line has the last word on the
        // values it sets.
        if (ok && !options.meta.empty()) {
            metaFile.Apply(index, meta);
        }
        return ok;
    };
    // Without a tone video, draw and write stay unset.
    if (options.toneVideo != ToneVideo::NONE) {
        hooks.draw = [&](const uint8_t* packed, const FrameRecord& record) {
            return ToneFrame(packed, width, height, record);
        };
        hooks.write = [&](const cv::Mat& frame, uint32_t index, std::string& writeError) {
            return toneVideo.AddComposed(frame, index, writeError);
        };
        // An AVI is one stream, so its frames must arrive in order. PNGs are separate files and
        // can be written in whatever order their drawing finishes.
        hooks.writeInOrder = options.toneVideo != ToneVideo::PNG;
        toneVideo.SetFilmstripFrames(FilmstripFrames(frameCount));
    }
    hooks.readAhead = !options.verbose;
    std::string pipelineError;
    {
        // Stopped before any message of the run is printed (a reader may have stderr muted).
        FramePipeline pipeline(PackedFrameBytes(width, height), frameCount, request.drawThreads, hooks);
        // The bar needs stderr to itself, so it stays off under --quiet and --verbose and in batch
        // children.
        ProgressBar progress(request.progress && !options.quiet && !options.verbose, frameCount);
        PipelineFrame frame;
        bool ended = false;
        while (pipeline.Next(frame)) {
            const uint32_t index = frame.index;
            if (!frame.ok) {
                // A source that runs out after at least one frame shortens the run; one that gives
                // no frame at all is an error. If 100 frames were expected and reading index 40
                // meets the end, frames 0 to 39 are done, frameCount becomes 40 and the outputs
                // are still written.
                ended = frame.ended && index > 0;
                pipelineError = frame.error;
                if (ended) {
                    frameCount = index;
                }
                break;
            }
            if (std::find(previewFrames.begin(), previewFrames.end(), index) != previewFrames.end()) {
                // Copies the bytes, because the previews are drawn after the loop, when the
                // pipeline and its buffers are gone.
                outcome.previews[index].assign(frame.packed, frame.packed + PackedFrameBytes(width, height));
            }
            // Notes the metadata before the library call and puts it over the same fields of the
            // returned record, so that the plots and tables show what was handed in.
            FrameRecord handed;
            NoteHandedMeta(frame.meta, handed);
            FrameRecord record = driver.Process(index, frame.packed, width, height, frame.meta);
            record.expo = handed.expo;
            record.aeLV = handed.aeLV;
            record.faceNum = handed.faceNum;
            record.zoomRatio = handed.zoomRatio;
            record.handed = handed.handed;
            // The name and the exposure gain are known to the source, not to the driver, so they
            // are added here.
            record.name = source->FrameName(index);
            record.exposureGain = source->ExposureGain(index);
            // The folder is made once the library has taken the first frame.
            if (!folder.IsOpen() && !folder.Open(pipelineError)) {
                break;
            }
            if (!pipeline.Healthy(pipelineError)) {
                break;
            }
            // Pushed before Done, which receives a reference to the stored record and not to the
            // local one that ends with this pass.
            records.push_back(record);
            pipeline.Done(frame, records.back());
            progress.Update(index + 1);
            // Polled after the frame is complete, so an interrupt does not split a frame, and the
            // record count tells how many frames were done.
            if (PendingInterrupt() != 0) {
                break;
            }
        }
        if (pipelineError.empty() && PendingInterrupt() == 0) {
            pipeline.Finish(pipelineError);
        }
        progress.Finish();
        if (ended) {
            // The end of a source that came early is told as a note, and clearing the text keeps
            // the test below from failing the run.
            Note(pipelineError + "; the run ends there");
            pipelineError.clear();
        }
    }
    // Tested ahead of pipelineError, so a run stopped by a signal reports the signal and not a
    // follow-up error.
    if (PendingInterrupt() != 0) {
        return Interrupted(static_cast<uint32_t>(records.size()), frameCount);
    }
    if (!pipelineError.empty()) {
        return outcome.Failed(kExitRunError, pipelineError);
    }
    std::string destroyText;
    bool destroyed = false;
    {
        const QuietStderr capture(&destroyText);
        destroyed = driver.Destroy(error);
    }
    if (!options.quiet) {
        std::fputs(destroyText.c_str(), stderr);
    }
    // A failed destroy is only noted: the records are complete by now, and the outputs are still
    // worth writing.
    if (!destroyed) {
        Note("the library could not destroy the handle: " + error);
    }
    // The chain stops at the first failure. The tone video is finished before the filmstrip is
    // made, and both are staged before the report collects the file names.
    if (!toneVideo.Finish(error) || !toneVideo.WriteFilmstrip(error) ||
        !WritePlotsAndPreviews(folder, outcome, error)) {
        return outcome.Failed(kExitRunError, error);
    }
    // Last look before the commit. Drawing plots takes time, and an interrupt during it still ends
    // the run without outputs.
    if (PendingInterrupt() != 0) {
        return Interrupted(frameCount, frameCount);
    }
    outcome.summary = FormatSummary(records, outcome.source, "", {});
    // The generic summary ends with an empty output list; the report lists the files instead.
    outcome.summary = outcome.summary.substr(0, outcome.summary.rfind("outputs in"));
    if (InputKindOf(options.input) == InputKind::PICTURES && !options.singleFrame && records.size() > 1) {
        outcome.summary +=
            "note: the library's temporal filter blends each picture into the next, as frames of "
            "one clip; --single-frame gives every picture its own curves\n";
    }
    outcome.summary += VersionLine() + "; configurations used and their SHA-256 in " + kProvenanceName + "\n";
    if (configWarnings > 0) {
        outcome.summary += "configuration warnings: " + std::to_string(configWarnings) +
                           " (korvel-sim --check-config FILE lists them)\n";
    }
    ReportContent report = MakeReport(request.title, request.commandLine, outcome.summary, {});
    report.banner = RefusalBanner(outcome);
    // The report already has its own copy of the summary, so outcome.summary can take the finished
    // text with the list of outputs.
    if (!CommitWithReport(folder, report, outcome.summary, error)) {
        return outcome.Failed(kExitRunError, error);
    }
    // Refusals do not stop the run, and its outputs show them; but a run without a single curve,
    // or any refusal under --strict, must not pass for a good one.
    outcome.written = true;
    const size_t refused = outcome.Refused();
    // With 12 frames, 3 refusals give exit code 0, or 1 under --strict, while 12 refusals give 1
    // in both cases. `written` is already set, so RunSimulator still prints the summary of a run
    // that fails here.
    if (refused > 0 && (refused == records.size() || options.strict)) {
        return outcome.Failed(kExitRunError,
                              RefusalText(outcome) + (refused == records.size() ? "" : " (--strict)"));
    }
    return 0;
}

// --check-config FILE, or every NetConfigLtm*.txt of a folder (or device tree) with the rules
// that span them.
int RunCheckConfig(const SimOptions& options) {
    const std::string& path = options.checkConfig;
    // A single file comes without a network number. kNetworkCount, one past the last valid
    // network, marks that and is turned into kUnknownNetwork in the loop. `set` stays empty, so
    // there are no other files to compare with.
    std::vector<ConfigChoice> files{{static_cast<uint32_t>(kNetworkCount), path}};
    std::vector<ConfigChoice> set;
    std::error_code code;
    if (fs::is_directory(path, code)) {
        std::string error;
        if (!ResolveConfigs({}, path, set, error)) {
            return Fail(kExitRunError, error);
        }
        files = set;
    }
    bool clean = true;
    for (const ConfigChoice& file : files) {
        const int network = file.network < kNetworkCount ? static_cast<int>(file.network) : kUnknownNetwork;
        const ConfigReport report = CheckConfigFully(file.file, network, set);
        // An unreadable file ends the check at once, while findings do not: the remaining files
        // are still printed and only the exit code changes.
        if (!report.readable) {
            return Fail(kExitRunError, "cannot read configuration file " + file.file);
        }
        const std::string text = options.json ? ConfigReportJson(file.file, report)
                                              : FormatConfigReport(file.file, report, options.notes);
        std::fputs(text.c_str(), stdout);
        // Clean means no errors, no warnings, accepted by the library and proven. Notes do not
        // count against a file, and one unclean file makes the exit code 1.
        clean = clean && report.Count(ConfigFinding::ERROR) == 0 &&
                report.Count(ConfigFinding::WARNING) == 0 && report.libraryAccepts && report.proven;
    }
    return clean ? 0 : kExitRunError;
}

// The resolved configuration sets of a run (B empty unless A/B), each checked before anything runs.
struct ConfigSets {
    std::vector<ConfigChoice> a;
    std::vector<ConfigChoice> b;
    size_t warningsA = 0;
    size_t warningsB = 0;
};

// Resolves --config/--config-dir (and the B set), warns about settings that take no effect and
// runs the full check of every file: both sides before anything is written, so that a B the
// library would refuse writes nothing.
bool PrepareConfigSets(const SimOptions& options, ConfigSets& sets, std::string& error) {
    // B is resolved only for an A/B run; otherwise its set stays empty.
    if (!ResolveConfigs(options.configs, options.configDir, sets.a, error) ||
        (options.IsAb() && !ResolveConfigs(options.configsB, options.configDirB, sets.b, error))) {
        return false;
    }
    WarnAboutIneffectiveSettings(options, sets.a);
    if (options.IsAb()) {
        WarnAboutIneffectiveSettings(options, sets.b);
    }
    // A is checked first, and an error there returns before B is looked at. Each side is given its
    // own option name, so the message points to --config or --b-config.
    return PrecheckConfigs(sets.a, options.configs, "--config", options.quiet, sets.warningsA, error) &&
           (!options.IsAb() ||
            PrecheckConfigs(sets.b, options.configsB, "--b-config", options.quiet, sets.warningsB, error));
}

// What an A/B comparison found, for the batch index.
struct AbFigures {
    size_t frames = 0;
    size_t compared = 0;
    size_t differing = 0;
    size_t networksDiffer = 0;
    double largestGain = 0.0;
    size_t refusedA = 0;
    size_t refusedB = 0;
};

// Condenses the per-frame comparison into counts. Refusals are taken from the runs themselves,
// because a frame that was not compared does not say which side refused it.
AbFigures SumUp(const RunOutcome& a, const RunOutcome& b, const std::vector<AbFrameDifference>& differences) {
    AbFigures figures;
    figures.frames = differences.size();
    figures.refusedA = a.Refused();
    figures.refusedB = b.Refused();
    for (const AbFrameDifference& difference : differences) {
        // Counted before the `compared` test, so a frame whose curves could not be compared still
        // counts when the networks differ.
        figures.networksDiffer += difference.networkDiffers ? 1 : 0;
        if (!difference.compared) {
            continue;
        }
        ++figures.compared;
        // Any difference in one of the three curves makes the frame count, but largestGain follows
        // tms alone. A frame with tms 0 and csp 0.02 is counted as differing and leaves the
        // largest gain as it was.
        figures.differing += difference.tms > 0.0 || difference.csp > 0.0 || difference.csn > 0.0 ? 1 : 0;
        figures.largestGain = std::max(figures.largestGain, difference.tms);
    }
    return figures;
}

// A small before-after pair of the middle preview frame: the batch index shows one per input.
bool WriteAbThumbnails(OutputFolder& folder, const RunOutcome& a, const RunOutcome& b, std::string& error) {
    if (a.previews.empty()) {
        return true;
    }
    auto middle = a.previews.begin();
    // With previews of frames 1, 4, 7 and 10, half of 4 is 2 and the iterator lands on frame 7.
    std::advance(middle, static_cast<long>(a.previews.size() / 2));
    const uint32_t frame = middle->first;
    if (frame >= a.records.size() || frame >= b.records.size()) {
        return true;
    }
    const cv::Size size = PreviewSize(a.width, a.height, 240);
    const FrameRecord& ra = a.records[frame];
    const FrameRecord& rb = b.records[frame];
    // Both pictures start from the packed frame of run A, since both runs read the same source;
    // only the curves differ. Refused frames are drawn without curves.
    return SavePicture(folder.Stage(kAbThumbAName),
                       AfterImage(middle->second.data(), a.width, a.height,
                                  ra.result == 0 ? &ra.curves : nullptr, size),
                       error) &&
           SavePicture(folder.Stage(kAbThumbBName),
                       AfterImage(middle->second.data(), a.width, a.height,
                                  rb.result == 0 ? &rb.curves : nullptr, size),
                       error);
}

// Runs A into DIR/a and B into DIR/b and writes the comparison into DIR; the sets are checked.
int RunAbInto(const SimOptions& options, const std::string& outDir, const ConfigSets& sets,
              const std::string& commandLine, bool batchItem, AbFigures& figures, std::string& failure) {
    std::string error;
    // Stores the message for the batch index and prints it. The failures of RunOne below set
    // `failure` directly instead, because RunOne has already printed its line.
    auto failed = [&failure](int code, const std::string& message) {
        failure = message;
        return Fail(code, message);
    };
    RunRequest a{options, sets.a, (fs::path(outDir) / "a").string(), commandLine, "korvel-sim run A"};
    RunRequest b{options, sets.b, (fs::path(outDir) / "b").string(), commandLine, "korvel-sim run B"};
    a.configWarnings = sets.warningsA;
    b.configWarnings = sets.warningsB;
    b.configOption = "--b-config";
    a.progress = b.progress = !batchItem;
    // Batch children share the processor, so each draws with one thread and shows no progress bar.
    if (batchItem) {
        a.drawThreads = b.drawThreads = 1;
    }
    OutputFolder top;
    // Prepared before the runs, so an unusable folder is reported before time is spent on them. It
    // is opened only after both have succeeded.
    if (!top.Prepare(outDir, error)) {
        return failed(kExitRunError, error);
    }
    const DeviceDataState start;
    RunOutcome outcomeA;
    RunOutcome outcomeB;
    // Any non-zero code ends the comparison, including a run that wrote its outputs but had every
    // frame refused. B is then not started.
    if (const int code = RunOne(a, outcomeA); code != 0) {
        failure = "run A: " + outcomeA.error;
        return code;
    }
    start.Restore();
    if (const int code = RunOne(b, outcomeB); code != 0) {
        failure = "run B: " + outcomeB.error;
        return code;
    }
    if (!top.Open(error)) {
        return failed(kExitRunError, error);
    }
    const std::vector<AbFrameDifference> differences = CompareRuns(outcomeA.records, outcomeB.records);
    figures = SumUp(outcomeA, outcomeB, differences);
    const std::vector<ConfigDiffRow> diff = DiffConfigs(outcomeA.configCopies, outcomeB.configCopies);
    std::string summary =
        FormatConfigDiff(diff) + FormatAbSummary(outcomeA.records, outcomeB.records, differences);
    if (!WriteAbCurves(top.Stage(kAbCurvesName), outcomeA.records, outcomeB.records, differences, error) ||
        !WriteTextFile(top.Stage(kAbSummaryName), summary, error) ||
        (batchItem && !WriteAbThumbnails(top, outcomeA, outcomeB, error))) {
        return failed(kExitRunError, error);
    }
    for (const auto& [frame, packed] : outcomeA.previews) {
        // Run B can have fewer records, in which case this frame has no counterpart to draw.
        if (frame >= outcomeB.records.size()) {
            continue;
        }
        const FrameRecord& ra = outcomeA.records[frame];
        const FrameRecord& rb = outcomeB.records[frame];
        if (!WriteAbPreview(top.Stage(FrameFileName(kAbPreviewPrefix, frame)), packed.data(), outcomeA.width,
                            outcomeA.height, frame, ra.result == 0 ? &ra.curves : nullptr,
                            rb.result == 0 ? &rb.curves : nullptr, PreviewNote(ra), PreviewNote(rb), error)) {
            return failed(kExitRunError, error);
        }
    }
    ReportContent report =
        MakeReport("korvel-sim A/B comparison", commandLine,
                   summary + "\nrun A:\n" + outcomeA.summary + "\nrun B:\n" + outcomeB.summary,
                   {{"a/report.html", "run A"}, {"b/report.html", "run B"}});
    report.leadHtml = "<h2>Configuration diff</h2>\n" + ConfigDiffHtml(diff);
    std::string printed;
    if (!CommitWithReport(top, report, printed, error)) {
        return failed(kExitRunError, error);
    }
    // A batch item prints nothing here: its figures go back to the parent, which prints one index
    // for the whole batch.
    if (!batchItem) {
        std::fputs(
            (summary + "outputs in " + top.Dir() + "/: see " + top.Dir() + "/" + kReportName + "\n").c_str(),
            stdout);
    }
    return 0;
}

int RunAb(const SimOptions& options, const std::string& commandLine) {
    std::string error;
    ConfigSets sets;
    if (!PrepareConfigSets(options, sets, error)) {
        return Fail(kExitRunError, error);
    }
    // Needed for the call only. A single comparison has already printed its summary and its error
    // line.
    AbFigures figures;
    std::string failure;
    return RunAbInto(options, options.outDir, sets, commandLine, false, figures, failure);
}

std::string SafeFolderName(const std::string& name) {
    std::string safe;
    for (char c : name) {
        // Keeps letters, digits, '-', '_' and '.', so "a b.png" becomes "a_b.png". Two names can
        // therefore end up the same, which ListBatch resolves. The cast is needed because isalnum
        // is undefined for negative char values.
        safe += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ? c : '_';
    }
    return safe;
}

// One input of a batch and the folder its run goes to.
struct BatchItem {
    fs::path path;
    std::string folder;
    // Raw inputs are listed so that the index can say they were skipped; they are not run.
    bool raw = false;
};

// What the run of one input gave, handed from the child that ran it to the index.
struct BatchItemResult {
    int code = 0;
    size_t frames = 0;
    size_t runs = 0;
    size_t refused = 0;
    std::string error;         // the error line of a failed run
    std::string firstRefusal;  // the first refused frame and the library's words for it
    AbFigures ab;
};

// The child's result has one value per line, so a line break inside a message would shift the
// fields after it.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Turns the result into text, the form in which a child process hands it to the parent. The fields
// and their order must match DecodeItemResult: a field added to one must go to the same place in
// the other.
std::string EncodeItemResult(const BatchItemResult& result) {
    std::ostringstream text;
    text << result.code << "\n"
         << result.frames << "\n"
         << result.runs << "\n"
         << result.refused << "\n"
         << result.ab.frames << "\n"
         << result.ab.compared << "\n"
         << result.ab.differing << "\n"
         << result.ab.networksDiffer << "\n"
         << result.ab.refusedA << "\n"
         << result.ab.refusedB << "\n";
    char gain[32];
    // 17 significant digits are enough to read back exactly the same double.
    std::snprintf(gain, sizeof(gain), "%.17g", result.ab.largestGain);
    text << gain << "\n" << OneLine(result.error) << "\n" << OneLine(result.firstRefusal) << "\n";
    return text.str();
}

// Reads the numbers first and returns false if one is missing, as with a child that died before it
// wrote its text.
bool DecodeItemResult(const std::string& text, BatchItemResult& result) {
    std::istringstream in(text);
    in >> result.code >> result.frames >> result.runs >> result.refused >> result.ab.frames >>
        result.ab.compared >> result.ab.differing >> result.ab.networksDiffer >> result.ab.refusedA >>
        result.ab.refusedB >> result.ab.largestGain;
    if (!in) {
        return false;
    }
    // Reading a number leaves the line break behind it. Without skipping it, the first getline
    // would return an empty error and the real error would land in firstRefusal.
    in.ignore(1);
    std::getline(in, result.error);
    std::getline(in, result.firstRefusal);
    return true;
}

// The inputs of a batch folder, each with a folder name of its own. The output folder is left out
// when it lies inside the batch folder (it would be a picture folder of the next run), and names
// that map to one folder ("a b.png", "a_b.png") get a number.
std::vector<BatchItem> ListBatch(const SimOptions& options) {
    std::error_code code;
    // Both sides of the comparison below are made canonical, so relative paths and links to the
    // same folder match. The weak form also accepts an output folder that does not exist yet.
    const fs::path out = fs::weakly_canonical(fs::absolute(options.outDir, code), code);
    std::vector<fs::path> paths;
    // A folder that cannot be read gives an empty loop here, and RunBatch then reports that it
    // holds no inputs.
    for (const auto& entry : fs::directory_iterator(options.batch, code)) {
        const std::string name = entry.path().filename().string();
        if (!(entry.is_directory(code) || IsVideoName(name) || IsPictureName(name) ||
              InputKindOf(name) == InputKind::RAW)) {
            continue;
        }
        std::error_code same;
        if (fs::weakly_canonical(fs::absolute(entry.path(), same), same) == out) {
            continue;
        }
        paths.push_back(entry.path());
    }
    // Directory iteration has no fixed order. Sorting keeps the index, and the numbers given to
    // clashing names, the same from run to run.
    std::sort(paths.begin(), paths.end());
    std::vector<BatchItem> items;
    std::set<std::string> taken;
    for (const fs::path& path : paths) {
        const std::string base = SafeFolderName(path.filename().string());
        std::string folder = base;
        // The first name keeps the plain folder and later ones count from 2: "a b.png" sorts ahead
        // of "a_b.png" and gets a_b.png, the second gets a_b.png-2.
        for (int number = 2; taken.count(folder) != 0; ++number) {
            folder = base + "-" + std::to_string(number);
        }
        taken.insert(folder);
        items.push_back({path, folder, InputKindOf(path.string()) == InputKind::RAW});
    }
    return items;
}

// Runs one input of a batch (in a child process) and says how it went.
int RunBatchItem(const SimOptions& options, const BatchItem& item, const ConfigSets& sets,
                 const std::string& commandLine, BatchItemResult& result) {
    SimOptions itemOptions = options;
    itemOptions.batch.clear();
    std::error_code code;
    // A single picture goes through the photograph's exposure sweep; videos and folders are
    // inputs. Testing for a regular file keeps a folder named like a picture on the input side.
    if (fs::is_regular_file(item.path, code) && IsPictureName(item.path.string())) {
        itemOptions.image = item.path.string();
    } else {
        itemOptions.input = item.path.string();
    }
    const std::string outDir = (fs::path(options.outDir) / item.folder).string();
    // For A/B the refusals travel in result.ab; runs, refused and firstRefusal keep their
    // defaults, and the index does not show them in that mode.
    if (options.IsAb()) {
        result.code = RunAbInto(itemOptions, outDir, sets, commandLine, true, result.ab, result.error);
        result.frames = result.ab.frames;
        return result.code;
    }
    RunRequest request{itemOptions, sets.a, outDir, commandLine,
                       "korvel-sim: " + item.path.filename().string()};
    request.configWarnings = sets.warningsA;
    request.progress = false;
    request.drawThreads = 1;
    RunOutcome outcome;
    result.code = RunOne(request, outcome);
    result.frames = outcome.records.size();
    result.refused = outcome.Refused();
    result.firstRefusal = outcome.FirstRefusal();
    result.error = outcome.error;
    for (const FrameRecord& record : outcome.records) {
        result.runs += record.networkRan ? 1 : 0;
    }
    return result.code;
}

// Escapes the text itself, so callers must pass plain text and not finished HTML.
std::string Cell(const std::string& text, bool bad = false) {
    return std::string(bad ? "<td class=\"bad\">" : "<td>") + HtmlEscape(text) + "</td>";
}

std::string GainText(double gain) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", gain);
    return text;
}

// Checks the configurations once in the parent, runs the inputs in child processes and builds one
// index from their results. A failed input does not stop the others; it is counted, shown in the
// banner and makes the exit code 1.
int RunBatch(const SimOptions& options, const std::string& commandLine) {
    std::string error;
    ConfigSets sets;
    if (!PrepareConfigSets(options, sets, error)) {
        return Fail(kExitRunError, error);
    }
    const std::vector<BatchItem> items = ListBatch(options);
    if (items.empty()) {
        return Fail(kExitRunError,
                    "batch folder " + options.batch + " holds no clips, picture folders or pictures");
    }
    OutputFolder top;
    if (!top.Prepare(options.outDir, error)) {
        return Fail(kExitRunError, error);
    }
    std::error_code code;
    // Holds the positions of the inputs that are not raw. The children are numbered by this list
    // and not by `items`.
    std::vector<size_t> toRun;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].raw) {
            toRun.push_back(i);
        }
    }
    // hardware_concurrency may return 0 when it does not know, so at least one job is used.
    const size_t jobs = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    // Ctrl-C reaches the children too: each stops cleanly; no further input starts, no index.
    ConfigOverride::InstallSignalRestore();
    const InterruptibleRun interruptible;
    // A child cannot change the parent's objects, so its result comes back as the encoded text.
    // The last argument is asked whether to stop starting inputs.
    const std::vector<ChildResult> children = RunInChildren(
        toRun.size(), jobs,
        [&](size_t index, std::string& text) {
            BatchItemResult result;
            const int exitCode = RunBatchItem(options, items[toRun[index]], sets, commandLine, result);
            text = EncodeItemResult(result);
            return exitCode;
        },
        [] { return PendingInterrupt() != 0; });
    if (PendingInterrupt() != 0) {
        std::fprintf(stderr, "korvel-sim: interrupted by %s: the batch stopped, no index written\n",
                     SignalName(PendingInterrupt()));
        return 128 + PendingInterrupt();
    }

    std::string index = "batch of " + std::to_string(items.size()) + " inputs from " + options.batch + "\n";
    std::string table = "<h2>Inputs</h2>\n<table>\n";
    table += options.IsAb() ? "<tr><th>input</th><th>frames</th><th>frames that differ</th><th>largest gain "
                              "difference</th><th>frames where the networks differ</th><th>refused A / B</th>"
                              "<th>A</th><th>B</th><th>error</th></tr>\n"
                            : "<tr><th>input</th><th>frames</th><th>network runs</th><th>refused</th>"
                              "<th>error</th></tr>\n";
    std::vector<ReportLink> links;
    size_t failed = 0;
    size_t next = 0;
    for (const BatchItem& item : items) {
        const std::string name = item.path.filename().string();
        const std::string label = item.folder == name ? name : name + " (in " + item.folder + "/)";
        if (item.raw) {
            index += "  " + label + ": skipped (raw frames need --size and are not run in a batch)\n";
            // The cell spans the columns after the name: 8 of the 9 in an A/B table, 4 of the 5
            // otherwise. Adding a column means changing these numbers too.
            table += "<tr>" + Cell(name) + "<td colspan=\"" + (options.IsAb() ? "8" : "4") +
                     "\">skipped: raw frames need --size</td></tr>\n";
            continue;
        }
        // Advances only for inputs that were run. With a clip, a raw file and another clip, the
        // second clip reads children[1] although it is items[2].
        const ChildResult& child = children[next++];
        BatchItemResult result;
        // A child that crashed or left an incomplete text gets a failure made up here, so that the
        // input still has its row in the index.
        if (!child.exited || !DecodeItemResult(child.text, result)) {
            result.code = kExitRunError;
            result.error = "the run of " + name + " ended without a result (exit " +
                           std::to_string(child.exitCode) + ")";
        }
        // Looks for the report itself and not at the exit code, because a run that failed over
        // refused frames has its outputs in place and deserves a link.
        const bool written = fs::exists(fs::path(options.outDir) / item.folder / kReportName, code);
        const std::string link = item.folder + "/" + kReportName;
        std::string nameCell = "<td>" +
                               (written ? "<a href=\"" + HtmlEscape(link) + "\">" + HtmlEscape(name) + "</a>"
                                        : HtmlEscape(name)) +
                               "</td>";
        if (result.code != 0) {
            ++failed;
        }
        if (written) {
            links.push_back({link, name});
        }
        // An input that succeeded with some frames refused has no error, so the first refusal
        // fills the column instead; it is marked bad only when the run failed.
        const std::string errorText = !result.error.empty() ? result.error : result.firstRefusal;
        if (options.IsAb()) {
            const AbFigures& ab = result.ab;
            index += "  " + label + ": " +
                     (result.code != 0 && ab.frames == 0
                          ? "failed: " + result.error
                          : std::to_string(ab.frames) + " frames, " + std::to_string(ab.differing) +
                                " differ, largest gain difference " + GainText(ab.largestGain) +
                                ", networks differ on " + std::to_string(ab.networksDiffer) + ", refused " +
                                std::to_string(ab.refusedA) + " / " + std::to_string(ab.refusedB)) +
                     "\n";
            // A missing thumbnail gives an empty cell, which keeps the columns after it in line.
            auto thumb = [&](const char* file) {
                const std::string path = item.folder + "/" + file;
                return fs::exists(fs::path(options.outDir) / path, code)
                           ? "<td><img src=\"" + HtmlEscape(path) + "\" alt=\"" + HtmlEscape(path) +
                                 "\"></td>"
                           : std::string("<td></td>");
            };
            table +=
                "<tr>" + nameCell + Cell(std::to_string(ab.frames)) + Cell(std::to_string(ab.differing)) +
                Cell(GainText(ab.largestGain)) + Cell(std::to_string(ab.networksDiffer)) +
                Cell(std::to_string(ab.refusedA) + " / " + std::to_string(ab.refusedB),
                     ab.refusedA + ab.refusedB > 0) +
                thumb(kAbThumbAName) + thumb(kAbThumbBName) + Cell(errorText, result.code != 0) + "</tr>\n";
            continue;
        }
        index += "  " + label + ": ";
        // An input that failed before its first frame gets the error alone. Otherwise the figures
        // are shown, and a failed run adds either that its refusals fail it or, with none refused,
        // the error.
        if (result.code != 0 && result.frames == 0) {
            index += "failed: " + result.error + "\n";
        } else {
            index += std::to_string(result.frames) + " frames, " + std::to_string(result.runs) +
                     " network runs, " + std::to_string(result.refused) + " refused" +
                     (result.firstRefusal.empty() ? "" : " (first " + result.firstRefusal + ")") +
                     (result.code == 0     ? ""
                      : result.refused > 0 ? "; the run fails"
                                           : "; failed: " + result.error) +
                     "\n";
        }
        table += "<tr>" + nameCell + Cell(std::to_string(result.frames)) + Cell(std::to_string(result.runs)) +
                 Cell(std::to_string(result.refused), result.refused > 0) +
                 Cell(errorText, result.code != 0) + "</tr>\n";
    }
    table += "</table>\n";
    if (!top.Open(error)) {
        return Fail(kExitRunError, error);
    }
    ReportContent report =
        MakeReport(options.IsAb() ? "korvel-sim batch A/B" : "korvel-sim batch", commandLine, index, links);
    report.tableHtml = table;
    if (options.IsAb()) {
        // Held to the end of this block, while the configurations of both sides are read for the
        // diff.
        DeviceConfigLock lock;
        std::string ignored;  // the copies are read either way; the lock keeps overrides out
        lock.Acquire(DeviceConfigDir(), DeviceConfigLock::Mode::SHARED, ignored);
        const std::vector<ConfigDiffRow> diff =
            DiffConfigs(CopyConfigsInEffect(sets.a), CopyConfigsInEffect(sets.b));
        report.leadHtml = "<h2>Configuration diff</h2>\n" + ConfigDiffHtml(diff);
        // The diff goes ahead of the input list. The report took its copy of the text earlier, so
        // its summary has to be set again.
        index = FormatConfigDiff(diff) + index;
        report.summary = index;
    }
    if (failed > 0) {
        report.banner =
            std::to_string(failed) + " of " + std::to_string(toRun.size()) + " inputs failed: see the table";
    }
    std::string printed;
    // The index page is staged before the commit, so report.html lists it among the files. Both
    // pages are made from the same report, and report.html adds the list of outputs.
    if (!WriteTextFile(top.Stage(kIndexName), ReportHtml(report), error) ||
        !CommitWithReport(top, report, printed, error)) {
        return Fail(kExitRunError, error);
    }
    std::fputs((index + "outputs in " + top.Dir() + "/: see " + top.Dir() + "/" + kIndexName + "\n").c_str(),
               stdout);
    return failed == 0 ? 0 : kExitRunError;
}

}  // namespace

// Picks the mode by precedence: help, version, --check-config, --replay, batch, A/B, then a single
// run. Help and version come before the path check, so they work whatever else the command line
// names.
int RunSimulator(const std::vector<std::string>& args) {
    SilenceOpenCvLog();
    SimOptions options;
    std::string error;
    if (!ParseOptions(args, options, error)) {
        return Fail(kExitUsage, error);
    }
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", VersionLine().c_str());
        return 0;
    }
    if (!CheckInputPaths(options, error)) {
        return Fail(kExitRunError, error);
    }
    if (!options.checkConfig.empty()) {
        if (!options.input.empty() || !options.image.empty() || !options.meta.empty() ||
            !options.batch.empty() || !options.configs.empty() || !options.configDir.empty() ||
            options.IsAb() || options.width != 0 || options.frames != 0 ||
            options.toneVideo != ToneVideo::NONE || options.outDir != "out") {
            Warn(options, "--check-config checks the file and exits: the options of a run take no effect");
        }
        return RunCheckConfig(options);
    }
    if (!options.replay.empty()) {
        std::vector<ConfigChoice> configs;
        std::vector<ConfigChoice> configsB;
        if (!ResolveConfigs(options.configs, options.configDir, configs, error) ||
            !ResolveConfigs(options.configsB, options.configDirB, configsB, error)) {
            return Fail(kExitRunError, error);
        }
        return RunReplay(options, configs, configsB, CommandLineText(args));
    }
    const std::string commandLine = CommandLineText(args);
    // Tested before A/B, because a batch can itself be A/B: RunBatchItem then makes the comparison
    // for each input.
    if (!options.batch.empty()) {
        return RunBatch(options, commandLine);
    }
    if (options.IsAb()) {
        return RunAb(options, commandLine);
    }
    RunRequest request{options, {}, options.outDir, commandLine, "korvel-sim run"};
    if (!ResolveConfigs(options.configs, options.configDir, request.configs, error)) {
        return Fail(kExitRunError, error);
    }
    WarnAboutIneffectiveSettings(options, request.configs);
    if (!PrecheckConfigs(request.configs, options.configs, "--config", options.quiet, request.configWarnings,
                         error)) {
        return Fail(kExitRunError, error);
    }
    RunOutcome outcome;
    const int code = RunOne(request, outcome);
    // A run that failed over refusals has written its outputs, so its summary is printed as well,
    // while the exit code still reports the failure.
    if (code == 0 || outcome.written) {
        std::fputs(outcome.summary.c_str(), stdout);
    }
    return code;
}

}  // namespace KorvelSim
