// One AI tone-curve network instance: its configuration (aitmc/NetConfig.h), its own runtime call
// layer and the session holding every runtime object it creates (aitmc/RuntimeSession.h), the run
// information of the latest frame, and the darkening and over-exposure state that cooking
// (aitmc/CurveCook.h) carries from frame to frame.
//
// Lifecycle: constructed (nothing touched) -> AiTmcCreate (configuration read, model loaded,
// tensors made) -> frames -> AiTmcDestroy (runtime objects released; a refused unload keeps the
// manager for another try) -> destructor (closes the runtime library, releases no runtime object).
#ifndef KORVEL_AITMC_AI_TMC_H
#define KORVEL_AITMC_AI_TMC_H

#include <cstdint>
#include <string>

#include "Korvel.h"
#include "aitmc/AiTmcInfo.h"
#include "aitmc/AiTmcInterface.h"
#include "aitmc/AiTmcParam.h"
#include "aitmc/Darkening.h"
#include "aitmc/OeGain.h"
#include "aitmc/RuntimeSession.h"
#include "base/DomainCodes.h"
#include "base/KorvelCalcCurves.h"
#include "nnrt/NNModelInterface.h"
#include "nnrt/NNRuntimeTypes.h"

namespace KorvelSpace {

// Size of the pre-processing source image made at creation; frames re-make it at their own size.
// The pre-processing parameters start out describing the same size.
constexpr int32_t kAippCreateWidth = 448;
constexpr int32_t kAippCreateHeight = 340;

// What the pre-processing set-up got for its raw block.
enum class AippRawBlock { kReady, kNoManager, kNoParameters, kNoRawBlock };

// Channels of the pre-processing source image for a configured netInC: two (luma, then U V pairs)
// for 2, one (luma only) for any other count.
int32_t SourceImageChannels(int32_t netInC);

class AiTmc : public AiTmcInterface {
public:
    // The path must outlive the instance: it is kept by pointer.
    explicit AiTmc(const char* configTxt);
    ~AiTmc() override;
    AiTmc(const AiTmc&) = delete;
    AiTmc& operator=(const AiTmc&) = delete;

    // Creation and teardown.
    KorvelResult AiTmcCreate(const KorvelInitInfo& initInfo) override;
    KorvelResult AiTmcDestroy() override;
    template <typename In, typename Out>
    KorvelResult AiTmcCreateWithType();
    KorvelResult AiTmcCreateAipp();
    KorvelResult AiTmcCreateAippYUV400();

    // Configuration file.
    KorvelResult GetNetConfig();
    KorvelResult ParseCfgStr(const std::string& line);

    void GetAippEnable(bool& aippEnable) override;
    void GetDumpEnable(bool& dumpEnable);
    void GetYuv10Bit28BitDiv(uint8_t& divW, uint8_t& divH) override;
    void GetInputWH(uint16_t& width, uint16_t& height, uint16_t& channels) override;
    // True for the variants whose image input holds floats (today "f16f16").
    void GetInputIsFloat(bool& isFloat) override;

    // Per frame: run buffer, run, result cooking, dumps.
    uint8_t* AiTmcGetRunbuffer(uint16_t w, uint16_t h, uint16_t org_w, uint16_t C) override;
    KorvelResult AiTmcProcess(const Frame& frame, const KorvelInputInfo* input,
                              KorvelCalcCurves& curves) override;
    void GetRunInfo(const KorvelInputInfo* input);
    KorvelResult AiTmcOnline(const Frame& frame, const KorvelInputInfo* input, KorvelCalcCurves& curves);
    template <typename In, typename Out>
    KorvelResult AiTmcOnlineWithType(const Frame& frame, const KorvelInputInfo* input,
                                     KorvelCalcCurves& curves);
    template <typename In, typename Out>
    KorvelResult CookNetResult(KorvelCalcCurves& curves);
    KorvelResult DumpInfoYaml(const KorvelInputInfo* input) const;
    template <typename In, typename Out>
    KorvelResult DumpDebugPatch() const;

