// The device tree a fuzz target's own copy of the library is bound to (KORVEL_FUZZ_DEVICE_ROOT),
// the runtime double installed in it, and the checks every target makes after a run.
#ifndef KORVEL_FUZZ_SUPPORT_FUZZ_DEVICE_H
#define KORVEL_FUZZ_SUPPORT_FUZZ_DEVICE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../../tests/fakennx/FakeNnxControl.h"
#include "FuzzFiles.h"

namespace KorvelFuzz {

std::string ModelDir();  // with its trailing "/"
std::string DataDir();   // with its trailing "/"
std::string ConfigPath(unsigned netIndex);
std::string FacePath();
std::string CurvePath();

// Writes the shipped configurations and a stand-in for every model they name.
void InstallShippedConfigs();
// Removes the face and curve files and every dump.
void ClearDataFolder();

// Findings unless the runtime double holds no object and saw no misuse.
void CheckRuntimeClean();
// The two persistence files as they are now (empty when missing).
struct Persisted {
    std::vector<uint8_t> face;
    std::vector<uint8_t> curves;
};
Persisted ReadPersisted();
// Findings unless the data folder holds only the two persistence files and the dump folder, and
// each persistence file the library changed since `before` has its full size.
void CheckDataFolder(const Persisted& before);

// The runtime double of the tree, opened before the library opens it so both share one state.
class Runtime {
public:
    static Runtime& Get();
    void Reset() { reset_(); }
    void FailCall(const char* function, uint32_t nth, int32_t code) { failCall_(function, nth, code); }
    void SetOutput(const void* bytes, size_t size) { setOutput_(bytes, size); }
    size_t LiveObjects() const { return liveObjects_(); }
    size_t Misuses() const { return misuses_(); }

private:
    Runtime();
    decltype(&FakeNnx_Reset) reset_ = nullptr;
    decltype(&FakeNnx_FailCall) failCall_ = nullptr;
    decltype(&FakeNnx_SetOutput) setOutput_ = nullptr;
    decltype(&FakeNnx_LiveObjects) liveObjects_ = nullptr;
    decltype(&FakeNnx_Misuses) misuses_ = nullptr;
};

}  // namespace KorvelFuzz

#endif
