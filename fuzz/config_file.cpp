// Whole configuration files through creation, a few frames and destroy, with the runtime double.
// Input: a camera selector byte, a capture mode selector byte, then up to five configuration
// texts for networks 0 to 4, separated by lines "%%"; a network without a text has no file.
#include <cstddef>
#include <cstdint>
#include <string>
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
    const uint32_t cameraType = input.OneOf<uint32_t>({0, 1, 2, 4, 5, 999});
    const uint32_t captureMode = input.OneOf<uint32_t>({0, 2, 8, 47});
    const std::vector<uint8_t> rest = input.Rest();
    const std::vector<std::string> texts = SplitSections(std::string(rest.begin(), rest.end()), "%%");
    for (unsigned i = 0; i < 5; ++i) {
        if (i < texts.size()) {
            WriteFile(ConfigPath(i), texts[i]);
        } else {
            RemoveFile(ConfigPath(i));
        }
    }
    ClearDataFolder();
    Runtime::Get().Reset();
    const Persisted before = ReadPersisted();

    KorvelHandle handle = nullptr;
    if (Create(handle, cameraType, captureMode) == 0) {
        KorvelTest::NetRunFrame frame;
        KorvelOutput output = {};
        for (uint32_t n = 0; n < 3; ++n) {
            frame.ae.frameNum = n;
            (void)Process(handle, frame.Yuv(), *frame.Input(), output);
        }
        Destroy(handle);
    }
    CheckDataFolder(before);
    return 0;
}
