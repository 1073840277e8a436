// One network instance of the library, made from a configuration file but never created on a
// runtime: it cooks dumped output tensors with the library's own cooking and darkening, keeping the
// state that cooking carries from run to run (moon decision, working darkening table, oeGain).
#ifndef KORVEL_SIM_REPLAY_REPLAY_NETWORK_H
#define KORVEL_SIM_REPLAY_REPLAY_NETWORK_H

#include <cstdint>
#include <string>
#include <vector>

#include "aitmc/AiTmc.h"
#include "core/KorvelCalcCurves.h"

namespace KorvelSim {

// The records of one run that cooking reads.
struct CookRecords {
    uint32_t frame = 0;
    uint32_t cameraType = 0;
    uint32_t aiType = 0;
    int32_t aeLV = 0;
    uint32_t captureMode = 0;
    uint32_t dr = 0;
};

namespace detail {
// Holds the path for the instance's life: the library keeps it by pointer.
struct ConfigPathHolder {
    std::string configPath;
};
}  // namespace detail

class ReplayNetwork : private detail::ConfigPathHolder, public KorvelSpace::AiTmc {
public:
    // `canonicalPath` must be the file's realpath (the library's reader insists on it).
    explicit ReplayNetwork(const std::string& canonicalPath);

    // Reads the configuration as the library does; dumps stay off whatever the file says.
    bool Load(std::string& error);
    const KorvelSpace::AiTmcParam& Param() const { return aiTmcParam; }
    KorvelSpace::IpuIoType IoType() const { return mIoType; }

    // The over-exposure step the frame preparation makes for front cameras, then the gain it left.
    void StepOeGain(float ratio, int32_t aeLV) { SetInputOeRatio(ratio, aeLV); }
    float OeGain() const { return oeGain; }
    void SetOeGain(float gain) { oeGain = gain; }

    // Cooks `output` (netOutLen elements of the variant's output type, as dumped) into `curves`.
    KorvelResult Cook(const CookRecords& records, const std::vector<uint8_t>& output,
                      KorvelSpace::KorvelCalcCurves& curves);

private:
    KorvelSpace::IpuIoType mIoType = KorvelSpace::IpuIoType::kUnknown;
    std::vector<uint32_t> mOutput;  // aligned copy of the dumped output
};

}  // namespace KorvelSim

#endif
