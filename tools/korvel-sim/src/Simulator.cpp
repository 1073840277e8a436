#include "Simulator.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "AbCompare.h"
#include "ConfigCheck.h"
#include "ConfigOverride.h"
#include "ConfigProof.h"
#include "CurvesCsv.h"
#include "DeviceConfigLock.h"
#include "InputPaths.h"
#include "Interrupt.h"
#include "KorvelBuildInfo.h"
#include "LibraryDriver.h"
#include "MetaReader.h"
#include "OutputFolder.h"
#include "Packer10Bit.h"
#include "PhotoSweepSource.h"
#include "Plots.h"
#include "Previews.h"
#include "ProgressBar.h"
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
#define KORVEL_SIM_DEVICE_ROOT ""
#endif

namespace KorvelSim {
namespace {

namespace fs = std::filesystem;

constexpr int kExitRunError = 1;
constexpr int kExitUsage = 2;
constexpr size_t kPreviewCount = 4;

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "korvel-sim: error: %s\n", message.c_str());
    return code;
}

void Note(const std::string& message) { std::fprintf(stderr, "korvel-sim: note: %s\n", message.c_str()); }

// One run of the library over one source, into one output folder.
struct RunRequest {
    SimOptions options;                 // the source and the per-frame choices
    std::vector<ConfigChoice> configs;  // resolved configuration set
    std::string outDir;
    std::string commandLine;
    std::string title;
    size_t configWarnings = 0;              // found by the check before the run
    const char* configOption = "--config";  // where the configurations came from, for messages
};

struct RunOutcome {
    std::vector<FrameRecord> records;
    std::map<uint32_t, std::vector<uint8_t>> previews;  // packed frames of the preview frames
    uint32_t width = 0;
    uint32_t height = 0;
    std::string summary;
    std::string source;
};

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
    const uint32_t width = options.width != 0 ? options.width : kScenarioDefaultWidth;
    const uint32_t height = options.height != 0 ? options.height : kScenarioDefaultHeight;
    return std::make_unique<ScenarioSource>(width, height,
                                            options.frames != 0 ? options.frames : kScenarioFrames);
}

bool IsScenario(const SimOptions& options) { return options.input.empty() && options.image.empty(); }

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
        const uint32_t frame = static_cast<uint32_t>((2 * k + 1) * frameCount / (2 * count));
        if (frames.empty() || frames.back() != frame) {
            frames.push_back(frame);
        }
    }
    return frames;
}

std::string FrameFileName(const char* prefix, uint32_t frame) {
    char name[48];
    std::snprintf(name, sizeof(name), "%s%04u.png", prefix, frame);
    return name;
}

std::string PreviewNote(const FrameRecord& record) {
    return record.result == 0 ? "net " + std::to_string(record.netIndex) + ", luma gain from Tms"
                              : "refused, result " + std::to_string(record.result);
}

bool WritePlotsAndPreviews(OutputFolder& folder, const RunOutcome& outcome, std::string& error) {
    const std::vector<FrameRecord>& records = outcome.records;
    if (!WriteTextFile(folder.Stage(kCurvesCsvName), CurvesCsvText(records), error) ||
        !WriteToneCurves(folder.Stage(kToneCurvesName), records, error) ||
        !WriteToneMap(folder.Stage(kToneMapName), records, error) ||
        !WriteSaturationCurves(folder.Stage(kSaturationCurvesName), records, error) ||
        !WritePeriodNetwork(folder.Stage(kPeriodNetworkName), records, error) ||
        !WriteMetadataPlot(folder.Stage(kMetadataName), records, error)) {
        return false;
    }
    for (const auto& [frame, packed] : outcome.previews) {
        const FrameRecord& record = records[frame];
        if (!WritePreview(folder.Stage(FrameFileName(kPreviewPrefix, frame)), packed.data(), outcome.width,
                          outcome.height, frame, record.result == 0 ? &record.curves : nullptr,
                          PreviewNote(record), error)) {
            return false;
        }
    }
    return true;
}

