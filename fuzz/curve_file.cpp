// The curve file as a professional handle with manual exposure restores it, and stores it when
// the exposure turns manual after automatic frames. Input: a control byte whose bits 0 to 5 make
// each of six frames manual (set) or automatic, then the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzDevice.h"
#include "FuzzHandle.h"
#include "FuzzInput.h"
#include "NetRunFrame.h"

using namespace KorvelFuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuietLog();
    InstallShippedConfigs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const uint8_t control = input.Take<uint8_t>();
    const std::vector<uint8_t> file = input.Rest();
    ClearDataFolder();
    WriteFile(CurvePath(), file.data(), file.size());
    Runtime::Get().Reset();
    const Persisted before = ReadPersisted();

    KorvelHandle handle = nullptr;
    if (Create(handle, 0, 2) != 0) {
        Finding("the shipped configurations no longer make a professional handle");
    }
    // Small: the professional network converts every pixel to RGB in software.
    KorvelTest::NetRunFrame frame(128, 96);
    KorvelOutput output = {};
    for (uint32_t n = 0; n < 6; ++n) {
        frame.ae.frameNum = n;
        frame.ae.manualAERatio = ((control >> n) & 1) != 0 ? 100 : 0;
        (void)Process(handle, frame.Yuv(), *frame.Input(), output);
    }
    Destroy(handle);
    CheckDataFolder(before);
    return 0;
}
