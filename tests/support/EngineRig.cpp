#include "EngineRig.h"

#include <gtest/gtest.h>

#include "core/KorvelStrategy.h"

namespace KorvelTest {

std::unique_ptr<KorvelSpace::Korvel> EngineRig::MakeEngine(const std::vector<uint32_t>& netIndices,
                                                           uint32_t cameraType, uint32_t captureMode) {
    auto table = std::make_unique<KorvelSpace::AiTmcTable>();
    for (uint32_t i : netIndices) {
        auto net = std::make_unique<NiceDouble>();
        nets[i] = net.get();
        if (prepare) {
            prepare(i, *net);
        }
        (*table)[i] = std::move(net);
    }
    auto engine = std::make_unique<KorvelSpace::Korvel>(std::make_unique<KorvelSpace::KorvelStrategyMain>(),
                                                        std::move(table));
    engine->SetCameraType(cameraType);
    engine->SetCaptureMode(captureMode);
    return engine;
}

KorvelSpace::AiTmcMaker EngineRig::Maker() {
    // The function captures the rig, which must outlive it. Asking twice for one index adds two
    // entries to `made`, while `nets` keeps the newer double.
    return [this](uint32_t netIndex) -> std::unique_ptr<KorvelSpace::AiTmcInterface> {
        auto net = std::make_unique<NiceDouble>();
        nets[netIndex] = net.get();
        made.push_back(netIndex);
        if (prepare) {
            prepare(netIndex, *net);
        }
        return net;
    };
}

void EndFrameWithFaces(KorvelSpace::Korvel& korvel, const KorvelFaceInfo& faces) {
    KorvelFaceInfo list = faces;
    KorvelAeInfo ae = {};
    ae.frameNum = 10;
    KorvelInputInfo input = {};
    input.faceInfo = &list;
    input.aeInfo = &ae;
    ASSERT_EQ(korvel.ProcessFaceInfo(&input), 0u);
}

}  // namespace KorvelTest