// Stages report.html over everything staged so far, then commits the folder.
bool CommitWithReport(OutputFolder& folder, const ReportContent& base, std::string& summary,
                      std::string& error) {
    ReportContent content = base;
    content.files = folder.StagedNames();
    content.files.push_back(kReportName);
    content.summary += "outputs in " + folder.Dir() + "/:";
    for (const std::string& name : content.files) {
        if (name.rfind(kToneFramePrefix, 0) != 0) {
            content.summary += " " + name;
        }
    }
    if (std::any_of(content.files.begin(), content.files.end(),
                    [](const std::string& name) { return name.rfind(kToneFramePrefix, 0) == 0; })) {
        content.summary += " tonemapped_NNNN.png (every frame)";
    }
    content.summary += "\n";
    summary = content.summary;
    return WriteTextFile(folder.Stage(kReportName), ReportHtml(content), error) && folder.Commit(error);
}

// The full check of every configuration of a run, before anything is written: errors stop the
// run with a line that names the option the file came from; warnings are printed and counted.
bool PrecheckConfigs(const std::vector<ConfigChoice>& configs, const std::vector<ConfigChoice>& singles,
                     const char* option, bool quiet, size_t& warnings, std::string& error) {
    warnings = 0;
    for (const ConfigChoice& choice : configs) {
        const bool single = std::any_of(singles.begin(), singles.end(), [&](const ConfigChoice& given) {
            return given.network == choice.network && given.file == choice.file;
        });
        const std::string named =
            single ? std::string(option) + " " + std::to_string(choice.network) + "=" + choice.file
                   : std::string(option) + "-dir: " + choice.file;
        const ConfigReport report = CheckConfigFully(choice.file, static_cast<int>(choice.network), configs);
        if (!report.readable) {
            error = named + ": cannot read the file";
            return false;
        }
        std::string firstError;
        for (const ConfigFinding& finding : report.findings) {
            const std::string where = finding.line > 0 ? ":" + std::to_string(finding.line) : std::string();
            if (finding.severity == ConfigFinding::NOTE) {
                continue;
            }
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

void Warn(const SimOptions& options, const std::string& message) {
    if (!options.quiet) {
        std::fprintf(stderr, "korvel-sim: warning: %s\n", message.c_str());
    }
}

// Settings that the run would take in silence although they change nothing.
void WarnAboutIneffectiveSettings(const SimOptions& options, const std::vector<ConfigChoice>& configs) {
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
    configs = single;
    if (dir.empty()) {
        return true;
    }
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
    DeviceDataState() {
        for (const char* name : {"korvel_face_info.txt", "korvel_curves.txt"}) {
            const fs::path path = fs::path(KORVEL_SIM_DEVICE_ROOT) / "data/vendor/camera" / name;
            std::ifstream in(path, std::ios::binary);
            std::stringstream content;
            content << in.rdbuf();
            mSaved.push_back({path, in.is_open(), content.str()});
        }
    }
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

// A run stopped by a signal: everything it staged and the folders it made go with the objects
// that own them, on the way out.
int Interrupted(uint32_t framesDone, uint32_t frameCount) {
    const int signalNumber = PendingInterrupt();
    std::fprintf(stderr, "korvel-sim: interrupted by %s after %u of %u frames: no outputs written\n",
                 SignalName(signalNumber), framesDone, frameCount);
    return 128 + signalNumber;
}

int RunOne(const RunRequest& request, RunOutcome& outcome) {
    const InterruptibleRun interruptible;
    const SimOptions& options = request.options;
    std::string error;
    int code = 0;
    std::unique_ptr<FrameSource> source = OpenSource(options, error, code);
    if (!source) {
        return Fail(code, error);
    }
    uint32_t frameCount = source->FrameCount();
    MetaFile metaFile;
    if (!options.meta.empty()) {
        if (!metaFile.Read(options.meta, error)) {
            return Fail(kExitRunError, error);
        }
        if (metaFile.LineCount() < frameCount) {
            return Fail(kExitRunError, options.meta + " has " + std::to_string(metaFile.LineCount()) +
                                           " lines for " + std::to_string(frameCount) + " frames");
        }
    }
    const size_t configWarnings = request.configWarnings;

    OutputFolder folder;
    if (!folder.Prepare(request.outDir, error)) {
        return Fail(kExitRunError, error);
    }
    ConfigOverride::InstallSignalRestore();
    DeviceConfigLock configLock;
    const DeviceConfigLock::Mode lockMode =
        request.configs.empty() ? DeviceConfigLock::Mode::SHARED : DeviceConfigLock::Mode::EXCLUSIVE;
    if (!configLock.Acquire(DeviceConfigDir(), lockMode, error)) {
        return Fail(kExitRunError, error);
    }
    ConfigOverride overrides(DeviceConfigDir());
    for (const ConfigChoice& choice : request.configs) {
        std::string note;
        if (!overrides.Apply(choice.network, choice.file, error, note)) {
            return Fail(kExitRunError, error);
        }
        if (!note.empty()) {
            Note(note);
        }
    }

    LibraryDriver driver(options.verbose);
    KorvelInitInfo init{};
    init.cameraType = options.cameraType;
    init.rawWidth = source->Width();
    init.rawHeight = source->Height();
    init.dumpEnable = options.dump ? 1 : 0;
    init.captureMode = options.captureMode;
    std::string runtimeText;  // the runtime's own lines while it loads the models
    bool created = false;
    {
        const QuietStderr capture(&runtimeText);
        created = driver.Create(init, error);
    }
    // The networks have read their files: the originals go back before another run may look.
    overrides.Restore();
    configLock.Release();
    if (!created || !options.quiet) {
        std::fputs(runtimeText.c_str(), stderr);
    }
    if (!created) {
        std::string what = "the library refused to create a handle (camera type " +
                           std::to_string(options.cameraType) + ", capture mode " +
                           std::to_string(options.captureMode);
        for (const ConfigChoice& choice : request.configs) {
            what += ", " + std::string(request.configOption) + " " + std::to_string(choice.network) + "=" +
                    choice.file;
        }
        return Fail(kExitRunError, what + "): " + error);
    }

    const MetaDefaults defaults{options.cameraType, options.captureMode, options.singleFrame,
                                options.manualExposureFrom, options.aeLV};
    const std::vector<uint32_t> previewFrames = PreviewFrames(options, frameCount);
    outcome.width = source->Width();
    outcome.height = source->Height();
    outcome.source = source->Description();
    std::vector<uint8_t> packed(PackedFrameBytes(source->Width(), source->Height()));
    std::vector<FrameRecord>& records = outcome.records;
    records.reserve(frameCount);
    ToneVideoWriter toneVideo(options.toneVideo, folder);
    {
        ProgressBar progress(!options.quiet && !options.verbose, frameCount);
        for (uint32_t index = 0; index < frameCount; ++index) {
            FrameMeta meta = DefaultFrameMeta(defaults, index, source->Width(), source->Height());
            if (!source->ReadFrame(index, packed.data(), meta, error)) {
                progress.Finish();
                if (source->Ended() && index > 0) {
                    Note(error + "; the run ends there");
                    frameCount = index;
                    break;
                }
                return Fail(kExitRunError, error);
            }
            if (!options.meta.empty()) {
                metaFile.Apply(index, meta);
            }
            if (std::find(previewFrames.begin(), previewFrames.end(), index) != previewFrames.end()) {
                outcome.previews[index] = packed;
            }
            const uint32_t expo = meta.input.expo;
            const int32_t aeLV = meta.ae.aeLV;
            const uint32_t faceNum = meta.faces.faceNum;
            const float zoomRatio = meta.input.zoomRatio;
            FrameRecord record =
                driver.Process(index, packed.data(), source->Width(), source->Height(), meta);
            record.expo = expo;
            record.aeLV = aeLV;
            record.faceNum = faceNum;
            record.zoomRatio = zoomRatio;
            record.exposureGain = source->ExposureGain(index);
            // The folder is made once the library has taken the first frame.
            if (!folder.IsOpen() && !folder.Open(error)) {
                progress.Finish();
                return Fail(kExitRunError, error);
            }
            if (!toneVideo.Add(packed.data(), source->Width(), source->Height(), record, error)) {
                progress.Finish();
                return Fail(kExitRunError, error);
            }
            records.push_back(record);
            progress.Update(index + 1);
            if (PendingInterrupt() != 0) {
                progress.Finish();
                return Interrupted(index + 1, frameCount);
            }
        }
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
    if (!destroyed) {
        Note("the library could not destroy the handle: " + error);
    }
    if (!toneVideo.Finish(error) || !WritePlotsAndPreviews(folder, outcome, error)) {
        return Fail(kExitRunError, error);
    }
    if (PendingInterrupt() != 0) {
        return Interrupted(frameCount, frameCount);
    }
    outcome.summary = FormatSummary(records, outcome.source, "", {});
    // The generic summary ends with an empty output list; the report lists the files instead.
    outcome.summary = outcome.summary.substr(0, outcome.summary.rfind("outputs in"));
    if (configWarnings > 0) {
        outcome.summary += "configuration warnings: " + std::to_string(configWarnings) +
                           " (korvel-sim --check-config FILE lists them)\n";
    }
    ReportContent report{request.title, request.commandLine, outcome.summary, {}, {}};
    if (!CommitWithReport(folder, report, outcome.summary, error)) {
        return Fail(kExitRunError, error);
    }
    return 0;
}

// --check-config FILE, or every NetConfigLtm*.txt of a folder (or device tree) with the rules
// that span them.
int RunCheckConfig(const SimOptions& options) {
    const std::string& path = options.checkConfig;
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
        if (!report.readable) {
            return Fail(kExitRunError, "cannot read configuration file " + file.file);
        }
        const std::string text = options.json ? ConfigReportJson(file.file, report)
                                              : FormatConfigReport(file.file, report, options.notes);
        std::fputs(text.c_str(), stdout);
        clean = clean && report.Count(ConfigFinding::ERROR) == 0 &&
                report.Count(ConfigFinding::WARNING) == 0 && report.libraryAccepts && report.proven;
    }
    return clean ? 0 : kExitRunError;
}

int RunAb(const SimOptions& options, const std::string& commandLine) {
    std::string error;
    RunRequest a{options, {}, (fs::path(options.outDir) / "a").string(), commandLine, "korvel-sim run A"};
    RunRequest b{
        options, {},          (fs::path(options.outDir) / "b").string(), commandLine, "korvel-sim run B",
        0,       "--b-config"};
    if (!ResolveConfigs(options.configs, options.configDir, a.configs, error) ||
        !ResolveConfigs(options.configsB, options.configDirB, b.configs, error)) {
        return Fail(kExitRunError, error);
    }
    WarnAboutIneffectiveSettings(options, a.configs);
    WarnAboutIneffectiveSettings(options, b.configs);
    if (!PrecheckConfigs(a.configs, options.configs, "--config", options.quiet, a.configWarnings, error) ||
        !PrecheckConfigs(b.configs, options.configsB, "--b-config", options.quiet, b.configWarnings, error)) {
        return Fail(kExitRunError, error);
    }
    OutputFolder top;
    if (!top.Prepare(options.outDir, error)) {
        return Fail(kExitRunError, error);
    }
    const DeviceDataState start;
    RunOutcome outcomeA;
    RunOutcome outcomeB;
    if (const int code = RunOne(a, outcomeA); code != 0) {
        return code;
    }
    start.Restore();
    if (const int code = RunOne(b, outcomeB); code != 0) {
        return code;
    }
    if (!top.Open(error)) {
        return Fail(kExitRunError, error);
    }
    const std::vector<AbFrameDifference> differences = CompareRuns(outcomeA.records, outcomeB.records);
    std::string summary = FormatAbSummary(outcomeA.records, outcomeB.records, differences);
    if (!WriteAbCurves(top.Stage(kAbCurvesName), outcomeA.records, outcomeB.records, differences, error) ||
        !WriteTextFile(top.Stage(kAbSummaryName), summary, error)) {
        return Fail(kExitRunError, error);
    }
    for (const auto& [frame, packed] : outcomeA.previews) {
        if (frame >= outcomeB.records.size()) {
            continue;
        }
        const FrameRecord& ra = outcomeA.records[frame];
        const FrameRecord& rb = outcomeB.records[frame];
        if (!WriteAbPreview(top.Stage(FrameFileName(kAbPreviewPrefix, frame)), packed.data(), outcomeA.width,
                            outcomeA.height, frame, ra.result == 0 ? &ra.curves : nullptr,
                            rb.result == 0 ? &rb.curves : nullptr, PreviewNote(ra), PreviewNote(rb), error)) {
            return Fail(kExitRunError, error);
        }
    }
    ReportContent report{"korvel-sim A/B comparison",
                         commandLine,
                         summary + "\nrun A:\n" + outcomeA.summary + "\nrun B:\n" + outcomeB.summary,
                         {},
                         {{"a/report.html", "run A"}, {"b/report.html", "run B"}}};
    std::string printed;
    if (!CommitWithReport(top, report, printed, error)) {
        return Fail(kExitRunError, error);
    }
    std::fputs(
        (summary + "outputs in " + top.Dir() + "/: see " + top.Dir() + "/" + kReportName + "\n").c_str(),
        stdout);
    return 0;
}

std::string SafeFolderName(const std::string& name) {
    std::string safe;
    for (char c : name) {
        safe += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ? c : '_';
    }
    return safe;
}

int RunBatch(const SimOptions& options, const std::string& commandLine) {
    std::string error;
    std::vector<ConfigChoice> configs;
    if (!ResolveConfigs(options.configs, options.configDir, configs, error)) {
        return Fail(kExitRunError, error);
    }
    WarnAboutIneffectiveSettings(options, configs);
    size_t configWarnings = 0;
    if (!PrecheckConfigs(configs, options.configs, "--config", options.quiet, configWarnings, error)) {
        return Fail(kExitRunError, error);
    }
    std::error_code code;
    std::vector<fs::path> items;
    for (const auto& entry : fs::directory_iterator(options.batch, code)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory(code) || IsVideoName(name) || IsPictureName(name) ||
            InputKindOf(name) == InputKind::RAW) {
            items.push_back(entry.path());
        }
    }
    std::sort(items.begin(), items.end());
    if (items.empty()) {
        return Fail(kExitRunError,
                    "batch folder " + options.batch + " holds no clips, picture folders or pictures");
    }
    OutputFolder top;
    if (!top.Prepare(options.outDir, error)) {
        return Fail(kExitRunError, error);
    }
    std::string index = "batch of " + std::to_string(items.size()) + " inputs from " + options.batch + "\n";
    std::vector<ReportLink> links;
    size_t failed = 0;
    for (const fs::path& item : items) {
        const std::string name = SafeFolderName(item.filename().string());
        RunRequest request{options,
                           configs,
                           (fs::path(options.outDir) / name).string(),
                           commandLine,
                           "korvel-sim: " + item.filename().string(),
                           configWarnings};
        request.options.batch.clear();
        if (fs::is_regular_file(item, code) && IsPictureName(item.string())) {
            request.options.image = item.string();
        } else {
            request.options.input = item.string();
        }
        if (InputKindOf(item.string()) == InputKind::RAW) {
            index += "  " + name + ": skipped (raw frames need --size and are not run in a batch)\n";
            continue;
        }
        RunOutcome outcome;
        const int result = RunOne(request, outcome);
        if (PendingInterrupt() != 0) {
            return result;
        }
        if (result != 0) {
            ++failed;
            index += "  " + name + ": failed (the error line above)\n";
            continue;
        }
        size_t runs = 0;
        for (const FrameRecord& record : outcome.records) {
            runs += record.networkRan ? 1 : 0;
        }
        index += "  " + name + ": " + std::to_string(outcome.records.size()) + " frames, " +
                 std::to_string(runs) + " network runs\n";
        links.push_back({name + "/report.html", item.filename().string()});
    }
    if (links.empty()) {
        std::fputs(index.c_str(), stdout);
        return kExitRunError;
    }
    if (!top.Open(error)) {
        return Fail(kExitRunError, error);
    }
    ReportContent report{"korvel-sim batch", commandLine, index, {}, links};
    std::string printed;
    if (!WriteTextFile(top.Stage(kIndexName), ReportHtml(report), error) ||
        !CommitWithReport(top, report, printed, error)) {
        return Fail(kExitRunError, error);
    }
    std::fputs((index + "outputs in " + top.Dir() + "/: see " + top.Dir() + "/" + kIndexName + "\n").c_str(),
               stdout);
    return failed == 0 ? 0 : kExitRunError;
}

}  // namespace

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
        std::printf("korvel-sim %s (commit %s)\n", KORVEL_VERSION_TEXT, KORVEL_COMMIT_TEXT);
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
    if (code == 0) {
        std::fputs(outcome.summary.c_str(), stdout);
    }
    return code;
}

}  // namespace KorvelSim
