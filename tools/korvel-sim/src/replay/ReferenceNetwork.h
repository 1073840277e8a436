// The reference check: one network created on the host runtime with its reference model, run on a
// run's dumped inputs (image, statistics and face mask as the device's network received them), so
// that the device's output can be compared with what the model computes.
#ifndef KORVEL_SIM_REPLAY_REFERENCE_NETWORK_H
#define KORVEL_SIM_REPLAY_REFERENCE_NETWORK_H

#include <cstdint>
#include <string>
#include <vector>

#include "aitmc/AiTmc.h"
#include "replay/DumpFolder.h"
#include "replay/ReplayNetwork.h"

namespace KorvelSim {

class ReferenceNetwork : private detail::ConfigPathHolder, public KorvelSpace::AiTmc {
public:
    explicit ReferenceNetwork(const std::string& canonicalPath);
    ~ReferenceNetwork() override;
    ReferenceNetwork(const ReferenceNetwork&) = delete;
    ReferenceNetwork& operator=(const ReferenceNetwork&) = delete;

    // Creates the network on the runtime the library opens; false with the reason.
    bool Create(uint32_t cameraType, std::string& error);
    // Runs the model on the run's dumped inputs; `output` gets the raw output as dumped (netOutLen
    // elements of the output type). False with the reason when the inputs cannot be rebuilt.
    bool Run(const DumpRun& run, std::vector<uint8_t>& output, std::string& why);

private:
    template <typename In, typename Out>
    bool RunTyped(const DumpRun& run, std::vector<uint8_t>& output, std::string& why);
    bool mCreated = false;
};

// How far the device's output lies from the reference output, element by element, in the output's
// own units (codes for integer outputs).
struct OutputDifference {
    double largest = 0.0;
    double mean = 0.0;
    bool equal = false;  // integers: exactly; floats: within one half-precision quantum
};
OutputDifference CompareOutputs(const std::vector<uint8_t>& device, const std::vector<uint8_t>& reference,
                                DumpElement element);

}  // namespace KorvelSim

#endif
