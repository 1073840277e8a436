/*
 * Decides whether a network configuration would really run, going from cheap tests to dear ones:
 * the library's reader, the model file, the model's owner among the installed networks, its input
 * sizes, then creation and synthetic frames. CheckConfigFully reads the file, settles the network
 * and lets ProveConfig fill the report; CheckConfigSet then compares the networks that share a
 * handle, which can withdraw a proof already given. A step that fails ends ProveConfig, since
 * later steps rely on what earlier ones established. Installed files are found through
 * InstalledConfigPath, so that a running override is not taken for the original.
 */
#include "ConfigProof.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "ConfigOverride.h"
#include "FrameMeta.h"
#include "LibraryLog.h"
#include "OnnxSignature.h"
#include "QuietStderr.h"
#include "aitmc/AiTmc.h"
#include "base/KorvelPaths.h"
#include "base/RealPath.h"
#include "core/KorvelStrategy.h"

namespace KorvelSim {
namespace {

// The curve output's fixed-point ranges: Tms covers 0..8, Csp and Csn 0..4.
constexpr float kTmsMax = 8.0f;
constexpr float kCsMax = 4.0f;
// Light levels of the synthetic frames: night, indoor and daylight pick different darkening.
constexpr int32_t kProofAeLv[] = {20, 100, 250};

const char* const kNetworkNames[kNetworkCount] = {"AiOff", "AiOn", "Vivid", "Front", "Proffesional"};

std::string Canonical(const std::string& path) {
    const KorvelSpace::RealPathText resolved = KorvelSpace::ResolveRealPath(path.c_str());
    return resolved == nullptr ? std::string() : std::string(resolved.get());
}

bool IsRegular(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The file the library reads for network N, or the original that a running override set aside.
std::string InstalledConfigPath(uint32_t network) {
    // While an override runs, the target path holds the replacement; looking for the saved file
    // first keeps a replacement from being compared with itself.
    const std::string target = DeviceConfigDir() + "/" + NetworkConfigName(network);
    const std::string saved = SavedConfigPath(target);
    return IsRegular(saved) ? saved : target;
}

// Reads a file with the library's reader; false if it refuses it.
bool ReadParam(const std::string& canonical, std::unique_ptr<KorvelSpace::AiTmc>& probe) {
    // On this exit probe stays as the caller passed it, which is null in the callers here, so they
    // must look at the result before they touch probe.
    if (canonical.empty() || !IsRegular(canonical)) {
        return false;
    }
    probe = std::make_unique<KorvelSpace::AiTmc>(canonical.c_str());
    LibraryLog log(false);
    return probe->GetNetConfig() == 0;
}

std::string InstalledModelName(uint32_t network) {
    const std::string canonical = Canonical(InstalledConfigPath(network));
    std::unique_ptr<KorvelSpace::AiTmc> probe;
    return ReadParam(canonical, probe) ? probe->Param().modelName : std::string();
}

std::string Dims(const std::vector<int64_t>& dims) {
    std::string text;
    for (int64_t dim : dims) {
        text += (text.empty() ? "" : "x") + (dim < 0 ? std::string("?") : std::to_string(dim));
    }
    return text;
}

bool ReadSignature(const std::string& path, nnx::OnnxSignature& signature, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return nnx::ReadOnnxSignature(bytes.data(), bytes.size(), signature, why);
}

// One model dimension against the configured extent; open dimensions take any.
bool Fits(const std::vector<int64_t>& dims, size_t index, int64_t extent) {
    // A dimension the model does not have passes too, which also keeps the subscript inside the
    // vector. With dims {1, 3, -1, 256}, index 2 accepts 512 because it is open, index 3 accepts
    // only 256 and index 4 accepts anything.
    return index >= dims.size() || dims[index] < 0 || dims[index] == extent;
}

void CheckInputs(const KorvelSpace::AiTmcParam& p, const nnx::OnnxSignature& signature,
                 const std::string& model, std::vector<ConfigFinding>& findings) {
    auto error = [&](const std::string& text) { findings.push_back({ConfigFinding::ERROR, 0, text}); };
    // The checks below subscript inputs[1] and inputs[2] on the strength of nnInputNum, so they
    // may run only when both counts agree.
    if (signature.inputs.size() != p.nnInputNum) {
        error("nnInputNum = " + std::to_string(p.nnInputNum) + ", but " + model + " takes " +
              std::to_string(signature.inputs.size()) + " inputs; every run fails");
        return;
    }
    // With the runtime's pre-processing the image is scaled to netIn / yuv10Bit28BitDivW (both sides).
    const int64_t divisor = p.aippEnable ? std::max<int64_t>(1, p.yuv10Bit28BitDivW) : 1;
    // Integer division: with aippEnable on, netInH = 1024 and yuv10Bit28BitDivW = 2, the model has
    // to take 512 rows; with aippEnable off the divisor is 1 and it has to take 1024. The max
    // above keeps a divisor of 0 from reaching this line.
    const int64_t height = p.netInH / divisor;
    const int64_t width = p.netInW / divisor;
    const std::vector<int64_t>& image = signature.inputs[0].dims;
    if (!Fits(image, 2, height) || !Fits(image, 3, width)) {
        error(std::string("netInW x netInH = ") + std::to_string(p.netInW) + " x " +
              std::to_string(p.netInH) + (divisor > 1 ? " / " + std::to_string(divisor) : std::string()) +
              ", but the image input of " + model + " is " + Dims(image) +
              " (N x C x H x W); every run fails");
    }
    if (p.nnInputNum >= 2 && !Fits(signature.inputs[1].dims, 1, p.netInC2)) {
        error("netInC2 = " + std::to_string(p.netInC2) + ", but the statistics input of " + model + " is " +
              Dims(signature.inputs[1].dims) + "; every run fails");
    }
    if (p.nnInputNum >= 3) {
        const std::vector<int64_t>& mask = signature.inputs[2].dims;
        if (!Fits(mask, 2, p.faceMaskInH) || !Fits(mask, 3, p.faceMaskInW)) {
            error("faceMaskInW x faceMaskInH = " + std::to_string(p.faceMaskInW) + " x " +
                  std::to_string(p.faceMaskInH) + ", but the face-mask input of " + model + " is " +
                  Dims(mask) + "; every run fails");
        }
    }
}

// The first point outside [0, maximum] (or not finite), as text; empty if none.
template <size_t N>
std::string OutOfRange(const char* name, const float (&curve)[N], float maximum) {
    for (size_t i = 0; i < N; ++i) {
        // The finite test is needed for NaN, for which both comparisons are false, so it would
        // pass as in range. Both ends belong to the range: with a maximum of 4, the value 4 passes
        // and 4.01 is reported.
        if (!std::isfinite(curve[i]) || curve[i] < 0.0f || curve[i] > maximum) {
            char text[96];
            std::snprintf(text, sizeof(text), "%s point %zu = %g (the output holds 0 to %g)", name, i,
                          static_cast<double>(curve[i]), static_cast<double>(maximum));
            return text;
        }
    }
    return {};
}

// The camera type and capture mode match the handles listed in CheckConfigSet: network 3 gets
// camera type 4, network 4 gets capture mode 2, and the others, kUnknownNetwork (-1) included, get
// 0 for both.
KorvelInitInfo InitFor(int network) {
    KorvelInitInfo init{};
    init.cameraType = network == 3 ? 4 : 0;
    init.captureMode = network == 4 ? 2 : 0;
    init.rawWidth = 1920;
    init.rawHeight = 1080;
    return init;
}

// Creates the network as a handle does and runs the synthetic frames; true once it ran them all.
bool CreateAndRun(const std::string& canonical, int network, std::vector<ConfigFinding>& findings,
                  std::string& proof) {
    auto error = [&](const std::string& text) { findings.push_back({ConfigFinding::ERROR, 0, text}); };
    KorvelSpace::AiTmc net(canonical.c_str());
    LibraryLog log(false);
    std::string runtimeText;
    KorvelResult created = 1;
    {
        const QuietStderr capture(&runtimeText);
        log.Reset();
        created = net.AiTmcCreate(InitFor(network));
    }
    if (created != 0) {
        error("the network is not created on the host runtime: " +
              (log.Facts().firstError.empty() ? std::string("no error line") : log.Facts().firstError));
        const QuietStderr capture;
        net.AiTmcDestroy();
        return false;
    }
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t channels = 0;
    net.GetInputWH(width, height, channels);
    std::string worst;
    bool ran = true;
    for (int32_t aeLV : kProofAeLv) {
        // The run buffer as made by the runtime holds a uniform picture: the synthetic frame.
        FrameMeta meta = DefaultFrameMeta(
            MetaDefaults{InitFor(network).cameraType, InitFor(network).captureMode, false, -1}, 0, width,
            height);
        meta.ae.aeLV = aeLV;
        meta.input.aeInfo = &meta.ae;
        meta.input.faceInfo = &meta.faces;
        KorvelSpace::KorvelCalcCurves curves;
        log.Reset();
        uint8_t* buffer = net.AiTmcGetRunbuffer(width, height, width, channels);
        // Frame lists height before width, unlike the calls around it, and swapped numbers would
        // still compile.
        const Frame frame{height, width, buffer};
        const QuietStderr capture;
        if (buffer == nullptr || net.AiTmcProcess(frame, &meta.input, curves) != 0) {
            error("the network is created, but a frame at aeLV " + std::to_string(aeLV) + " fails: " +
                  (log.Facts().firstError.empty() ? std::string("no error line") : log.Facts().firstError));
            // Leaves the loop without returning, so that the network is still destroyed below.
            ran = false;
            break;
        }
        for (const std::string& bad :
             {OutOfRange("Tms", curves.tms, kTmsMax), OutOfRange("Csp", curves.csp, kCsMax),
              OutOfRange("Csn", curves.csn, kCsMax)}) {
            // Keeps the first deviation found, not the largest: frames run in the order of
            // kProofAeLv, and within a frame Tms comes before Csp and Csn. Later ones are dropped,
            // so at most one warning is made.
            if (!bad.empty() && worst.empty()) {
                worst = "at aeLV " + std::to_string(aeLV) + " " + bad;
            }
        }
    }
    {
        const QuietStderr capture;
        net.AiTmcDestroy();
    }
    if (!ran) {
        return false;
    }
    // Curves out of range give a warning and still count as a completed run, so ProveConfig marks
    // the configuration proven. The text names 3 frames as a fixed number, which has to follow the
    // length of kProofAeLv.
    if (!worst.empty()) {
        findings.push_back({ConfigFinding::WARNING, 0,
                            "the cooked curves leave the output's range, " + worst + "; it is clipped"});
        proof = "created and ran 3 frames: curves out of range";
        return true;
    }
    proof = "created and ran 3 frames: curves in range";
    return true;
}

}  // namespace

std::vector<uint32_t> NetworksOfHandle(uint32_t cameraType, uint32_t captureMode) {
    const KorvelSpace::KorvelStrategyMain strategy;
    const auto enabled = strategy.GetNetsEnableArray(cameraType, captureMode);
    std::vector<uint32_t> networks;
    for (uint32_t i = 0; i < kNetworkCount; ++i) {
        if (enabled[i]) {
            networks.push_back(i);
        }
    }
    return networks;
}

int NetworkOfConfig(const std::string& path, int given) {
    if (given != kUnknownNetwork) {
        return given;
    }
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is taken
    // as the name.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    for (uint32_t i = 0; i < kNetworkCount; ++i) {
        if (name == NetworkConfigName(i)) {
            return static_cast<int>(i);
        }
    }
    std::unique_ptr<KorvelSpace::AiTmc> probe;
    // An empty model name is turned away first: InstalledModelName also returns an empty string
    // for an unreadable file, and two empty names would match. If several installed networks share
    // the model, the lowest number wins.
    if (ReadParam(Canonical(path), probe) && !probe->Param().modelName.empty()) {
        for (uint32_t i = 0; i < kNetworkCount; ++i) {
            if (InstalledModelName(i) == probe->Param().modelName) {
                return static_cast<int>(i);
            }
        }
    }
    return kUnknownNetwork;
}

void ProveConfig(const std::string& path, int network, ConfigReport& report) {
    const std::string networkText =
        network == kUnknownNetwork ? std::string("the network") : "network " + std::to_string(network);
    // Set before the tests, so that an early return that only adds a finding leaves this verdict
    // standing; a completed run replaces it and sets proven.
    report.verdict = networkText + " not proven";
    const std::string canonical = Canonical(path);
    std::unique_ptr<KorvelSpace::AiTmc> probe;
    if (!report.libraryAccepts || !ReadParam(canonical, probe)) {
        report.verdict = "the library refuses it: " +
                         (report.libraryError.empty() ? std::string("no error line") : report.libraryError);
        return;
    }
    const KorvelSpace::AiTmcParam& p = probe->Param();
    std::vector<ConfigFinding>& findings = report.findings;
    auto error = [&](const std::string& text) { findings.push_back({ConfigFinding::ERROR, 0, text}); };
    if (p.modelName.empty()) {
        error("modelName is not given: the network has no model to load");
        return;
    }
    if (p.ipuIoType.empty()) {
        error("ipuIoType is not given: no network is made and every frame fails");
        return;
    }
    const std::string modelPath = std::string(KorvelSpace::g_modelDir) + p.modelName;
    if (!IsRegular(modelPath)) {
        error("modelName " + p.modelName + ": there is no model file " + modelPath);
        return;
    }
    if (network != kUnknownNetwork) {
        // A model that the network's own installed file also names is accepted even if another
        // network shares it. Otherwise a match with another network is an error, while a model
        // that no installed file names goes on to the size checks.
        const std::string own = InstalledModelName(static_cast<uint32_t>(network));
        for (uint32_t other = 0; other < kNetworkCount; ++other) {
            if (static_cast<int>(other) != network && p.modelName != own &&
                InstalledModelName(other) == p.modelName) {
                error("modelName " + p.modelName + " is the model of network " + std::to_string(other) +
                      " (" + kNetworkNames[other] + "); network " + std::to_string(network) + " uses " +
                      (own.empty() ? std::string("another") : own));
                return;
            }
        }
    }
    nnx::OnnxSignature signature;
    std::string why;
    if (!ReadSignature(modelPath, signature, why)) {
        error("model file " + modelPath + " is not a model the runtime reads: " + why);
        return;
    }
    // The report may already hold errors from the reading, so only a rise in the count shows that
    // CheckInputs added one. Wrong sizes stop here, before a network is created.
    const size_t before = report.Count(ConfigFinding::ERROR);
    CheckInputs(p, signature, p.modelName, findings);
    if (report.Count(ConfigFinding::ERROR) > before) {
        return;
    }
    std::string proof;
    if (CreateAndRun(canonical, network, findings, proof)) {
        report.verdict = networkText + " " + proof;
        report.proven = true;
    }
}

std::vector<SetFinding> CheckConfigSet(const std::vector<ConfigChoice>& set) {
    std::string files[kNetworkCount];
    for (uint32_t i = 0; i < kNetworkCount; ++i) {
        files[i] = InstalledConfigPath(i);
    }
    // Choices overwrite installed paths, so of two choices for the same network the last one
    // counts. choice.network is used as a subscript and must be below kNetworkCount.
    for (const ConfigChoice& choice : set) {
        files[choice.network] = choice.file;
    }
    int aipp[kNetworkCount];
    for (uint32_t i = 0; i < kNetworkCount; ++i) {
        std::unique_ptr<KorvelSpace::AiTmc> probe;
        // Three states: 1 for on, 0 for off, -1 for a file that cannot be read. The pairs below
        // skip the last, because its mode is not known.
        aipp[i] = ReadParam(Canonical(files[i]), probe) ? (probe->Param().aippEnable ? 1 : 0) : -1;
    }
    std::vector<SetFinding> findings;
    const struct {
        uint32_t cameraType;
        uint32_t captureMode;
        const char* handle;
    } handles[] = {{0, 0, "the main camera's handle"},
                   {4, 0, "the front camera's handle"},
                   {0, 2, "the professional mode's handle"}};
    for (const auto& handle : handles) {
        const std::vector<uint32_t> networks = NetworksOfHandle(handle.cameraType, handle.captureMode);
        for (uint32_t i : networks) {
            for (uint32_t j : networks) {
                if (j <= i || aipp[i] < 0 || aipp[j] < 0 || aipp[i] == aipp[j]) {
                    continue;
                }
                // Blame the file that the caller gave; the installed one is the reference.
                const bool blameJ = std::any_of(
                    set.begin(), set.end(), [j](const ConfigChoice& choice) { return choice.network == j; });
                // If both files were given the higher number is blamed, and if neither was, the
                // lower. With a given file for network 1 reading true and an installed one for
                // network 0 reading false, the finding goes to network 1.
                const uint32_t blamed = blameJ ? j : i;
                const uint32_t other = blameJ ? i : j;
                findings.push_back(
                    {files[blamed],
                     {ConfigFinding::ERROR, 0,
                      "aippEnable reads " + std::string(aipp[blamed] ? "true" : "false") + ", but network " +
                          std::to_string(other) + " (" + files[other] + ") reads " +
                          (aipp[other] ? "true" : "false") + ": " + handle.handle +
                          " creates both and is refused (one aippEnable mode per handle)"}});
            }
        }
    }
    return findings;
}

ConfigReport CheckConfigFully(const std::string& path, int network, const std::vector<ConfigChoice>& set) {
    ConfigReport report = CheckConfigFile(path);
    if (!report.readable) {
        return report;
    }
    network = NetworkOfConfig(path, network);
    ProveConfig(path, network, report);
    std::vector<ConfigChoice> withThis = set;
    if (network != kUnknownNetwork && std::none_of(set.begin(), set.end(), [network](const ConfigChoice& c) {
            return c.network == static_cast<uint32_t>(network);
        })) {
        withThis.push_back(ConfigChoice{static_cast<uint32_t>(network), path});
    }
    for (const SetFinding& finding : CheckConfigSet(withThis)) {
        // The set may bring up clashes filed under other files; only those under exactly this path
        // string count here, and they take back a proof that ProveConfig has given.
        if (finding.file == path) {
            report.findings.push_back(finding.finding);
            report.proven = false;
            report.verdict = "the handle that creates it is refused";
        }
    }
    return report;
}

}  // namespace KorvelSim
