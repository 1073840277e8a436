#include "Simulator.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "ConfigOverride.h"
#include "CurvesCsv.h"
#include "LibraryDriver.h"
#include "MetaReader.h"
#include "OutputFolder.h"
#include "Packer10Bit.h"
#include "PhotoSweepSource.h"
#include "Plots.h"
#include "Previews.h"
#include "ProgressBar.h"
#include "RawFileSource.h"
#include "RunSummary.h"
#include "ScenarioSource.h"
#include "ScenarioTimeline.h"
#include "SimOptions.h"

namespace KorvelSim {
namespace {

constexpr int kExitRunError = 1;
constexpr int kExitUsage = 2;
constexpr size_t kPreviewCount = 4;

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "korvel-sim: error: %s\n", message.c_str());
    return code;
}

void Note(const std::string& message) { std::fprintf(stderr, "korvel-sim: note: %s\n", message.c_str()); }

std::unique_ptr<FrameSource> OpenSource(const SimOptions& options, std::string& error, int& code) {
    code = kExitRunError;
    if (!options.input.empty()) {
        auto raw = std::make_unique<RawFileSource>();
        if (!raw->Open(options.input, options.width, options.height, options.frames, error)) {
            return nullptr;
        }
        return raw;
    }
    if (!options.image.empty()) {
        auto photo = std::make_unique<PhotoSweepSource>();
        if (!photo->Open(options.image, options.width, options.height, options.frames, error)) {
            return nullptr;
        }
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

std::vector<uint32_t> PreviewFrames(const SimOptions& options, uint32_t frameCount) {
    std::vector<uint32_t> frames;
    if (options.input.empty() && options.image.empty()) {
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

std::string PreviewName(uint32_t frame) {
    char name[48];
    std::snprintf(name, sizeof(name), "%s%04u.png", kPreviewPrefix, frame);
    return name;
}

bool WriteOutputs(OutputFolder& folder, const std::vector<FrameRecord>& records,
                  const std::map<uint32_t, std::vector<uint8_t>>& previews, uint32_t width, uint32_t height,
                  std::string& error) {
    if (!WriteCurvesCsv(folder.Stage(kCurvesCsvName), records, error) ||
        !WriteToneCurves(folder.Stage(kToneCurvesName), records, error) ||
        !WriteToneMap(folder.Stage(kToneMapName), records, error) ||
        !WriteSaturationCurves(folder.Stage(kSaturationCurvesName), records, error) ||
        !WritePeriodNetwork(folder.Stage(kPeriodNetworkName), records, error)) {
        return false;
    }
    for (const auto& [frame, packed] : previews) {
        const FrameRecord& record = records[frame];
        const bool ok = record.result == 0;
        const std::string note = ok ? "net " + std::to_string(record.netIndex) + ", luma gain from Tms"
                                    : "refused, result " + std::to_string(record.result);
        if (!WritePreview(folder.Stage(PreviewName(frame)), packed.data(), width, height, frame,
                          ok ? &record.curves : nullptr, note, error)) {
            return false;
        }
    }
    return folder.Commit(error);
}

}  // namespace

int RunSimulator(const std::vector<std::string>& args) {
    SimOptions options;
    std::string error;
    if (!ParseOptions(args, options, error)) {
        return Fail(kExitUsage, error);
    }
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }

    // Everything that can be checked is checked before the library or the device tree is touched.
    int code = 0;
    std::unique_ptr<FrameSource> source = OpenSource(options, error, code);
    if (!source) {
        return Fail(code, error);
    }
    const uint32_t frameCount = source->FrameCount();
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

    ConfigOverride::InstallSignalRestore();
    ConfigOverride overrides(DeviceConfigDir());
    for (const ConfigChoice& choice : options.configs) {
        std::string note;
        if (!overrides.Apply(choice.network, choice.file, error, note)) {
            return Fail(kExitRunError, error);
        }
        if (!note.empty()) {
            Note(note);
        }
    }

    OutputFolder folder;
    if (!folder.Prepare(options.outDir, error)) {
        return Fail(kExitRunError, error);
    }

    LibraryDriver driver(options.verbose);
    KorvelInitInfo init{};
    init.cameraType = options.cameraType;
    init.rawWidth = source->Width();
    init.rawHeight = source->Height();
    init.dumpEnable = options.dump ? 1 : 0;
    init.captureMode = options.captureMode;
    if (!driver.Create(init, error)) {
        std::string what = "the library refused to create a handle (camera type " +
                           std::to_string(options.cameraType) + ", capture mode " +
                           std::to_string(options.captureMode);
        for (const ConfigChoice& choice : options.configs) {
            what += ", --config " + std::to_string(choice.network) + "=" + choice.file;
        }
        return Fail(kExitRunError, what + "): " + error);
    }

    const MetaDefaults defaults{options.cameraType, options.captureMode, options.singleFrame,
                                options.manualExposureFrom};
    const std::vector<uint32_t> previewFrames = PreviewFrames(options, frameCount);
    std::map<uint32_t, std::vector<uint8_t>> previews;
    std::vector<uint8_t> packed(PackedFrameBytes(source->Width(), source->Height()));
    std::vector<FrameRecord> records;
    records.reserve(frameCount);
    {
        ProgressBar progress(!options.quiet && !options.verbose, frameCount);
        for (uint32_t index = 0; index < frameCount; ++index) {
            FrameMeta meta = DefaultFrameMeta(defaults, index, source->Width(), source->Height());
            if (!source->ReadFrame(index, packed.data(), meta, error)) {
                progress.Finish();
                return Fail(kExitRunError, error);
            }
            if (!options.meta.empty()) {
                metaFile.Apply(index, meta);
            }
            if (std::find(previewFrames.begin(), previewFrames.end(), index) != previewFrames.end()) {
                previews[index] = packed;
            }
            records.push_back(driver.Process(index, packed.data(), source->Width(), source->Height(), meta));
            progress.Update(index + 1);
        }
    }
    if (!driver.Destroy(error)) {
        Note("the library could not destroy the handle: " + error);
    }
    overrides.Restore();

    if (!WriteOutputs(folder, records, previews, source->Width(), source->Height(), error)) {
        return Fail(kExitRunError, error);
    }
    if (!options.quiet) {
        std::fputs(FormatSummary(records, source->Description(), folder.Dir(), folder.Names()).c_str(),
                   stdout);
    }
    return 0;
}

}  // namespace KorvelSim