    // Darkening, moon mode, dynamic-range clip, over-exposure gain.
    void CalDarkenParams();
    void GetWideDarkenParams(uint32_t scene, bool macro);
    void GetTeleDarkenParams(uint32_t scene, bool macro);
    void GetFrontDarkenParams(uint32_t scene, bool macro);
    void GetMainDarkenParams(uint32_t scene, bool macro);
    void GetPetParams(uint32_t scene, bool macro);
    void InterpDarkenParams();
    void AiMoon(KorvelCalcCurves& curves);
    void SuppressTmsBaseOnDrLevel(KorvelCalcCurves& curves);
    void SetInputOeRatio(float oeRatio, int32_t aeLV) override;
    // Copies one configured darkening table (ten entries per array) into the working table.
    void CopyDarkenTable(const float (&thd)[kDarkenTableLen], const float (&darkRatio)[kDarkenTableLen],
                         const float (&cspAmp)[kDarkenTableLen], const float (&csnAmp)[kDarkenTableLen]);

    // Read-only views of the state, for checks from outside (tests compare the runtime objects
    // with what the runtime handed out, and the run information with the frame's records).
    const AiTmcParam& Param() const { return aiTmcParam; }
    const AiTmcInfo& RunInfo() const { return aiTmcInfo; }
    const RuntimeSession& Session() const { return session; }
    const DarkenState& Darken() const { return darken; }
    // 1 once AiTmcCreate has completed, else 0.
    uint32_t CreateState() const { return createState; }
    // The size face rectangles are measured against; 0 before the first run buffer.
    uint32_t FaceRefWidth() const { return faceRefW; }
    uint32_t FaceRefHeight() const { return faceRefH; }

private:
    // Makes the pre-processing parameter set; raw is its raw block when READY, else null.
    AippRawBlock NewAippRawBlock(uint8_t*& raw);
    // Writes the set-up into the raw block and keeps the addresses of its frame-size fields.
    void SetUpAippRawBlock(uint8_t* raw, bool twoChannel);
    // Both set-ups: makes the parameter set and writes its raw block. The ERROR text of a refused
    // set-up (which the caller logs under its own name), else null.
    const char* CreateAippSetUp(bool twoChannel);
    // Makes srcBufAipp for a width x height image of the channel count's layout and pre-fills
    // exactly that image. srcBufAipp, or else srcBufAippData, stays null when the runtime refuses.
    void MakeSourceImage(int32_t width, int32_t height, int32_t channels);

protected:
    // Protected, not private, for the host tools' instances that read a configuration or run a
    // reference model on dumped inputs through the same state.
    AiTmcParam aiTmcParam;
    // ipuIoType as parsed at creation; every typed step follows it.
    IpuIoType ioType = IpuIoType::kUnknown;
    NNModelInterface nnModel;
    // Declared after the call layer it releases through.
    RuntimeSession session{nnModel};
    // Face rectangles arrive in coordinates of this size (four times the frame).
    uint32_t faceRefW = 0;
    uint32_t faceRefH = 0;
    uint32_t createState = 0;  // 1 once AiTmcCreate has completed
    // Set by the first AiTmcDestroy. A refused unload keeps the manager but not the tensors, so
    // from then on frames are refused instead of reaching released runtime objects.
    bool teardownBegun = false;

    // Over-exposure gain and darkening that the previous frame left.
    OeGainState oe;
    DarkenState darken;

    AiTmcInfo aiTmcInfo;
};

// 0 for the four supported pairs of input and output element types.
template <typename In, typename Out>
KorvelResult DataTypeCheck();

// Fills the whole record for a back-end keyword; 1 for an unknown keyword.
KorvelResult InitManagerConfig(NNModelManagerConfig& config, const std::string& nnHardWare,
                               const std::string& nnAccuracy);
// Loads <model folder>/name; name may hold sub-folders but must resolve inside the model folder.
KorvelResult LoadModelFile(NNModelInterface& nnModel, const NNModelManager* manager,
                           const std::string& folder, const std::string& name);
bool IsModelPathVaild(const std::string& path);
template <typename In, typename Out>
KorvelResult InitTensorBuffer(NNTensorBufferDesc& imgDesc, NNTensorBufferDesc& statDesc,
                              NNTensorBufferDesc& faceDesc, NNTensorBufferDesc& outDesc,
                              const AiTmcParam& param);

}  // namespace KorvelSpace

#endif
