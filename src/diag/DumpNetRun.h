// Debug dumps of one network run, over plain data that the network instance hands over: the info
// file with the frame's inputs and the network's settings, written before the run, and the raw
// tensors, written after it and before cooking.
#ifndef KORVEL_DIAG_DUMP_NET_RUN_H
#define KORVEL_DIAG_DUMP_NET_RUN_H

#include <cstdint>
#include <string>
#include <string_view>

#include "Korvel.h"
#include "base/KorvelLog.h"

namespace KorvelSpace {

// What the info file holds besides the frame's input records. The texts point into the instance's
// configuration and live as long as the call.
struct NetRunInfoDump {
    std::string_view timeStamp;
    uint32_t frame = 0;
    uint32_t rawWidth = 0;
    uint32_t rawHeight = 0;
    uint32_t cropLeft = 0;
    uint32_t cropTop = 0;
    uint32_t cropWidth = 0;
    uint32_t cropHeight = 0;
    float oeRatio = 0.0F;
    float oeGain = 0.0F;
    std::string_view modelName;
    uint16_t nnInputNum = 0;
    std::string_view nnAccuracy;
    float inputScale1 = 0.0F;
    float inputOffset1 = 0.0F;
    std::string_view nnHardWare;
};

// Writes "korVel_TIME_fFRAME_CTmcInfo.yaml"; 1 when it cannot be opened or written in full.
KorvelResult DumpInfoYaml(const NetRunInfoDump& run, const KorvelInputInfo* input);

// One tensor of a run: its storage and its extent as the tensor file names it.
template <typename T>
struct NetTensorDump {
    const T* data = nullptr;
    int32_t rows = 0;
    int32_t columns = 0;
};

// Every tensor of a run with the frame that names their files; face only when useFace.
template <typename In, typename Out>
struct NetRunTensorsDump {
    uint32_t frame = 0;
    uint32_t cameraType = 0;
    const std::string* timeStamp = nullptr;
    NetTensorDump<uint8_t> image;
    NetTensorDump<In> stat;
    NetTensorDump<Out> output;
    bool useFace = false;
    NetTensorDump<In> face;
};

// Writes one tensor file ("korVel_..._LABEL_..."); 1 when it cannot be written, also when rows or
// columns do not fit the 16 bits the name and size carry. Instantiated for uint8_t, float and
// uint16_t.
template <typename T>
KorvelResult SaveTensor(const NetTensorDump<T>& tensor, uint32_t frame, uint32_t camera,
                        const std::string& stamp, const std::string& label, const std::string& extension);

// Every tensor file of a run; each is attempted even when an earlier one failed.
template <typename In, typename Out>
KorvelResult DumpDebugPatch(const NetRunTensorsDump<In, Out>& run) {
    KORVEL_LOG(LOG_DEBUG, ai, "Dump net IO @ frame = %u\n", run.frame);
    const std::string& stamp = *run.timeStamp;
    KorvelResult failed = 0;
    failed |= SaveTensor<uint8_t>(run.image, run.frame, run.cameraType, stamp, "Ipu_TmcIn1", ".idat");
    failed |= SaveTensor<In>(run.stat, run.frame, run.cameraType, stamp, "Ipu_TmcIn2", ".gdat");
    failed |= SaveTensor<Out>(run.output, run.frame, run.cameraType, stamp, "Ipu_TmcOut", ".odat");
    if (run.useFace) {
        failed |= SaveTensor<In>(run.face, run.frame, run.cameraType, stamp, "Ipu_TmcInFace", ".fdat");
    }
    return failed != 0 ? 1 : 0;
}

}  // namespace KorvelSpace

#endif
