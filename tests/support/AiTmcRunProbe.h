// A network instance opened up for the per-frame tests: the configuration, run information and
// darkening state can be set and read directly, and the output storage can be pointed at a test
// buffer. Nothing of it touches the runtime unless the test calls AiTmcCreate.
#ifndef KORVEL_TESTS_SUPPORT_AI_TMC_RUN_PROBE_H
#define KORVEL_TESTS_SUPPORT_AI_TMC_RUN_PROBE_H

#include <vector>

#include "aitmc/AiTmc.h"

namespace KorvelTest {

// Reaches the protected members of AiTmc by inheritance. Setters write straight into the instance
// without running any of its steps, so a test has to put related values in place itself.
class AiTmcRunProbe : public KorvelSpace::AiTmc {
public:
    explicit AiTmcRunProbe(const char* configPath = "/nonexistent/korvel-probe.txt") : AiTmc(configPath) {}

    // A reference to the live member: writing through it changes what later steps of this instance
    // read.
    KorvelSpace::AiTmcParam& Param() { return aiTmcParam; }
    KorvelSpace::AiTmcInfo& Info() { return aiTmcInfo; }
    // Stores the address without copying, so the test buffer must outlive every use of it by the
    // instance.
    void SetOutput(void* data) { outputData = data; }
    void* OutputData() const { return outputData; }
    void* StatData() const { return inputStatData; }
    void* FaceData() const { return inputFaceData; }
    void* ImageData() const { return inputImgData; }
    // All three parameters are void*, so the compiler does not notice swapped arguments. The
    // pointers held before are overwritten, not released.
    void SetInputs(void* image, void* statistics, void* faceMask) {
        inputImgData = image;
        inputStatData = statistics;
        inputFaceData = faceMask;
    }
    // Changes the two numbers alone; a buffer given to SetInputs must already fit them.
    void SetFaceRef(uint32_t width, uint32_t height) {
        faceRefW = width;
        faceRefH = height;
    }
    uint32_t FaceRefW() const { return faceRefW; }
    uint32_t FaceRefH() const { return faceRefH; }
    // The tensor getters return plain addresses, which tests can compare with each other or with
    // recorded handles.
    const void* RunImageTensor() const { return runImgTensor; }
    const void* ImageTensor() const { return inputImgTensor; }
    const void* SrcBufAipp() const { return srcBufAipp; }
    const void* StatTensor() const { return inputStatTensor; }
    const void* FaceTensor() const { return inputFaceTensor; }
    const void* OutputTensor() const { return outputTensor; }
    const void* AippPara() const { return aippPara; }
    const NNModelManager* Manager() const { return modelManager; }
    // Width and height are read from his_w and his_h.
    int32_t SrcBufW() const { return his_w; }
    int32_t SrcBufH() const { return his_h; }

    float GainTms() const { return gain_tms; }
    float GainCsp() const { return gain_csp; }
    float GainCsn() const { return gain_csn; }
    float Knee() const { return knee; }
    float OeGain() const { return oeGain; }
    float OeGainBase() const { return oeGainBase; }
    float OeGainTarget() const { return oe_gain_target; }
    void SetOeGain(float gain) { oeGain = gain; }
    int8_t MoonMode() const { return moonMode; }
    // Returns a pointer without a length and copies nothing, so save the values before a step that
    // may change them.
    const float* CurDarkRatio() const { return curDarkRatio; }
    const float* CurTmsKnee() const { return curTmsKnee; }
    // Sets the four darkening values together, in the order tms, csp, csn, knee; the over-exposure
    // gains keep their values.
    void SetDarkFactors(float tms, float csp, float csn, float newKnee) {
        gain_tms = tms;
        gain_csp = csp;
        gain_csn = csn;
        knee = newKnee;
    }
};

}  // namespace KorvelTest

#endif
