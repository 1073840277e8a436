#include "core/KorvelEngine.h"

#include "base/DomainCodes.h"
#include "base/KorvelLog.h"
#include "diag/DumpCurves.h"

namespace KorvelSpace {

static_assert(CurveStore::kTmsPoints == kTmsNum && CurveStore::kCsPoints == kCsNum,
              "the curve file holds the engine's curve sets");

namespace {

// One pre-processing mode for every network: the lowest created one decides it.
bool FirstNetworksAippEnable(const AiTmcTable* table) {
    bool aippEnable = false;
    if (table == nullptr) {
        return aippEnable;
    }
    for (const std::unique_ptr<AiTmcInterface>& slot : *table) {
        if (slot != nullptr) {
            slot->GetAippEnable(aippEnable);
            break;
        }
    }
    return aippEnable;
}

}  // namespace

Korvel::Korvel(std::unique_ptr<KorvelStrategy> ownedStrategy, std::unique_ptr<AiTmcTable> ownedHandles)
    : strategy(std::move(ownedStrategy)),
      aiTmcHandles(std::move(ownedHandles)),
      preparation(FirstNetworksAippEnable(aiTmcHandles.get())) {}

// Does not go through ModelDestroy, so a caller that needs the release result must call that
// first.
Korvel::~Korvel() {
    aiTmcHandles.reset();
    strategy.reset();
}

KorvelResult Korvel::ModelDestroy() {
    if (aiTmcHandles == nullptr) {
        KORVEL_LOG(LOG_WARN, destroy, "WARNING: %s(), line:%d, model handle == nullptr!\n", KORVEL_HERE);
        return 0;
    }
    KorvelResult result = 0;
    for (uint32_t i = 0; i < kNetNumMax; ++i) {
        std::unique_ptr<AiTmcInterface>& slot = (*aiTmcHandles)[i];
        if (slot == nullptr) {
            KORVEL_LOG(LOG_DEBUG, destroy,
                       " INFO: %s(), line:%d, model handle %u == nullptr, maybe just disable!\n", KORVEL_HERE,
                       i);
            continue;
        }
        KorvelResult destroyed = slot->AiTmcDestroy();
        if (destroyed != 0) {
            KORVEL_LOG(LOG_WARN, destroy,
                       "WARNING: %s(), line:%d, sth happens when destroy aiTmcHandles[%u]!\n", KORVEL_HERE,
                       i);
            result = destroyed;
        }
    }
    preparation.ForgetRunBuffer();
    return result;
}

bool Korvel::IsRunFrame() const {
    return KorvelSpace::IsRunFrame(callTimes, stability.GetPeriod(), curves.IsFirstFrame());
}

KorvelResult Korvel::Process(const YuvFrame& yuvFrame, KorvelInputInfo* input, KorvelOutput* output) {
    if (input == nullptr || output == nullptr || input->aeInfo == nullptr) {
        KORVEL_LOG(LOG_ERROR, process, "ERROR: %s(), line:%d, pInput or pOutput == nullptr!\n", KORVEL_HERE);
        return 1;
    }
    KorvelAeInfo& ae = *input->aeInfo;
    ae.vividType = 0;
    if (IsRefusedCamera(input->cameraType)) {
        KORVEL_LOG(LOG_ERROR, process, "Korvel::process cameraType=%d\n",
                   static_cast<int>(input->cameraType));
        return 1;
    }
    KORVEL_LOG(LOG_DEBUG, process, " Korvel::process yuvframe width=%d, height=%d, frameNum=%d\n",
               yuvFrame.width, yuvFrame.height, static_cast<int>(ae.frameNum));
    if (yuvFrame.buffer == nullptr) {
        KORVEL_LOG(LOG_ERROR, process, "ERROR: %s(), line:%d, input yuv's buffer == nullptr!\n", KORVEL_HERE);
        return 1;
    }
    if (yuvFrame.width == 0 || yuvFrame.height == 0) {
        KORVEL_LOG(LOG_ERROR, process, "ERROR: %s(), line:%d, wrong yuv size!\n", KORVEL_HERE);
        return 1;
    }
    callTimes = ae.frameNum;
    StabilityMeasure(input);
    plan = MakeFramePlan(callTimes, stability.GetPeriod(), stability.GetIirAlpha(), curves.IsFirstFrame());
    // The strategy gets the network-side frame as it stands before this frame's preparation: the
    // face test measures faces against the size of the latest prepared run (640 x 480 before the
    // first). The network step takes the frame PreProcess has prepared from GetNetFrame().
    const Frame previousNetFrame = preparation.GetNetFrame();
    KorvelResult result = strategy->Process(*this, previousNetFrame, yuvFrame, input, output);
    KORVEL_LOG(LOG_DEBUG, process, "Korvel::process finish %d times frame=%d\n", static_cast<int>(callTimes),
               static_cast<int>(ae.frameNum));
    return result;
}

// The named steps, delegated to the objects that keep their state.

void Korvel::StabilityMeasure(const KorvelInputInfo* input) { stability.StabilityMeasure(*input); }

// masterAIEnable and vividType are not read (vivid processing is off and the master switch does not
// steer the choice); the frame is not read either: the face flag already measured the faces on it.
KorvelResult Korvel::GetNetIndex(uint32_t faceFlag, uint32_t aiType, uint32_t /*masterAIEnable*/,
                                 uint32_t /*vividType*/, uint32_t camType, uint32_t capMode,
                                 uint8_t& netIndex, const Frame& /*frame*/) {
    return netSelection.GetNetIndex(plan.netChoiceFrozen, faceFlag, aiType, camType, capMode, netIndex);
}

KorvelResult Korvel::PreProcess(const YuvFrame& yuvFrame, uint8_t netIndex, int32_t aeLV, uint32_t camType) {
    if (netIndex >= kNetNumMax || aiTmcHandles == nullptr || (*aiTmcHandles)[netIndex] == nullptr) {
        KORVEL_LOG(LOG_ERROR, process, "ERROR: %s(), line:%d, aiTmcHandles[netIndex] == nullptr!\n",
                   KORVEL_HERE);
        return 1;
    }
    return preparation.PreProcess(yuvFrame, *(*aiTmcHandles)[netIndex], plan.runFrame, aeLV, camType);
}

void Korvel::IirProcess(float alpha) { curves.IirProcess(alpha); }

void Korvel::IirProcessClut(float alpha) { curves.IirProcessClut(alpha); }

void Korvel::AssignLastCurvesToOutputCurves(KorvelLtmCurves& ltmCurves, uint8_t singleFrame) {
    curves.AssignLastCurvesToOutputCurves(ltmCurves, singleFrame);
}

void Korvel::ResetCurves(const KorvelCalcCurves& set) { curves.ResetCurves(set); }

void Korvel::SmoothProcess(uint8_t iterations) {
    if (!IsRunFrame()) {
        return;
    }
    curves.SmoothCurrentTms(iterations);
    KORVEL_LOG(LOG_DEBUG, ai, " SmoothProcess ! callTimes = %d\n", static_cast<int>(callTimes));
}

KorvelResult Korvel::ProcessFaceInfo(KorvelInputInfo* input) { return faces.ProcessFaceInfo(input); }

void Korvel::StoreFaceRect() { faces.StoreFaceRect(); }

void Korvel::RecoverFaceRect() { faces.RecoverFaceRect(); }

KorvelResult Korvel::StroeCurves() {
    const KorvelCalcCurves& current = curves.Current();
    return curveStore.StroeCurves(current.tms, current.csp, current.csn);
}

KorvelResult Korvel::RecoverCurves() {
    KorvelCalcCurves& current = curves.Current();
    if (curveStore.RecoverCurves(current.tms, current.csp, current.csn) != 0) {
        // No file, a torn or foreign one: the neutral set, never zero colour curves.
        curves.ResetCurves(g_defaultCurves);
        return 1;
    }
    return 0;
}

// cppcheck-suppress constParameter ; the exported signature takes the record as it always did
void Korvel::DumpCurves(KorvelLtmCurves& output) { KorvelSpace::DumpCurves(output, callTimes); }

}  // namespace KorvelSpace
