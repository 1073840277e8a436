// One network of the library, made from a configuration file but never created on a runtime: it
// cooks dumped output tensors with the library's own cooking and darkening, keeping the state that
// cooking carries from run to run (moon decision, working darkening table, oeGain).
#ifndef KORVEL_SIM_REPLAY_REPLAY_NETWORK_H
#define KORVEL_SIM_REPLAY_REPLAY_NETWORK_H

#include <cstdint>
#include <string>
#include <vector>

#include "Korvel.h"
#include "aitmc/AiTmcInfo.h"
#include "aitmc/AiTmcParam.h"
#include "aitmc/Darkening.h"
#include "aitmc/OeGain.h"
#include "base/DomainCodes.h"
#include "base/KorvelCalcCurves.h"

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

class ReplayNetwork : private detail::ConfigPathHolder {
public:
    // `canonicalPath` must be the file's realpath (the library's reader insists on it).
    explicit ReplayNetwork(const std::string& canonicalPath);

    // Reads the configuration as the library does; dumps stay off whatever the file says.
    bool Load(std::string& error);
    const KorvelSpace::AiTmcParam& Param() const { return aiTmcParam; }
    KorvelSpace::IpuIoType IoType() const { return mIoType; }

    // The over-exposure step the frame preparation makes for front cameras, then the gain it left.
    void StepOeGain(float ratio, int32_t aeLV) { KorvelSpace::SetInputOeRatio(aiTmcParam, ratio, aeLV, oe); }
    float OeGain() const { return oe.oeGain; }
    void SetOeGain(float gain) { oe.oeGain = gain; }

    // Cooks `output` (netOutLen elements of the variant's output type, as dumped) into `curves`.
    KorvelResult Cook(const CookRecords& records, const std::vector<uint8_t>& output,
                      KorvelSpace::KorvelCalcCurves& curves);

private:
    KorvelSpace::AiTmcParam aiTmcParam;
    KorvelSpace::AiTmcInfo aiTmcInfo;
    KorvelSpace::OeGainState oe;
    KorvelSpace::DarkenState darken;
    KorvelSpace::IpuIoType mIoType = KorvelSpace::IpuIoType::kUnknown;
    std::vector<uint32_t> mOutput;  // aligned copy of the dumped output
};

}  // namespace KorvelSim

#endif
