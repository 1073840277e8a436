// Engines and handles over network doubles: which networks exist, and handles made through the
// real creation path with doubles in place of the network instances.
#ifndef KORVEL_TESTS_SUPPORT_ENGINE_RIG_H
#define KORVEL_TESTS_SUPPORT_ENGINE_RIG_H

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "AiTmcDouble.h"
#include "api/KorvelCreation.h"
#include "core/KorvelEngine.h"

namespace KorvelTest {

using NiceDouble = ::testing::NiceMock<AiTmcDouble>;

// Doubles for the listed networks; the engine (or handle) owns them, `nets` points at them.
class EngineRig {
public:
    // An engine with the main strategy and a double in each listed slot.
    std::unique_ptr<KorvelSpace::Korvel> MakeEngine(const std::vector<uint32_t>& netIndices,
                                                    uint32_t cameraType = 0, uint32_t captureMode = 0);
    // The creation function for KorvelCreateWith: a fresh double per asked network, recorded in
    // `nets` and `made`.
    KorvelSpace::AiTmcMaker Maker();

    std::array<NiceDouble*, 5> nets = {};
    std::vector<uint32_t> made;
    // Applied to every double right after it is made.
    std::function<void(uint32_t netIndex, NiceDouble& net)> prepare;
};

// Ends a frame after the detector's start with these faces (a legal count), so that they are the
// engine's previous faces: what the face file stores when the handle ends.
void EndFrameWithFaces(KorvelSpace::Korvel& korvel, const KorvelFaceInfo& faces);

}  // namespace KorvelTest

#endif
