/*
 * Sets up networks, output and frames for the sweeps. The configurations must be written before
 * handles are created from them; PrepareSweepFrame then adjusts one reused frame before each run.
 */
#include "SweepHandles.h"

#include <string>
#include <vector>

namespace KorvelTest {

const HandleKind kSweepHandleKinds[3] = {{"normal", 0, 0}, {"front", 4, 0}, {"professional", 0, 2}};

void WriteSweepConfigs(NetRunConfig& config) {
    const std::vector<std::string> darkening = {
        "MainAELVThd = 0, 20, 40, 60, 80, 100, 130, 160, 200, 250",
        "MaindarkRatio = 0.7, 0.74, 0.78, 0.82, 0.86, 0.9, 0.94, 0.97, 1, 1",
        "FrontAELVThd = 0, 20, 40, 60, 80, 100, 130, 160, 200, 250",
        "FrontdarkRatio = 0.8, 0.83, 0.86, 0.89, 0.92, 0.94, 0.96, 0.98, 1, 1"};
    std::vector<std::string> twoChannel = {"aippEnable = true",     "netInC = 2",
                                           "netInC2 = 2",           "nnInputNum = 2",
                                           "yuv10Bit28BitDivW = 2", "yuv10Bit28BitDivH = 2",
                                           "useFaceRect = true"};
    // The darkening tables go into networks 0 to 3, in two-channel and luma form alike; network 4
    // gets none.
    twoChannel.insert(twoChannel.end(), darkening.begin(), darkening.end());
    for (unsigned net = 0; net < 3; ++net) {
        config.Write(net, twoChannel);
    }
    std::vector<std::string> luma = {"aippEnable = true", "netInC = 1", "nnInputNum = 2", "OeRatioThd = 0.5",
                                     "OeGainStep = 0.1"};
    luma.insert(luma.end(), darkening.begin(), darkening.end());
    config.Write(3, luma);
    config.Write(4, {"aippEnable = false", "netInW = 256", "netInH = 192", "netInC2 = 3", "nnInputNum = 3"},
                 "f16f16");
}

void SetSweepOutput(FakeNnxHandle& fake) {
    // 0x38 as a byte is 56; two of them as a half are about 0.53.
    fake.SetOutput(std::vector<uint8_t>(99 * 4, 0x38));
}

void PrepareSweepFrame(NetRunFrame& frame, const HandleKind& kind, uint32_t index) {
    frame.ae.frameNum = index;
    frame.input->cameraType = kind.cameraType;
    // The frame is reused, so faces from the previous index must go before this one's are added.
    frame.ClearFaces();
    // Indices 1, 4, 7 and so on carry one face.
    if (index % 3 == 1) {
        frame.AddFace(100, 100, 200, 200);
    }
    // Manual exposure starts at index 5, and only for the kind whose captureMode is 2.
    frame.ae.manualAERatio = kind.captureMode == 2 && index >= 5 ? 100 : 0;
}

}  // namespace KorvelTest
