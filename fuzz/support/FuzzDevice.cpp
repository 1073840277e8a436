/*
 * Sets up the device tree that a target's library reads, clears its data folder, and aborts
 * through Finding when a run leaves something behind. Paths are built from KORVEL_FUZZ_DEVICE_ROOT
 * at compile time. Runtime looks up the double's control functions once and forwards to them, so
 * its state is shared by the whole process. A target takes ReadPersisted before a run and hands
 * the result to CheckDataFolder afterwards.
 */
#include "FuzzDevice.h"

#include <dirent.h>
#include <dlfcn.h>

#ifndef KORVEL_FUZZ_DEVICE_ROOT
#error "KORVEL_FUZZ_DEVICE_ROOT must name the device tree of the target's library"
#endif
#ifndef KORVEL_FUZZ_SOURCE_DIR
#error "KORVEL_FUZZ_SOURCE_DIR must name the source tree"
#endif

namespace KorvelFuzz {
namespace {

// ConfigPath picks by position, so the order here is the network index. The literal 5 in
// ConfigPath and in the install loop must follow the length of both lists.
const char* const kConfigNames[] = {"NetConfigLtmAiOff.txt", "NetConfigLtmAiOn.txt", "NetConfigLtmVivid.txt",
                                    "NetConfigLtmFront.txt", "NetConfigLtmProffesional.txt"};
const char* const kModelNames[] = {"korvel_ltm_aioff.onnx", "korvel_ltm_aion.onnx", "korvel_ltm_vivid.onnx",
                                   "korvel_ltm_front.onnx", "korvel_ltm_proffesional.onnx"};
constexpr size_t kFaceFileBytes = 172;
constexpr size_t kCurveFileBytes = 396;

template <typename F>
F Resolve(void* handle, const char* name) {
    // dlsym gives null for a missing symbol; Finding does not return, so callers always get a
    // usable pointer.
    auto function = reinterpret_cast<F>(dlsym(handle, name));
    if (function == nullptr) {
        Finding("the runtime double of the fuzz tree lacks its control functions");
    }
    return function;
}

}  // namespace

std::string ModelDir() { return KORVEL_FUZZ_DEVICE_ROOT "/chip_prod/etc/camera/cnnmodel/korvel/"; }
std::string DataDir() { return KORVEL_FUZZ_DEVICE_ROOT "/data/vendor/camera/"; }
// The modulo lets a target pass any number: 7 becomes 2 and selects NetConfigLtmVivid.txt.
std::string ConfigPath(unsigned netIndex) { return ModelDir() + kConfigNames[netIndex % 5]; }
std::string FacePath() { return DataDir() + "korvel_face_info.txt"; }
std::string CurvePath() { return DataDir() + "korvel_curves.txt"; }

void InstallShippedConfigs() {
    for (unsigned i = 0; i < 5; ++i) {
        std::vector<uint8_t> text =
            ReadFile(std::string(KORVEL_FUZZ_SOURCE_DIR "/assets/cnnmodel/") + kConfigNames[i]);
        // ReadFile returns no bytes for a missing file, so this one test covers both a missing and
        // an empty configuration.
        if (text.empty()) {
            Finding("the shipped configurations are missing from the source tree");
        }
        WriteFile(ConfigPath(i), text.data(), text.size());
        WriteFile(ModelDir() + kModelNames[i], std::string("stand-in model"));
    }
}

void ClearDataFolder() {
    RemoveFile(FacePath());
    RemoveFile(CurvePath());
    const std::string dumps = DataDir() + "img/";
    // A missing dump folder simply means there is nothing to remove; an existing one is emptied
    // but kept.
    if (DIR* folder = opendir(dumps.c_str())) {
        while (dirent* entry = readdir(folder)) {
            if (entry->d_name[0] != '.') {
                RemoveFile(dumps + entry->d_name);
            }
        }
        closedir(folder);
    }
}

void CheckRuntimeClean() {
    if (Runtime::Get().Misuses() != 0) {
        Finding("the library misused the runtime (unknown or destroyed handle, overrun storage)");
    }
    if (Runtime::Get().LiveObjects() != 0) {
        Finding("runtime objects outlived the handle");
    }
}

void CheckDataFolder(const Persisted& before) {
    DIR* folder = opendir(DataDir().c_str());
    if (folder == nullptr) {
        return;
    }
    while (dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name != "img" && name != "korvel_face_info.txt" &&
            name != "korvel_curves.txt") {
            closedir(folder);
            Finding("a temporary file was left in the data folder");
        }
    }
    closedir(folder);
    const Persisted now = ReadPersisted();
    // Only content that differs from the snapshot must have the full size. A 10-byte file that the
    // target planted itself passes if untouched, while one changed to 100 bytes, or deleted and so
    // read as empty, is a finding.
    if (now.face != before.face && now.face.size() != kFaceFileBytes) {
        Finding("the face file is torn");
    }
    if (now.curves != before.curves && now.curves.size() != kCurveFileBytes) {
        Finding("the curve file is torn");
    }
}

Persisted ReadPersisted() { return Persisted{ReadFile(FacePath()), ReadFile(CurvePath())}; }

Runtime& Runtime::Get() {
    // Built on the first call, which is when the double gets opened; call Get before the library
    // opens its runtime.
    static Runtime runtime;
    return runtime;
}

Runtime::Runtime() {
    // Kept open for the process's life: the library's own opens then find this loaded copy.
    void* handle = dlopen(KORVEL_FUZZ_DEVICE_ROOT "/vendor/lib64/libnnx.so", RTLD_NOW);
    if (handle == nullptr) {
        Finding("the runtime double is not installed in the fuzz tree");
    }
    // The pointer type comes from the member, which takes it from the declaration in
    // FakeNnxControl.h, so the signatures cannot drift apart.
    reset_ = Resolve<decltype(reset_)>(handle, "FakeNnx_Reset");
    failCall_ = Resolve<decltype(failCall_)>(handle, "FakeNnx_FailCall");
    setOutput_ = Resolve<decltype(setOutput_)>(handle, "FakeNnx_SetOutput");
    liveObjects_ = Resolve<decltype(liveObjects_)>(handle, "FakeNnx_LiveObjects");
    misuses_ = Resolve<decltype(misuses_)>(handle, "FakeNnx_Misuses");
}

}  // namespace KorvelFuzz
