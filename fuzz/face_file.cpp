// The face file as a handle reads it at creation and writes it at destroy. Input: a control
// byte, then the file. Control bit 0 stamps the stored time with the current one, so that the
// stored faces are taken and drive the face inputs of the frames; bit 1 makes the camera a front
// one; the other bits give each of six frames a detector result (set) or none (clear).
#include <cstddef>
#include <cstdint>
#include <ctime>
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
    std::vector<uint8_t> file = input.Rest();
    if ((control & 1) != 0 && file.size() >= 8) {
        const uint64_t now = static_cast<uint64_t>(time(nullptr));
        for (size_t i = 0; i < 8; ++i) {
            file[i] = static_cast<uint8_t>(now >> (8 * i));
        }
    }
    ClearDataFolder();
    WriteFile(FacePath(), file.data(), file.size());
    Runtime::Get().Reset();
    const Persisted before = ReadPersisted();

    KorvelHandle handle = nullptr;
    const uint32_t cameraType = (control & 2) != 0 ? 4 : 0;
    if (Create(handle, cameraType, 0) != 0) {
        Finding("the shipped configurations no longer make a handle");
    }
    KorvelTest::NetRunFrame frame;
    frame.input->cameraType = cameraType;
    KorvelOutput output = {};
    for (uint32_t n = 0; n < 6; ++n) {
        frame.ae.frameNum = n;
        if ((control >> (2 + n)) & 1) {
            frame.faces.faceNum = 1;
            frame.faces.faceRect[0] = KorvelFaceRect{400, 400, 600, 600};
        } else {
            frame.faces.faceNum = KORVEL_FACE_NUM_NO_RESULT;
        }
        (void)Process(handle, frame.Yuv(), *frame.Input(), output);
    }
    Destroy(handle);
    CheckDataFolder(before);
    return 0;
}
