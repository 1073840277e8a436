/*
 * Cooks the dumped network outputs of a device again on the host and writes the curves, a summary,
 * a reference check and a report. RunReplay calls ReplayDumps, which reads the folder, the
 * configurations and the metadata, then lets ReplayDevice make one row per run; for a second
 * configuration set ReplayWhatIf cooks the same runs again. Cooking carries state, so runs of one
 * camera type and network share an instance in a Chain and must be taken in folder order. Rows
 * keep the index of their run, which the second pass and the pictures depend on.
 */
#include "replay/Replay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>

#include "AbCompare.h"
#include "ConfigOverride.h"
#include "CurvesCsv.h"
#include "LibraryLog.h"
#include "MetaReader.h"
#include "OutputFolder.h"
#include "Plots.h"
#include "Report.h"
#include "base/DomainCodes.h"
#include "core/CurveFilter.h"
#include "replay/DumpFolder.h"
#include "replay/ReferenceNetwork.h"
#include "replay/ReplayNetwork.h"
#include "replay/ReplayReport.h"

#ifndef KORVEL_SIM_DEVICE_ROOT
// A definition from the build takes precedence. LoadConfigs puts this text in front of
// kConfigFolder.
#define KORVEL_SIM_DEVICE_ROOT ""
#endif

namespace KorvelSim {
namespace {

constexpr const char* kReplaySummaryName = "replay.txt";
constexpr const char* kReferenceCsvName = "reference.csv";
constexpr const char* kReplayBCurvesName = "curves_b.csv";
constexpr const char* kConfigFolder = "/chip_prod/etc/camera/cnnmodel/korvel/";
constexpr int32_t kDrClipMaxAeLv = 100;  // cooking clips by dr below this light level
constexpr float kOutputRoundingBias = 0.5F;
// Rows the Ipu_TmcOut dump must have, in a single column. ReplayDevice refuses other shapes before
// cooking gets the bytes.
constexpr uint32_t kNetOutLen = 99;

// What the metadata file says of one frame number.
struct FrameFacts {
    // Stays 0 for a frame without metadata; whether that matters is decided by CookReadsDr.
    uint32_t dr = 0;
    bool singleFrame = false;
};

// Ties a network number to its file and to the model name by which a run's info file is matched.
struct NetworkConfig {
    uint32_t network = 0;
    std::string path;  // canonical
    std::string modelName;
};

// The over-exposure gain as the info file writes it: a text stream's default six digits.
std::string StreamText(float value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Tells whether a missing dr could change the curves. A camera that is neither wide, tele nor
// front counts as main. At aeLV 99 the answer is yes for all cameras; at 100 it is yes only for a
// main camera in the pet scene.
bool CookReadsDr(uint32_t cameraType, uint32_t aiType, int32_t aeLV) {
    const bool mainCamera = cameraType != KorvelSpace::kCameraWide &&
                            cameraType != KorvelSpace::kCameraTele && !KorvelSpace::IsFrontCamera(cameraType);
    return aeLV < kDrClipMaxAeLv || (mainCamera && aiType == KorvelSpace::kAiTypePet);
}

// The element type the output dump must have for a network of this type. Types other than the two
// named here are expected to dump floats.
DumpElement OutputElement(KorvelSpace::IpuIoType type) {
    switch (type) {
        case KorvelSpace::IpuIoType::kU8U8:
            return DumpElement::UINT8;
        case KorvelSpace::IpuIoType::kU8U16:
            return DumpElement::UINT16;
        default:
            return DumpElement::FLOAT32;
    }
}

// With a null buffer realpath allocates the result with malloc, hence the free deleter. A path
// that cannot be resolved gives an empty string, which LoadConfigs takes as a network that is not
// there.
std::string Canonical(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    return resolved == nullptr ? std::string() : std::string(resolved.get());
}

// Collects the configurations in ascending network number. A chosen file replaces the default
// path, and the last choice for a number wins. A file that resolves but does not load ends the
// whole replay; a path that does not resolve is skipped.
bool LoadConfigs(const std::vector<ConfigChoice>& chosen, std::vector<NetworkConfig>& configs,
                 std::string& error) {
    for (uint32_t network = 0; network < kNetworkCount; ++network) {
        std::string path = std::string(KORVEL_SIM_DEVICE_ROOT) + kConfigFolder + NetworkConfigName(network);
        for (const ConfigChoice& choice : chosen) {
            if (choice.network == network) {
                path = choice.file;
            }
        }
        const std::string canonical = Canonical(path);
        if (canonical.empty()) {
            continue;  // a device without this network
        }
        // The model name is known only after loading, so an instance is made just to read it. The
        // chains later create their own, so no cooking state starts here.
        ReplayNetwork probe(canonical);
        if (!probe.Load(error)) {
            return false;
        }
        configs.push_back(NetworkConfig{network, canonical, probe.Param().modelName});
    }
    if (configs.empty()) {
        error = "no network configuration found (give the device's folder with --config-dir)";
        return false;
    }
    return true;
}

// dr and singleFrame by frame number, as a normal run would hand them to the library.
bool ReadFrameFacts(const SimOptions& options, std::map<uint32_t, FrameFacts>& facts, std::string& error) {
    const std::string& metaPath = options.meta;
    // Without a metadata file the map stays empty and the replay goes on; frames that need dr are
    // then reported one by one.
    if (metaPath.empty()) {
        return true;
    }
    MetaDefaults defaults;
    defaults.singleFrame = options.singleFrame;
    MetaFile meta;
    if (!meta.Read(metaPath, error)) {
        return false;
    }
    for (size_t line = 0; line < meta.LineCount(); ++line) {
        // The defaults have to be in place before Apply puts the line's own values over them.
        FrameMeta frame = DefaultFrameMeta(defaults, static_cast<uint32_t>(line), 0, 0);
        meta.Apply(line, frame);
        // When a frame number occurs twice, the later line replaces the earlier one.
        facts[frame.ae.frameNum] = FrameFacts{frame.ae.dr, frame.ae.singleFrame == 1};
    }
    return true;
}

// The state cooking carries belongs to one network instance of one handle: runs of the same camera
// type and network, in order; a frame number that goes back starts another handle.
struct Chain {
    // Holds the cooking state, so replacing the instance is what starts a new handle.
    std::unique_ptr<ReplayNetwork> network;
    // Compared with the next run's frame: after frames 5 and 6 a frame 2 starts a new instance,
    // while a second frame 6 stays on the current one.
    uint32_t lastFrame = 0;
    size_t runs = 0;
};

// Reads the records cooking needs; false with the first one that is missing or not a number.
bool ReadCookRecords(const DumpRun& run, CookRecords& records, float& oeRatio, float& oeGain,
                     std::string& why) {
    int64_t aiType = 0;
    int64_t aeLV = 0;
    int64_t captureMode = 0;
    const std::pair<const char*, int64_t*> integers[] = {
        {"aiType", &aiType}, {"aeLV", &aeLV}, {"captureMode", &captureMode}};
    for (const auto& [key, value] : integers) {
        if (!InfoInteger(run.info, key, *value)) {
            why = run.infoFileName + ": '" + key + "' is not a whole number";
            return false;
        }
    }
    if (!InfoFloat(run.info, "oeRatio", oeRatio) || !InfoFloat(run.info, "oeGain", oeGain)) {
        why = run.infoFileName + ": oeRatio or oeGain is not a number";
        return false;
    }
    // `records` is filled only once all values have been read, so a failed call leaves it
    // untouched. dr is not set here because the dumps lack it; the caller sets it before cooking.
    records.frame = run.frame;
    records.cameraType = run.cameraType;
    records.aiType = static_cast<uint32_t>(aiType);
    records.aeLV = static_cast<int32_t>(aeLV);
    records.captureMode = static_cast<uint32_t>(captureMode);
    return true;
}

// Turns cooked curves into output codes. The device's and the reference model's curves both pass
// through here, so their gap is measured in the same units.
void ToOutput(const KorvelSpace::KorvelCalcCurves& cooked, KorvelLtmCurves& output) {
    KorvelSpace::AssignOutput(cooked.tms, output.Tms, KorvelSpace::g_tmsOutputParams, kOutputRoundingBias);
    KorvelSpace::AssignOutput(cooked.csp, output.Csp, KorvelSpace::g_csOutputParams, kOutputRoundingBias);
    KorvelSpace::AssignOutput(cooked.csn, output.Csn, KorvelSpace::g_csOutputParams, kOutputRoundingBias);
}

template <size_t N>
int64_t LargestGap(const uint32_t (&a)[N], const uint32_t (&b)[N]) {
    int64_t largest = 0;
    for (size_t i = 0; i < N; ++i) {
        // Both values are widened before subtracting, since unsigned subtraction would wrap: 5
        // against 9 gives 4 here, not a number near 2^32.
        largest =
            std::max<int64_t>(largest, std::llabs(static_cast<int64_t>(a[i]) - static_cast<int64_t>(b[i])));
    }
    return largest;
}

// Describes how the dumped image is laid out for the report. The default picture is returned when
// there is no image that can be drawn whole.
InputPicture PictureOf(const KorvelSpace::AiTmcParam& p, KorvelSpace::IpuIoType type, const DumpRun& run) {
    const DumpTensor* image = run.Tensor("Ipu_TmcIn1");
    InputPicture picture;
    if (image == nullptr || type == KorvelSpace::IpuIoType::kF16F16) {
        return picture;  // float images leave only some of their bytes in the dump
    }
    if (p.aippEnable) {
        const int channels = KorvelSpace::SourceImageChannels(p.netInC);
        // A row of the source image holds the channels of its pixels side by side, so 768 columns
        // at 3 channels make a width of 256.
        picture = InputPicture{ImageLayout::SOURCE_LUMA, image->name.columns / channels, image->name.rows};
    } else {
        picture = InputPicture{ImageLayout::RGB_PLANES, p.netInW, p.netInH};
    }
    return picture;
}

// The reference networks, made on first use, one per network number.
class ReferenceSet {
public:
    // Returns the network, or null with the reason in `why`. The camera type matters only in the
    // call that creates the network; later calls for the same number get the stored one.
    ReferenceNetwork* Get(const NetworkConfig& config, uint32_t cameraType, std::string& why) {
        Entry& entry = mEntries[config.network];
        // A kept error stops further attempts: a network that could not be made is not tried again
        // for each run, and each caller gets the same reason.
        if (entry.network == nullptr && entry.error.empty()) {
            entry.network = std::make_unique<ReferenceNetwork>(config.path);
            if (!entry.network->Create(cameraType, entry.error)) {
                // The failed instance is dropped, so a null pointer with a text in `error` marks
                // the failure.
                entry.network.reset();
            }
        }
        why = entry.error;
        return entry.network.get();
    }

private:
    struct Entry {
        std::unique_ptr<ReferenceNetwork> network;
        std::string error;
    };
    std::map<uint32_t, Entry> mEntries;
};

// Runs the reference model on the run's inputs and cooks its output on the run's own instance
// (cooking's state moves with the records, not the output, so a second cook of the same run
// leaves it as the first did).
void CheckReference(ReferenceSet& references, const NetworkConfig& config, const DumpRun& run,
                    const DumpTensor& output, const CookRecords& records, ReplayNetwork& network,
                    ReplayRow& row, std::vector<std::string>& problems) {
    std::string why;
    ReferenceNetwork* reference = references.Get(config, run.cameraType, why);
    std::vector<uint8_t> computed;
    if (reference == nullptr || !reference->Run(run, computed, why)) {
        // The reason takes the place of a verdict. It is not added to the problems, so a reference
        // that cannot run does not by itself make the replay fail.
        row.reference = why;
        return;
    }
    const OutputDifference difference = CompareOutputs(output.bytes, computed, output.name.element);
    row.outputLargest = difference.largest;
    row.outputMean = difference.mean;
    row.reference = difference.equal ? "equal" : "differs";
    KorvelSpace::KorvelCalcCurves cooked{};
    // Curves are compared only when both outputs could be cooked. The row's own curves must
    // already be filled in, so ReplayDevice converts them before calling this.
    if (row.record.result == 0 && network.Cook(records, computed, cooked) == 0) {
        KorvelLtmCurves curves{};
        ToOutput(cooked, curves);
        row.curveLargest = std::max({LargestGap(curves.Tms, row.record.curves.Tms),
                                     LargestGap(curves.Csp, row.record.curves.Csp),
                                     LargestGap(curves.Csn, row.record.curves.Csn)});
    }
    // A difference is also a problem, which makes RunReplay return 1 even when all runs were
    // replayed.
    if (!difference.equal) {
        std::ostringstream line;
        line << output.fileName << ": the device's output differs from the reference model's (largest "
             << difference.largest << ", mean " << difference.mean << ", curves up to " << row.curveLargest
             << " codes)";
        problems.push_back(line.str());
    }
}

}  // namespace

namespace {

// Replays the runs with the device's configurations. A run that cannot be replayed still gets its
// row with the reason; only a configuration that fails to load ends the loop and returns false.
bool ReplayDevice(const SimOptions& options, const DumpFolder& dumps,
                  const std::vector<NetworkConfig>& configs, const std::map<uint32_t, FrameFacts>& facts,
                  ReplayOutcome& outcome, std::string& error) {
    outcome.problems = dumps.problems;
    if (dumps.runs.empty()) {
        outcome.problems.push_back(options.replay + ": no dumped run in the folder");
    }
    std::map<std::pair<uint32_t, uint32_t>, Chain> chains;  // by camera type and network
    ReferenceSet references;
    for (const DumpRun& run : dumps.runs) {
        ReplayRow row;
        row.timeText = run.timeText;
        row.record.frame = run.frame;
        // The source texts double as states: ReplayWhatIf and RunReplay compare them literally, so
        // a changed wording has to be changed there too.
        row.source = "not replayed";
        for (const std::string& problem : run.problems) {
            outcome.problems.push_back(problem);
        }
        // Ends a run with a reason in its row. The run's own problems were copied to the outcome
        // just above, so `why` is added only when there were none; otherwise one fault would be
        // listed twice.
        auto refuse = [&](const std::string& why) {
            row.how = why;
            if (run.problems.empty()) {
                outcome.problems.push_back(why);
            }
            outcome.rows.push_back(row);
        };
        CookRecords records;
        float oeRatio = 0.0F;
        float oeGain = 1.0F;
        std::string why;
        // This test comes first because the steps below read values from the info file.
        if (!run.infoUsable) {
            refuse(run.problems.empty() ? run.infoFileName + ": unusable" : run.problems.front());
            continue;
        }
        if (!ReadCookRecords(run, records, oeRatio, oeGain, why)) {
            refuse(why);
            continue;
        }
        const std::string& model = run.info.Text("ModelName");
        const NetworkConfig* config = nullptr;
        for (const NetworkConfig& candidate : configs) {
            // The first match is kept. Configurations are ordered by number, so of two networks
            // with the same model name the lower number is used.
            if (candidate.modelName == model && config == nullptr) {
                config = &candidate;
            }
        }
        if (config == nullptr) {
            refuse(run.infoFileName + ": model '" + model + "' is in no network configuration given");
            continue;
        }
        row.record.netIndex = static_cast<int>(config->network);
        Chain& chain = chains[{run.cameraType, config->network}];
        // Frames must not go back within a chain. Replacing the whole Chain drops the gain and the
        // other state carried by the old instance.
        if (chain.network == nullptr || run.frame < chain.lastFrame) {
            chain = Chain{std::make_unique<ReplayNetwork>(config->path), run.frame, 0};
            if (!chain.network->Load(error)) {
                return false;
            }
        }
        // Updated before the checks on the output, so a run refused below still counts when the
        // next frame number is compared.
        chain.lastFrame = run.frame;
        ReplayNetwork& network = *chain.network;
        const DumpTensor* output = run.Tensor("Ipu_TmcOut");
        const DumpElement element = OutputElement(network.IoType());
        if (output == nullptr) {
            refuse(run.problems.empty() ? run.infoFileName + ": the run has no Ipu_TmcOut dump"
                                        : run.problems.front());
            continue;
        }
        // Element type and shape are checked against the configuration because cooking receives
        // bare bytes, without a type or a size of its own to compare.
        if (output->name.element != element || output->name.rows != static_cast<int32_t>(kNetOutLen) ||
            output->name.columns != 1) {
            refuse(output->fileName + ": network " + std::to_string(config->network) + " (ipuIoType " +
                   network.Param().ipuIoType + ") writes " + std::to_string(kNetOutLen) + " x 1 " +
                   DumpElementText(element));
            continue;
        }
        // Set before cooking, so a run whose output is refused by cooking can still show its
        // input.
        row.picture = PictureOf(network.Param(), network.IoType(), run);
        // oeGain moves by whole steps on every front-camera run; the info file rounds it to six
        // digits, so the stepped value is used while it still prints as the file says.
        std::string how = "exact";
        if (KorvelSpace::IsFrontCamera(run.cameraType)) {
            network.StepOeGain(oeRatio, records.aeLV);
        }
        // A stepped gain of 0.7654321 prints as 0.765432. If the file says the same, the unrounded
        // value stays; otherwise the file's rounded value replaces it and later steps go on from
        // there.
        if (StreamText(network.OeGain()) != run.info.Text("oeGain")) {
            network.SetOeGain(oeGain);
            if (KorvelSpace::IsFrontCamera(run.cameraType)) {
                how = "oeGain from its six-digit text (the dumps do not start with the handle)";
            }
        }
        auto known = facts.find(run.frame);
        const bool haveFacts = known != facts.end();
        // The 0 is only a placeholder. Cooking still goes ahead with it, so that the chain's state
        // advances and the reference check can be made.
        records.dr = haveFacts ? known->second.dr : 0;
        KorvelSpace::KorvelCalcCurves cooked{};
        row.record.result = network.Cook(records, output->bytes, cooked);
        row.record.networkRan = true;
        ++chain.runs;
        if (row.record.result != 0) {
            row.how = "the library's cooking refuses this output (result " +
                      std::to_string(row.record.result) + ")";
            row.source = "cooked";
            outcome.rows.push_back(row);
            continue;
        }
        ToOutput(cooked, row.record.curves);
        // Runs before the test for an unknown dr, which sets the result to 1: CheckReference
        // compares curves only while the result is 0. Both cooks use the same dr, so their gap
        // still tells something when dr is a guess.
        CheckReference(references, *config, run, *output, records, network, row, outcome.problems);
        if (!haveFacts && CookReadsDr(run.cameraType, records.aiType, records.aeLV)) {
            row.source = "dr unknown";
            row.record.result = 1;  // no curves written: they would depend on the guess
            row.how = "dr unknown: cooking reads dr at aeLV " + std::to_string(records.aeLV) +
                      (records.aiType == KorvelSpace::kAiTypePet ? " in the pet scene" : "") +
                      " and the dumps do not hold it (give --meta)";
            outcome.rows.push_back(row);
            continue;
        }
        // The metadata decides for the frames it lists; the option covers the others.
        const bool singleFrame = haveFacts ? known->second.singleFrame : options.singleFrame;
        // For a single frame the curves stand for what the device recorded. Otherwise they are the
        // cooked set before temporal filtering.
        row.source = singleFrame ? "record" : "cooked";
        if (!singleFrame) {
            how = "cooked set: the temporal filter's state is not in the dumps";
        }
        // Added to the text instead of replacing it, so the reason chosen above stays readable.
        if (run.cameraType == KorvelSpace::kCameraTele && records.aiType == KorvelSpace::kAiTypeMoon) {
            how += "; the moon decision is the first replayed moon run's";
        }
        row.how = how;
        outcome.rows.push_back(row);
    }
    return true;
}

// The fields that decide what the network computes and what its dump holds; cooking and
// darkening keys may change freely.
std::string RunShapeChange(const KorvelSpace::AiTmcParam& a, const KorvelSpace::AiTmcParam& b) {
    std::string changed;
    auto note = [&](bool differs, const char* key) {
        if (differs) {
            changed += (changed.empty() ? "" : ", ") + std::string(key);
        }
    };
    note(a.modelName != b.modelName, "modelName");
    note(a.ipuIoType != b.ipuIoType, "ipuIoType");
    note(a.netInW != b.netInW || a.netInH != b.netInH || a.netInC != b.netInC || a.netInC2 != b.netInC2,
         "netIn*");
    note(a.yuv10Bit28BitDivW != b.yuv10Bit28BitDivW || a.yuv10Bit28BitDivH != b.yuv10Bit28BitDivH,
         "divisors");
    note(a.aippEnable != b.aippEnable, "aippEnable");
    note(a.useFaceRect != b.useFaceRect || a.faceMaskInW != b.faceMaskInW || a.faceMaskInH != b.faceMaskInH,
         "face mask");
    note(a.nnInputNum != b.nnInputNum, "nnInputNum");
    return changed;
}

// Exact comparison is enough, since both sides are parsed from files in the same way. A single
// differing key makes B step its own gain.
bool SameOverExposureKeys(const KorvelSpace::AiTmcParam& a, const KorvelSpace::AiTmcParam& b) {
    return a.OeRatioThd == b.OeRatioThd && a.OeGainTarget == b.OeGainTarget && a.OeGainStep == b.OeGainStep &&
           a.OeGainMin == b.OeGainMin && a.OeGainMid == b.OeGainMid && a.OeGainGear1 == b.OeGainGear1 &&
           a.OeGainGear2 == b.OeGainGear2;
}

// B: every run of A cooked again with the changed set. A network whose change reaches the model's
// inputs runs B's model on the dumped inputs, if they fit it; else the run is refused.
void ReplayWhatIf(const SimOptions& options, const DumpFolder& dumps,
                  const std::vector<NetworkConfig>& configsA, const std::vector<NetworkConfig>& configsB,
                  const std::map<uint32_t, FrameFacts>& facts, const ReplayOutcome& a, ReplayOutcome& b) {
    std::map<std::pair<uint32_t, uint32_t>, Chain> chains;
    std::map<uint32_t, std::unique_ptr<ReplayNetwork>> parsedA;
    ReferenceSet references;
    std::map<uint32_t, bool> noted;
    // Row i of A belongs to run i, and each pass through the loop adds one row to B, so A and B
    // can be compared by index.
    for (size_t i = 0; i < dumps.runs.size() && i < a.rows.size(); ++i) {
        const DumpRun& run = dumps.runs[i];
        const ReplayRow& rowA = a.rows[i];
        ReplayRow row;
        row.timeText = rowA.timeText;
        row.record.frame = rowA.record.frame;
        row.record.netIndex = rowA.record.netIndex;
        row.source = "not replayed";
        row.how = rowA.how;
        // What A could not replay is not tried with B, and A's reason is carried over. The code
        // below relies on this: the remaining runs have readable records, a matched network and an
        // output dump.
        if (rowA.source == "not replayed" || rowA.record.netIndex < 0) {
            b.rows.push_back(row);
            continue;
        }
        const uint32_t number = static_cast<uint32_t>(rowA.record.netIndex);
        const NetworkConfig* configA = nullptr;
        const NetworkConfig* configB = nullptr;
        for (const NetworkConfig& config : configsA) {
            configA = config.network == number ? &config : configA;
        }
        for (const NetworkConfig& config : configsB) {
            configB = config.network == number ? &config : configB;
        }
        Chain& chain = chains[{run.cameraType, number}];
        std::string error;
        // The same rule as for A, but with B's own chains, so neither set's cooking state reaches
        // the other.
        if (chain.network == nullptr || run.frame < chain.lastFrame) {
            chain = Chain{std::make_unique<ReplayNetwork>(configB->path), run.frame, 0};
            if (!chain.network->Load(error)) {
                // Unlike in ReplayDevice, a configuration that fails to load costs only this run
                // its row.
                row.how = error;
                b.rows.push_back(row);
                continue;
            }
        }
        chain.lastFrame = run.frame;
        // A's configuration is parsed once per network and serves only for comparing parameters;
        // it never cooks.
        std::unique_ptr<ReplayNetwork>& deviceSet = parsedA[number];
        if (deviceSet == nullptr) {
            deviceSet = std::make_unique<ReplayNetwork>(configA->path);
            deviceSet->Load(error);
        }
        ReplayNetwork& network = *chain.network;
        CookRecords records;
        float oeRatio = 0.0F;
        float oeGain = 1.0F;
        std::string why;
        // The result can be ignored because A has already read the same records without failure.
        ReadCookRecords(run, records, oeRatio, oeGain, why);
        // The device's gain while B keeps its over-exposure keys; B's own steps once it changes them.
        if (KorvelSpace::IsFrontCamera(run.cameraType)) {
            network.StepOeGain(oeRatio, records.aeLV);
        }
        // Comes after the step, so the recorded gain overwrites the stepped one. This holds for
        // all cameras, also for those that do not step.
        if (SameOverExposureKeys(deviceSet->Param(), network.Param())) {
            network.SetOeGain(oeGain);
        }
        const std::string change = RunShapeChange(deviceSet->Param(), network.Param());
        std::vector<uint8_t> output;
        if (change.empty()) {
            // The tensor is used without a null test: ReplayDevice refuses runs that lack it, and
            // those were skipped above.
            output = run.Tensor("Ipu_TmcOut")->bytes;
        } else {
            ReferenceNetwork* model = references.Get(*configB, run.cameraType, why);
            if (model == nullptr || !model->Run(run, output, why)) {
                const std::string refusal = "--b-config changes " + change + " of network " +
                                            std::to_string(number) +
                                            " and the dumped inputs do not fit it: " + why;
                // The problem is listed once per network, although each affected row carries the
                // reason. Twenty refused runs of one network give one problem and twenty rows.
                if (!noted[number]) {
                    b.problems.push_back(refusal);
                    noted[number] = true;
                }
                row.how = refusal;
                b.rows.push_back(row);
                continue;
            }
            row.how = "B's model run on the dumped inputs (--b-config changes " + change + ")";
        }
        auto known = facts.find(run.frame);
        // As for A, a missing dr becomes 0, and the row is marked further down.
        records.dr = known != facts.end() ? known->second.dr : 0;
        KorvelSpace::KorvelCalcCurves cooked{};
        row.record.result = network.Cook(records, output, cooked);
        row.record.networkRan = true;
        row.source = rowA.source;
        if (row.record.result == 0) {
            ToOutput(cooked, row.record.curves);
        }
        // B used the same guessed dr as A, so its result is overwritten after cooking to keep its
        // curves out as well.
        if (rowA.source == "dr unknown") {
            row.record.result = 1;
        }
        // With no change to the model's inputs the text still holds what was copied from A, so it
        // is replaced. After a run of B's model the text set above stays.
        if (row.how.empty() || change.empty()) {
            row.how = "B's cooking of the dumped output";
        }
        b.rows.push_back(row);
    }
    (void)options;
}

}  // namespace

// Replays the dumps for A and, when `outcomeB` is given, for B. False means the replay as a whole
// could not be done; faults of single runs are in the rows and problems instead.
bool ReplayDumps(const SimOptions& options, const std::vector<ConfigChoice>& chosen,
                 const std::vector<ConfigChoice>& chosenB, ReplayOutcome& outcome, ReplayOutcome* outcomeB,
                 std::string& error) {
    outcome = ReplayOutcome{};
    DumpFolder dumps;
    if (!ReadDumpFolder(options.replay, dumps, error)) {
        return false;
    }
    std::vector<NetworkConfig> configs;
    std::map<uint32_t, FrameFacts> facts;
    if (!LoadConfigs(chosen, configs, error) || !ReadFrameFacts(options, facts, error)) {
        return false;
    }
    if (!ReplayDevice(options, dumps, configs, facts, outcome, error)) {
        return false;
    }
    // Without B the dumps can be handed over at once. They go into the outcome because the report
    // and the pictures still need the tensors.
    if (outcomeB == nullptr) {
        outcome.dumps = std::move(dumps);
        return true;
    }
    // B changes the networks it names; the others keep the device's files.
    std::vector<ConfigChoice> setB;
    // B starts from the files A really used, including those chosen for A, and not from the
    // default folder.
    for (const NetworkConfig& config : configs) {
        setB.push_back(ConfigChoice{config.network, config.path});
    }
    for (const ConfigChoice& choice : chosenB) {
        for (ConfigChoice& entry : setB) {
            // The last choice for a number wins. A choice for a network that A does not have
            // matches no entry and has no effect.
            entry.file = entry.network == choice.network ? choice.file : entry.file;
        }
    }
    std::vector<NetworkConfig> configsB;
    if (!LoadConfigs(setB, configsB, error)) {
        return false;
    }
    *outcomeB = ReplayOutcome{};
    ReplayWhatIf(options, dumps, configs, configsB, facts, outcome, *outcomeB);
    // Moved only after ReplayWhatIf has read the runs; moving earlier would leave it an empty
    // list.
    outcome.dumps = std::move(dumps);
    return true;
}

// The usual curves table with the source as an extra last column, so readers can tell recorded
// curves from cooked ones.
std::string ReplayCsvText(const ReplayOutcome& outcome) {
    std::string text = CurvesCsvHeader() + ",source\n";
    for (const ReplayRow& row : outcome.rows) {
        text += CurvesCsvRow(row.record) + "," + row.source + "\n";
    }
    return text;
}

// One line per run, including those without a check. The three figures are filled only for the
// verdicts "equal" and "differs"; any other text is a reason why no comparison was made.
std::string ReferenceCsvText(const ReplayOutcome& outcome) {
    std::string text = "frame,network,check,output_largest,output_mean,curve_largest\n";
    for (const ReplayRow& row : outcome.rows) {
        char figures[96] = "";
        if (row.reference == "equal" || row.reference == "differs") {
            std::snprintf(figures, sizeof(figures), "%g,%g,%lld", row.outputLargest, row.outputMean,
                          static_cast<long long>(row.curveLargest));
        } else {
            // Two commas keep the three figure columns in place, though empty.
            std::snprintf(figures, sizeof(figures), ",,");
        }
        std::string check = row.reference;
        for (char& c : check) {
            // The reason is written without quotes, so a comma in it would shift the columns after
            // it.
            c = c == ',' ? ';' : c;
        }
        text += std::to_string(row.record.frame) + "," +
                (row.record.netIndex >= 0 ? std::to_string(row.record.netIndex) : std::string()) + "," +
                check + "," + figures + "\n";
    }
    return text;
}

namespace {

std::vector<FrameRecord> Records(const ReplayOutcome& outcome) {
    std::vector<FrameRecord> records;
    for (const ReplayRow& row : outcome.rows) {
        records.push_back(row.record);
    }
    return records;
}

}  // namespace

// Runs the whole command and returns its exit code. Problems of single runs are printed and still
// lead to a full set of files; an error of the replay as a whole or of writing ends with 1 at
// once.
int RunReplay(const SimOptions& options, const std::vector<ConfigChoice>& configs,
              const std::vector<ConfigChoice>& configsB, const std::string& commandLine) {
    ReplayOutcome outcome;
    ReplayOutcome outcomeB;
    std::string error;
    const bool whatIf = options.IsAb();
    auto fail = [&](const std::string& message) {
        std::fprintf(stderr, "korvel-sim: error: %s\n", message.c_str());
        return 1;
    };
    // The library's DEBUG lines only with --verbose; its errors are kept by the rows' reasons.
    LibraryLog log(options.verbose);
    if (!ReplayDumps(options, configs, configsB, outcome, whatIf ? &outcomeB : nullptr, error)) {
        return fail(error);
    }
    // Without B its list is empty and adds nothing.
    std::vector<std::string> problems = outcome.problems;
    problems.insert(problems.end(), outcomeB.problems.begin(), outcomeB.problems.end());
    for (const std::string& problem : problems) {
        std::fprintf(stderr, "korvel-sim: replay: %s\n", problem.c_str());
    }
    std::ostringstream summary;
    size_t exact = 0;
    for (const ReplayRow& row : outcome.rows) {
        // A run counts when it has curves to show: its source is "record" or "cooked" and cooking
        // gave 0. A refused output also has the source "cooked", so the result must be tested too.
        exact += row.source == "record" || row.source == "cooked" ? (row.record.result == 0 ? 1 : 0) : 0;
        summary << row.timeText << " f" << row.record.frame << " network "
                << (row.record.netIndex >= 0 ? std::to_string(row.record.netIndex) : std::string("?")) << ": "
                << row.source << ": " << row.how
                << "; reference check: " << (row.reference.empty() ? std::string("not run") : row.reference)
                << "\n";
    }
    std::ostringstream counts;
    counts << "replayed " << exact << " of " << outcome.rows.size() << " runs, " << problems.size()
           << " problems\n";
    OutputFolder folder;
    // The folder is prepared only after the replay has succeeded, so a failed replay does not
    // touch it.
    if (!folder.Prepare(options.outDir, error) || !folder.Open(error)) {
        return fail(error);
    }
    const std::vector<FrameRecord> records = Records(outcome);
    ReplayPage page;
    page.commandLine = commandLine;
    // The chain stops at the first file that cannot be written, and `error` then belongs to that
    // file.
    if (!WriteTextFile(folder.Stage(kCurvesCsvName), ReplayCsvText(outcome), error) ||
        !WriteTextFile(folder.Stage(kReplaySummaryName), summary.str(), error) ||
        !WriteTextFile(folder.Stage(kReferenceCsvName), ReferenceCsvText(outcome), error) ||
        !WriteToneCurves(folder.Stage(kToneCurvesName), records, error) ||
        !WriteToneMap(folder.Stage(kToneMapName), records, error) ||
        !WriteSaturationCurves(folder.Stage(kSaturationCurvesName), records, error)) {
        return fail(error);
    }
    page.plots = {kToneCurvesName, kToneMapName, kSaturationCurvesName};
    std::string abSummary;
    if (whatIf) {
        const std::vector<FrameRecord> recordsB = Records(outcomeB);
        const std::vector<AbFrameDifference> differences = CompareRuns(records, recordsB);
        abSummary = FormatAbSummary(records, recordsB, differences);
        if (!WriteTextFile(folder.Stage(kReplayBCurvesName), ReplayCsvText(outcomeB), error) ||
            !WriteAbCurves(folder.Stage(kAbCurvesName), records, recordsB, differences, error) ||
            !WriteTextFile(folder.Stage(kAbSummaryName), abSummary, error)) {
            return fail(error);
        }
        // Put in front so that the comparison comes first in the page's list of plots.
        page.plots.insert(page.plots.begin(), kAbCurvesName);
        page.b = &outcomeB;
    }
    // The camera type is part of the file name because two cameras can have runs with the same
    // time text and frame number.
    for (size_t i = 0; i < outcome.rows.size() && i < outcome.dumps.runs.size(); ++i) {
        const DumpRun& run = outcome.dumps.runs[i];
        const std::string name = "input_" + run.timeText + "_f" + std::to_string(run.frame) + "_tp" +
                                 std::to_string(run.cameraType) + ".png";
        std::string why;
        std::vector<uint8_t> png;
        const bool shown = EncodeInputPicture(run, outcome.rows[i].picture, png, why);
        // A run without a picture gets an empty name, which keeps the list in step with the rows.
        // A picture that cannot be encoded is no error; one that cannot be written is.
        page.pictures.push_back(shown ? name : "");
        if (shown && !WriteTextFile(folder.Stage(name), std::string(png.begin(), png.end()), error)) {
            return fail(error);
        }
    }
    page.summary =
        counts.str() + (abSummary.empty() ? "" : "\nA: the device's curves, B: --b-config\n" + abSummary);
    // Taken after all other files are staged. The report is staged only in the next step, so its
    // name is added by hand.
    page.files = folder.StagedNames();
    page.files.push_back(kReportName);
    // Commit comes last, after each write has succeeded; the earlier returns on failure never
    // reach it.
    if (!WriteTextFile(folder.Stage(kReportName), ReplayReportHtml(outcome, page), error) ||
        !folder.Commit(error)) {
        return fail(error);
    }
    if (!options.quiet) {
        std::fputs(summary.str().c_str(), stdout);
        std::fputs(abSummary.c_str(), stdout);
    }
    // Printed even with the quiet option, which drops only the lines per run and the comparison.
    std::printf("%soutputs in %s/\n", counts.str().c_str(), options.outDir.c_str());
    // Success needs all runs replayed and no problem. An empty folder would pass the first test
    // with 0 of 0, but ReplayDevice reports it as a problem, so the code is 1.
    return exact == outcome.rows.size() && problems.empty() ? 0 : 1;
}

}  // namespace KorvelSim
