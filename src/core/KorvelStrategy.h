// Which of the five networks a camera needs, and the per-frame sequence on the engine.
// KorvelStrategy holds the enable tables; KorvelStrategyMain fills them and drives each frame.
#ifndef KORVEL_CORE_KORVEL_STRATEGY_H
#define KORVEL_CORE_KORVEL_STRATEGY_H

#include <array>
#include <cstdint>

#include "Korvel.h"
#include "base/KorvelPaths.h"

namespace KorvelSpace {

class Korvel;

using NetsEnableArray = std::array<bool, kNetNumMax>;

class KorvelStrategy {
public:
    KorvelStrategy(const NetsEnableArray& normalTable, uint8_t normalNum, const NetsEnableArray& frontTable,
                   uint8_t frontNum, const NetsEnableArray& professionalTable, uint8_t professionalNum);
    virtual ~KorvelStrategy() = default;
    KorvelStrategy(const KorvelStrategy&) = delete;
    KorvelStrategy& operator=(const KorvelStrategy&) = delete;

    // frame is the engine's network-side frame as it stood before this frame's preparation; after
    // korvel.PreProcess the prepared one is korvel.GetNetFrame().
    virtual KorvelResult Process(Korvel& korvel, const Frame& frame, const YuvFrame& yuvFrame,
                                 KorvelInputInfo* input, KorvelOutput* output) const = 0;

    // The count given with the normal table, whatever the camera.
    uint8_t GetNetNum() const { return netNum; }
    // Front cameras (4, 5) first, then the professional capture mode (2), else the normal table.
    NetsEnableArray GetNetsEnableArray(uint32_t cameraType, uint32_t captureMode) const;

private:
    NetsEnableArray normalEnable;
    NetsEnableArray frontEnable;
    NetsEnableArray professionalEnable;
    uint8_t netNum;
};

class KorvelStrategyMain : public KorvelStrategy {
public:
    KorvelStrategyMain();
    KorvelResult Process(Korvel& korvel, const Frame& frame, const YuvFrame& yuvFrame, KorvelInputInfo* input,
                         KorvelOutput* output) const override;
};

// Whether the list holds a face large enough to steer the network choice on this frame; a missing
// list holds none.
bool HasUsableFace(const KorvelFaceInfo* faceInfo, const Frame& frame, float zoomRatio, int32_t captureMode);

}  // namespace KorvelSpace

#endif
