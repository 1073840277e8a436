// Which network serves the frame, with its hysteresis: network 1 (faces, portrait-like scenes) is
// kept for 30 further choices after its last reason, and the choice is frozen while the exposure is
// unsteady or settling.
#ifndef KORVEL_CORE_NET_SELECTION_H
#define KORVEL_CORE_NET_SELECTION_H

#include <cstdint>

#include "Korvel.h"

namespace KorvelSpace {

class NetSelection {
public:
    // frozen: keep the previous choice (period 1 once the first filtered curves exist). Always 0.
    KorvelResult GetNetIndex(bool frozen, uint32_t faceFlag, uint32_t aiType, uint32_t camType,
                             uint32_t capMode, uint8_t& netIndex);

    // Choices network 1 is still kept for without a reason of its own.
    uint16_t GetLockFaceNetCount() const { return lockFaceNetCount; }
    // The previous choice, a whole number 0 to 4 (0 before the first).
    uint8_t GetLastNetIndex() const { return static_cast<uint8_t>(lastNetIndex); }

private:
    uint16_t lockFaceNetCount = 0;
    float lastNetIndex = 0.0F;
};

}  // namespace KorvelSpace

#endif
