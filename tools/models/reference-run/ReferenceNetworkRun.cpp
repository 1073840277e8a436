/*
 * Runs one network over a series of frames and turns its result into float curves that can be
 * measured on a luma plane. Open settles the path: network 2 fills tmc_, the others fill handle_,
 * and Run later branches on tmc_ alone, so Open has to succeed first. Both paths refill the same
 * records_ for each frame and end in a Curves, which the measuring helpers read without knowing
 * its source. A refusal comes back as false with its text in error_.
 */
#include "ReferenceNetworkRun.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "aitmc/AiTmc.h"
#include "core/KorvelPaths.h"

namespace KorvelReference {

FrameRecords::FrameRecords(uint32_t cameraType, int32_t aiType) {
    // input_ holds bare pointers to this object's own faces_ and ae_, so moving a FrameRecords
    // would leave them pointing into the old object.
    input_->faceInfo = &faces_;
    input_->aeInfo = &ae_;
    input_->expo = 1;
    input_->gain = 1;
    input_->shortExpo = 1;
    input_->shortGain = 1;
    input_->zoomRatio = 1.0f;
    input_->cameraType = cameraType;
    ae_.aiType = aiType;
    ae_.aeLV = kDaylightLv;
    ae_.luxIndex = 100.0f;
}

void FrameRecords::AddFace(const Rect& r) {
    faces_.faceRect[faces_.faceNum++] = KorvelFaceRect{4u * r.x, 4u * r.y, 4u * r.w, 4u * r.h};
}

void FrameRecords::SetFaces(const std::vector<Rect>& faces) {
    // Resetting the count is enough: AddFace overwrites from index 0, and older rectangles stay in
    // the array beyond faceNum.
    faces_.faceNum = 0;
    for (const Rect& face : faces) {
        AddFace(face);
    }
}

Curves FromOutput(const KorvelLtmCurves& out) {
    Curves curves;
    for (size_t i = 0; i < kTmsPoints; ++i) {
        // A stored 8192 becomes 8192 / 4095.875, a gain of about 2.
        curves.gain[i] = static_cast<float>(out.Tms[i]) / kToneScale;
    }
    for (size_t i = 0; i < kCsPoints; ++i) {
        curves.csp[i] = static_cast<float>(out.Csp[i]) / kColourScale;
        curves.csn[i] = static_cast<float>(out.Csn[i]) / kColourScale;
    }
    return curves;
}

// Copies without scaling, unlike FromOutput. std::copy goes by the length of the source arrays, so
// they must not be longer than those in Curves.
Curves FromCalcCurves(const KorvelSpace::KorvelCalcCurves& calc) {
    Curves curves;
    std::copy(std::begin(calc.tms), std::end(calc.tms), curves.gain.begin());
    std::copy(std::begin(calc.csp), std::end(calc.csp), curves.csp.begin());
    std::copy(std::begin(calc.csn), std::end(calc.csn), curves.csn.begin());
    return curves;
}

NetworkRun::NetworkRun(const Network& net) : net_(net), records_(net.cameraType, net.aiType) {}

NetworkRun::~NetworkRun() { Close(); }

// Returns false so that callers can end a condition with it, as in "call() == 0 || Fail(...)". The
// text must read on into the name: "KorvelCreate refused" gives "KorvelCreate refused network
// AiOn".
bool NetworkRun::Fail(const std::string& what) {
    error_ = what + " network " + net_.name;
    return false;
}

bool NetworkRun::Open() {
    KorvelInitInfo init{};
    init.cameraType = net_.cameraType;
    if (net_.index != 2) {
        init.captureMode = net_.captureMode;
        init.rawWidth = 4u * kWidth;
        init.rawHeight = 4u * kHeight;
        return KorvelCreate(&handle_, &init) == 0 || Fail("KorvelCreate refused");
    }
    tmc_ = std::make_unique<KorvelSpace::AiTmc>(KorvelSpace::g_netConfigPaths[net_.index]);
    if (tmc_->AiTmcCreate(init) != 0) {
        return Fail("AiTmcCreate refused");
    }
    // The frame is prepared for a pre-processed 8-bit input only.
    bool aipp = false;
    tmc_->GetAippEnable(aipp);
    uint8_t divW = 1;
    uint8_t divH = 1;
    tmc_->GetYuv10Bit28BitDiv(divW, divH);
    return (aipp && divW == 1 && divH == 1) || Fail("no pre-processed 8-bit input for");
}

bool NetworkRun::RunLibrary(const YuvFrame& yuv, const std::vector<Rect>& faces, uint32_t frameNum,
                            Curves& curves) {
    records_.SetFaces(faces);
    records_.Input()->aeInfo->frameNum = frameNum;
    KorvelOutput output{};
    const KorvelResult result = KorvelProcess(handle_, yuv, records_.Input(), &output);
    if (result != 0) {
        return Fail("KorvelProcess refused (" + std::to_string(result) + ") the frame for");
    }
    curves = FromOutput(output.ltmCurves);
    return true;
}

uint8_t* NetworkRun::InstanceBuffer() {
    uint8_t* buffer = tmc_->AiTmcGetRunbuffer(kRunWidth, kHeight, kWidth, 2);
    if (buffer == nullptr) {
        Fail("no run buffer for");
    }
    return buffer;
}

bool NetworkRun::ProcessInstance(const std::vector<uint8_t>& image, uint8_t* buffer,
                                 const std::vector<Rect>& faces, uint32_t frameNum, Curves& curves) {
    // The length comes from the image, so the buffer must hold at least the bytes SemiPlanar8
    // makes for kRunWidth.
    std::memcpy(buffer, image.data(), image.size());
    records_.SetFaces(faces);
    records_.Input()->aeInfo->frameNum = frameNum;
    const Frame netFrame{kHeight, kRunWidth, buffer};
    KorvelSpace::KorvelCalcCurves calc;
    if (tmc_->AiTmcProcess(netFrame, records_.Input(), calc) != 0) {
        return Fail("AiTmcProcess refused the frame for");
    }
    curves = FromCalcCurves(calc);
    return true;
}

// Open fills only one of tmc_ and handle_, so the second block does not overwrite a failure from
// the first. Both are cleared even when destroying fails; the destructor's later call then finds
// nothing to do and returns true.
bool NetworkRun::Close() {
    bool ok = true;
    if (tmc_ != nullptr) {
        ok = tmc_->AiTmcDestroy() == 0 || Fail("AiTmcDestroy failed for");
        tmc_.reset();
    }
    if (handle_ != nullptr) {
        ok = KorvelDestroy(&handle_) == 0 || Fail("KorvelDestroy failed for");
        handle_ = nullptr;
    }
    return ok;
}

float GainAt(const Curves& curves, float x) {
    const float position = std::clamp(x, 0.0f, 1.0f) * static_cast<float>(kTmsPoints - 1);
    // Capping i at 63 keeps i + 1 inside the 65 points. At x = 1 the position is 64, so i = 63 and
    // t = 1, which gives the last point exactly.
    const size_t i = std::min(static_cast<size_t>(position), kTmsPoints - 2);
    const float t = position - static_cast<float>(i);
    return curves.gain[i] + t * (curves.gain[i + 1] - curves.gain[i]);
}

uint16_t LumaCode(float value) {
    // Clamping first keeps the result within 0 to 1023; 0.5 gives 511.5, which rounds up to 512.
    return static_cast<uint16_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 1023.0f));
}

// The rectangle must lie inside the frame and have an area, since pixels are read unchecked and
// the sums are divided by w * h.
void MeanBeforeAfter(const std::vector<float>& luma, const Curves& curves, const Rect& r, double& before,
                     double& after) {
    before = 0.0;
    after = 0.0;
    for (uint16_t y = r.y; y < r.y + r.h; ++y) {
        for (uint16_t x = r.x; x < r.x + r.w; ++x) {
            const float value =
                static_cast<float>(LumaCode(luma[static_cast<size_t>(y) * kWidth + x])) / 1023.0f;
            before += value;
            after += std::min(1.0f, value * GainAt(curves, value));
        }
    }
    const double count = static_cast<double>(r.w) * r.h;
    before /= count;
    after /= count;
}

double BrightnessRatio(const std::vector<float>& luma, const Curves& curves) {
    double before = 0.0;
    double after = 0.0;
    MeanBeforeAfter(luma, curves, Rect{0, 0, kWidth, kHeight}, before, after);
    // The luma needs at least one pixel with a code above 0, because the mean before the curve is
    // the divisor.
    return after / before;
}

}  // namespace KorvelReference
