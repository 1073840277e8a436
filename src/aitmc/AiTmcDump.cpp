// The instance's debug dumps: what it knows of the run, handed to the dump writers as plain data.
#include <algorithm>
#include <cstdint>

#include "aitmc/AiTmc.h"
#include "aitmc/AiTmcVariant.h"
#include "diag/DumpNetRun.h"

namespace KorvelSpace {

namespace {

constexpr int32_t kImageInputPlanes = 3;  // the image input holds three planes whatever netInC says

// Bytes per pixel of the image dump: netInC, but never more than the image storage holds, so that
// an odd channel count cannot read past it.
template <typename In>
int32_t ImageDumpChannels(const AiTmcParam& p) {
    if (p.aippEnable) {
        return std::min<int32_t>(p.netInC, SourceImageChannels(p.netInC));
    }
    return std::min<int32_t>(p.netInC, kImageInputPlanes * static_cast<int32_t>(sizeof(In)));
}

// With aippEnable netInW and netInH follow the frame, whose sizes reach 65535: the 16-bit fields then
// hold them wrapped, and read unsigned they are whole again.
int32_t RunExtent(int16_t field, bool aippEnable) {
    return aippEnable ? static_cast<int32_t>(static_cast<uint16_t>(field)) : field;
}

}  // namespace

KorvelResult AiTmc::DumpInfoYaml(const KorvelInputInfo* input) const {
    const AiTmcInfo& info = aiTmcInfo;
    const AiTmcParam& p = aiTmcParam;
    NetRunInfoDump run;
    run.timeStamp = info.netTimeStamp;
    run.frame = info.netCallTimes;
    run.rawWidth = info.rawWidth;
    run.rawHeight = info.rawHeight;
    run.cropLeft = info.cropLeft;
    run.cropTop = info.cropTop;
    run.cropWidth = info.cropWidth;
    run.cropHeight = info.cropHeight;
    run.oeRatio = oe.oeRatio;
    run.oeGain = oe.oeGain;
    run.modelName = p.modelName;
    run.nnInputNum = p.nnInputNum;
    run.nnAccuracy = p.nnAccuracy;
    run.inputScale1 = p.inputScale1;
    run.inputOffset1 = p.inputOffset1;
    run.nnHardWare = p.nnHardWare;
    return KorvelSpace::DumpInfoYaml(run, input);
}

template <typename In, typename Out>
KorvelResult AiTmc::DumpDebugPatch() const {
    const AiTmcParam& p = aiTmcParam;
    if (!p.dumpEnable) {
        return 0;
    }
    NetRunTensorsDump<In, Out> run;
    run.frame = aiTmcInfo.netCallTimes;
    run.cameraType = aiTmcInfo.cameraType;
    run.timeStamp = &aiTmcInfo.netTimeStamp;
    run.image = {static_cast<const uint8_t*>(session.inputImgData), RunExtent(p.netInH, p.aippEnable),
                 RunExtent(p.netInW, p.aippEnable) * ImageDumpChannels<In>(p)};
    run.stat = {static_cast<const In*>(session.inputStatTensor.Data()), p.netInC2, 1};
    run.output = {static_cast<const Out*>(session.outputTensor.Data()), p.netOutLen, 1};
    run.useFace = p.useFaceRect;
    run.face = {static_cast<const In*>(session.inputFaceTensor.Data()), p.faceMaskInH, p.faceMaskInW};
    return KorvelSpace::DumpDebugPatch<In, Out>(run);
}

#define KORVEL_INSTANTIATE_TENSOR_DUMP(value, In, Out) \
    template KorvelResult AiTmc::DumpDebugPatch<In, Out>() const;
KORVEL_FOR_EACH_IPU_IO_TYPE(KORVEL_INSTANTIATE_TENSOR_DUMP)
#undef KORVEL_INSTANTIATE_TENSOR_DUMP

}  // namespace KorvelSpace
