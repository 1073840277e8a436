// Debug dumps of one network run: the info file with the frame's inputs and the network's
// settings, written before the run, and the raw tensors, written after it and before cooking.
#include <algorithm>
#include <cstdint>
#include <sstream>

#include "aitmc/AiTmc.h"
#include "aitmc/AiTmcVariant.h"
#include "base/KorvelLog.h"
#include "diag/DumpFile.h"
#include "diag/DumpRaw.h"
#include "diag/DumpText.h"

namespace KorvelSpace {

namespace {

constexpr int32_t kDumpCodeVersion = 20240307;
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

// Every element, the last one too, is followed by ", ".
template <typename T, size_t N>
void WriteList(std::ostream& out, const char* heading, const T (&values)[N]) {
    out << heading;
    for (const T& value : values) {
        out << value << ", ";
    }
    out << "]\n";
}

void WriteFaces(std::ostream& out, const KorvelFaceInfo* faces) {
    uint32_t faceNum = faces == nullptr ? 0 : faces->faceNum;
    out << "faceNum:\n  " << faceNum << "\nfaceRect:\n";
    // The list holds ten rectangles whatever the count claims.
    uint32_t listed = std::min<uint32_t>(faceNum, KORVEL_MAX_FACES);
    for (uint32_t i = 0; i < listed; ++i) {
        const KorvelFaceRect& rect = faces->faceRect[i];
        out << "- left: " << rect.left << "\n  top: " << rect.top << "\n  height: " << rect.height
            << "\n  width: " << rect.width << "\n";
    }
}

void WriteAeInfo(std::ostream& out, const KorvelAeInfo& ae) {
    out << "masterAIEnable: " << ae.masterAIEnable << "\n"
        << "aiType: " << ae.aiType << "\n"
        << "vividType: " << ae.vividType << "\n"
        << "sdType: " << ae.sdType << "\n"
        << "aeLV: " << ae.aeLV << "\n"
        << "manualAERatio: " << ae.manualAERatio << "\n"
        << "captureMode: " << ae.captureMode << "\n";
}

void WriteExposure(std::ostream& out, const KorvelInputInfo& input) {
    out << "cameraType: " << input.cameraType << "\n"
        << "expo: " << input.expo << "\n"
        << "gain: " << input.gain << "\n"
        << "shortExpo: " << input.shortExpo << "\n"
        << "shortGain: " << input.shortGain << "\n"
        << "averLum: " << input.averLum << "\n"
        << "gtmRatio: " << input.gtmRatio << "\n"
        << "aeToneDrcGain: " << input.aeToneDrcGain << "\n"
        << "touchAE: " << input.touchAE << "\n"
        << "zoomRatio: " << input.zoomRatio << "\n"
        << "distance: " << input.distance << "\n";
}

// The tensor dump's name and size carry rows and columns as 16-bit numbers: where they do not fit
// (an image input above 16383 pixels wide with two channels), a wrapped size would name and write
// a wrong, even empty file, so none is written and the dump fails as one that cannot be opened.
template <typename T>
KorvelResult SaveTensor(const T* data, int32_t rows, int32_t columns, uint32_t frame, uint32_t camera,
                        const std::string& stamp, const std::string& label, const std::string& extension) {
    const auto fits = [](int32_t value) { return value >= INT16_MIN && value <= INT16_MAX; };
    if (!fits(rows) || !fits(columns)) {
        KORVEL_LOG(LOG_ERROR, "[%s.%-4d] Error: failed to save data, can not open raw data file.\n");
        return 1;
    }
    return DebugPatchSave<T>(data, static_cast<int16_t>(rows), static_cast<int16_t>(columns), frame, camera,
                             stamp, label, extension);
}

// With aippEnable netInW and netInH follow the frame, whose sizes reach 65535: the 16-bit fields then
// hold them wrapped, and read unsigned they are whole again.
int32_t RunExtent(int16_t field, bool aippEnable) {
    return aippEnable ? static_cast<int32_t>(static_cast<uint16_t>(field)) : field;
}

}  // namespace

KorvelResult AiTmc::DumpInfoYaml(const KorvelInputInfo* input) const {
    const AiTmcInfo& info = aiTmcInfo;
    std::string name = DumpNamePrefix(info.netTimeStamp, info.netCallTimes) + "_CTmcInfo.yaml";
    KORVEL_LOG(LOG_DEBUG, "[%s.%-4d] [ltm+]  DumpInfoYaml @ %s.\n", name.c_str());
    DumpFile file(name);
    if (!file.IsOpen()) {
        KORVEL_LOG(LOG_ERROR, "[%s.%-4d] [ltm+] Failed to ofstream @ %s.\n", name.c_str());
        return 1;
    }
    std::ostringstream out;
    if (input->faceInfo == nullptr) {
        KORVEL_LOG(LOG_WARN, "[%s.%-4d] [ltm+ ai] dump yaml: pInputFaceInfo is nullptr!");
    }
    WriteFaces(out, input->faceInfo);
    const KorvelAeInfo& ae = *input->aeInfo;
    WriteAeInfo(out, ae);
    WriteExposure(out, *input);
    out << "oeRatio: " << oeRatio << "\n"
        << "oeGain: " << oeGain << "\n";
    WriteList(out, "gtmCurve: \n [", input->gtmCurve);
    WriteList(out, "atrCurve: \n [", input->atrCurve);
    WriteList(out, "aeCurve: \n [", input->aeCurve);
    WriteList(out, "LastTms: \n [", input->LastTms);
    WriteList(out, "LastCsp: \n [", input->LastCsp);
    WriteList(out, "LastCsn: \n [", input->LastCsn);
    out << "luxIndex: " << ae.luxIndex << "\n"
        << "cct: " << ae.cct << "\n";
    WriteList(out, "awb: \n [", ae.awb);
    WriteList(out, "amsSpecCh8Ori: \n [", ae.amsSpecCh8Ori);
    WriteList(out, "cam2std: \n [", ae.cam2std);
    WriteList(out, "ccm: \n [", input->ccm);
    out << "rawWidth: " << info.rawWidth << "\nrawHeight: " << info.rawHeight << "\n";
    out << "cropLeft: " << info.cropLeft << "\ncropTop: " << info.cropTop << "\ncropWidth: " << info.cropWidth
        << "\ncropHeight: " << info.cropHeight << "\n";
    const AiTmcParam& p = aiTmcParam;
    out << "ModelName:\n  " << p.modelName << "\n"
        << "NnInputNum:\n  " << static_cast<int16_t>(p.nnInputNum) << "\n"
        << "NnAccuracy:\n  " << p.nnAccuracy << "\n"
        << "inputScale1:\n  " << p.inputScale1 << "\n"
        << "inputOffset1:\n  " << p.inputOffset1 << "\n"
        << "NnHardWare:\n  " << p.nnHardWare << "\n"
        << "DumpCodeVersion:\n  " << kDumpCodeVersion << "\n";
    // A dump cut short by a full disk is a failed dump, like one that could not be opened.
    const std::string text = out.str();
    const bool written = file.Write(text.data(), text.size());
    if (!file.Close() || !written) {
        KORVEL_LOG(LOG_ERROR, "[%s.%-4d] [ltm+] Failed to write @ %s.\n", name.c_str());
        return 1;
    }
    return 0;
}

template <typename In, typename Out>
KorvelResult AiTmc::DumpDebugPatch() const {
    const AiTmcParam& p = aiTmcParam;
    if (!p.dumpEnable) {
        return 0;
    }
    const AiTmcInfo& info = aiTmcInfo;
    KORVEL_LOG(LOG_DEBUG, "[%s.%-4d] [ltm+ ai] Dump net IO @ frame = %u\n", info.netCallTimes);
    const uint32_t frame = info.netCallTimes;
    const uint32_t camera = info.cameraType;
    const std::string& stamp = info.netTimeStamp;
    // Every dump is attempted even when an earlier one failed.
    KorvelResult failed = 0;
    failed |=
        SaveTensor<uint8_t>(static_cast<const uint8_t*>(inputImgData), RunExtent(p.netInH, p.aippEnable),
                            RunExtent(p.netInW, p.aippEnable) * ImageDumpChannels<In>(p), frame, camera,
                            stamp, "Ipu_TmcIn1", ".idat");
    failed |= SaveTensor<In>(static_cast<const In*>(inputStatData), p.netInC2, 1, frame, camera, stamp,
                             "Ipu_TmcIn2", ".gdat");
    failed |= SaveTensor<Out>(static_cast<const Out*>(outputData), p.netOutLen, 1, frame, camera, stamp,
                              "Ipu_TmcOut", ".odat");
    if (p.useFaceRect) {
        failed |= SaveTensor<In>(static_cast<const In*>(inputFaceData), p.faceMaskInH, p.faceMaskInW, frame,
                                 camera, stamp, "Ipu_TmcInFace", ".fdat");
    }
    return failed != 0 ? 1 : 0;
}

#define KORVEL_INSTANTIATE_TENSOR_DUMP(value, In, Out) \
    template KorvelResult AiTmc::DumpDebugPatch<In, Out>() const;
KORVEL_FOR_EACH_IPU_IO_TYPE(KORVEL_INSTANTIATE_TENSOR_DUMP)
#undef KORVEL_INSTANTIATE_TENSOR_DUMP

}  // namespace KorvelSpace
