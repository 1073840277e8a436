// Debug dumps of one network run: the info file and the tensor files.
#include "diag/DumpNetRun.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

#include "base/KorvelLog.h"
#include "diag/DumpFile.h"
#include "diag/DumpRaw.h"
#include "diag/DumpText.h"

namespace KorvelSpace {

namespace {

constexpr int32_t kDumpCodeVersion = 20240307;

// Every element, the last one too, is followed by ", ".
template <typename T, size_t N>
void WriteList(std::ostream& out, const char* heading, const T (&values)[N]) {
    // The heading brings the opening bracket and only the closing one is added below, so a heading
    // without it leaves the list unbalanced. The values 1 and 2 come out as "1, 2, ]" after the
    // heading. Elements of a character type, uint8_t included, would be printed as characters, not
    // numbers.
    out << heading;
    for (const T& value : values) {
        out << value << ", ";
    }
    out << "]\n";
}

void WriteFaces(std::ostream& out, const KorvelFaceInfo* faces) {
    // A null list counts as no faces: the count is written as 0, the faceRect heading stays
    // without entries, and the loop below never touches the pointer.
    uint32_t faceNum = faces == nullptr ? 0 : faces->faceNum;
    // The count goes out as the input claims it, before the limit is applied: a claim of 12 is
    // written as 12 but followed by ten rectangles.
    out << "faceNum:\n  " << faceNum << "\nfaceRect:\n";
    // The list holds ten rectangles whatever the count claims.
    uint32_t listed = std::min<uint32_t>(faceNum, KORVEL_MAX_FACES);
    for (uint32_t i = 0; i < listed; ++i) {
        const KorvelFaceRect& rect = faces->faceRect[i];
        out << "- left: " << rect.left << "\n  top: " << rect.top << "\n  height: " << rect.height
            << "\n  width: " << rect.width << "\n";
    }
}

// Covers only part of the record. DumpInfoYaml writes luxIndex, cct and the arrays of the same
// record later, after the curves, so its values stand in two places of the text.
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

}  // namespace

// Needs input and its aeInfo to be set, as both are read without a test; only the face list may be
// null. The file is opened before any text is built, so a path that cannot be opened ends the dump
// early.
KorvelResult DumpInfoYaml(const NetRunInfoDump& run, const KorvelInputInfo* input) {
    // The stamp is the caller's and not the time of this call, so the caller can give the other
    // dumps of the same run the same one.
    std::string name = DumpNamePrefix(std::string(run.timeStamp), run.frame) + "_CTmcInfo.yaml";
    KORVEL_LOG(LOG_DEBUG, bare, " DumpInfoYaml @ %s.\n", name.c_str());
    DumpFile file(name);
    if (!file.IsOpen()) {
        KORVEL_LOG(LOG_ERROR, bare, "Failed to ofstream @ %s.\n", name.c_str());
        return 1;
    }
    // The stream keeps its default format, so a floating-point value is written with six
    // significant digits: 0.12345678 becomes 0.123457. The dump therefore does not always give
    // back the exact input.
    std::ostringstream out;
    if (input->faceInfo == nullptr) {
        KORVEL_LOG(LOG_WARN, ai, "dump yaml: pInputFaceInfo is nullptr!");
    }
    WriteFaces(out, input->faceInfo);
    const KorvelAeInfo& ae = *input->aeInfo;
    WriteAeInfo(out, ae);
    WriteExposure(out, *input);
    out << "oeRatio: " << run.oeRatio << "\n"
        << "oeGain: " << run.oeGain << "\n";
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
    out << "rawWidth: " << run.rawWidth << "\nrawHeight: " << run.rawHeight << "\n";
    out << "cropLeft: " << run.cropLeft << "\ncropTop: " << run.cropTop << "\ncropWidth: " << run.cropWidth
        << "\ncropHeight: " << run.cropHeight << "\n";
    // The cast makes the input count print as a number even if the member has a character type.
    out << "ModelName:\n  " << run.modelName << "\n"
        << "NnInputNum:\n  " << static_cast<int16_t>(run.nnInputNum) << "\n"
        << "NnAccuracy:\n  " << run.nnAccuracy << "\n"
        << "inputScale1:\n  " << run.inputScale1 << "\n"
        << "inputOffset1:\n  " << run.inputOffset1 << "\n"
        << "NnHardWare:\n  " << run.nnHardWare << "\n"
        << "DumpCodeVersion:\n  " << kDumpCodeVersion << "\n";
    // A dump cut short by a full disk is a failed dump, like one that could not be opened.
    const std::string text = out.str();
    const bool written = file.Write(text.data(), text.size());
    // Both results matter, and Close has to run after a failed write too. It then removes the
    // fresh file instead of renaming it, so a return of 1 leaves nothing new at the name.
    if (!file.Close() || !written) {
        KORVEL_LOG(LOG_ERROR, bare, "Failed to write @ %s.\n", name.c_str());
        return 1;
    }
    return 0;
}

// The tensor dump's name and size carry rows and columns as 16-bit numbers: where they do not fit
// (an image input above 16383 pixels wide with two channels), a wrapped size would name and write
// a wrong, even empty file, so none is written and the dump fails as one that cannot be opened.
template <typename T>
KorvelResult SaveTensor(const NetTensorDump<T>& tensor, uint32_t frame, uint32_t camera,
                        const std::string& stamp, const std::string& label, const std::string& extension) {
    // The check is made on the 32-bit value, before the cast can change it: 32767 passes, while
    // 32768 would turn into -32768. It guards the cast alone, so a negative number that fits is
    // passed on.
    const auto fits = [](int32_t value) { return value >= INT16_MIN && value <= INT16_MAX; };
    if (!fits(tensor.rows) || !fits(tensor.columns)) {
        KORVEL_LOG(LOG_ERROR, untagged, "Error: failed to save data, can not open raw data file.\n");
        return 1;
    }
    return DebugPatchSave<T>(tensor.data, static_cast<int16_t>(tensor.rows),
                             static_cast<int16_t>(tensor.columns), frame, camera, stamp, label, extension);
}

// The template's body stands in this source file, so other files can link only to the element
// types instantiated here. A further element type needs a line of its own.
template KorvelResult SaveTensor<uint8_t>(const NetTensorDump<uint8_t>&, uint32_t, uint32_t,
                                          const std::string&, const std::string&, const std::string&);
template KorvelResult SaveTensor<float>(const NetTensorDump<float>&, uint32_t, uint32_t, const std::string&,
                                        const std::string&, const std::string&);
template KorvelResult SaveTensor<uint16_t>(const NetTensorDump<uint16_t>&, uint32_t, uint32_t,
                                           const std::string&, const std::string&, const std::string&);

}  // namespace KorvelSpace
