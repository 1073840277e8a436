// The reference networks through the real library and the host runtime, one 480 x 270 frame at a
// time: networks 0, 1, 3 and 4 through a handle (the strategy picks them by scene class, camera
// type and capture mode), network 2, which no enable table makes, through its AiTmc instance, given
// the frame the way the engine prepares a pre-processed two-channel network. Shared by the
// end-to-end tests and the models' evaluation program; failures are reported, never thrown.
#ifndef KORVEL_TOOLS_MODELS_REFERENCE_NETWORK_RUN_H
#define KORVEL_TOOLS_MODELS_REFERENCE_NETWORK_RUN_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Korvel.h"
#include "base/KorvelCalcCurves.h"

namespace KorvelSpace {
class AiTmc;
}

namespace KorvelReference {

constexpr uint16_t kWidth = 480;
constexpr uint16_t kHeight = 270;
constexpr int32_t kDaylightLv = 250;  // the top of the darkening tables: no darkening
constexpr float kToneScale = 4095.875f;
constexpr float kColourScale = 255.75f;
constexpr size_t kTmsPoints = 65;
constexpr size_t kCsPoints = 17;

// The curves in the value space of the output record: gain, and saturation, per point.
struct Curves {
    std::array<float, kTmsPoints> gain{};
    std::array<float, kCsPoints> csp{};
    std::array<float, kCsPoints> csn{};
};

// A rectangle in frame pixels.
struct Rect {
    uint16_t x, y, w, h;
};

struct Network {
    const char* name;
    unsigned index;
    uint32_t cameraType;
    uint32_t captureMode;
    int32_t aiType;  // scene class 1 selects network 1
    bool faceInput;  // the network receives the face rectangles as a mask
};

const Network kNetworks[] = {
    {"AiOff", 0, 0, 0, 0, false}, {"AiOn", 1, 0, 0, 1, true},          {"Vivid", 2, 0, 0, 0, false},
    {"Front", 3, 4, 0, 0, true},  {"Proffesional", 4, 0, 2, 0, false},
};

// Per-frame records with steady neutral exposure.
class FrameRecords {
public:
    FrameRecords(uint32_t cameraType, int32_t aiType);
    // A face in frame pixels; the detector reports four times the frame size.
    void AddFace(const Rect& r);
    void SetFaces(const std::vector<Rect>& faces);
    // The scene's light level (kDaylightLv unless set).
    void SetLightLevel(int32_t aeLV) { ae_.aeLV = aeLV; }
    // The sensor's exposure time, as the stability measure reads it (1 unless set).
    void SetExposure(uint32_t expo) { input_->expo = expo; }
    KorvelInputInfo* Input() { return input_.get(); }

private:
    KorvelFaceInfo faces_{};
    KorvelAeInfo ae_{};
    std::unique_ptr<KorvelInputInfo> input_{new KorvelInputInfo()};
};

Curves FromOutput(const KorvelLtmCurves& out);
Curves FromCalcCurves(const KorvelSpace::KorvelCalcCurves& calc);

// One handle (or instance) of a network for a run of frames; closed at the latest when destroyed.
// A frame is any type with YuvFrame Yuv() and std::vector<uint8_t> SemiPlanar8(uint16_t rowLength).
class NetworkRun {
public:
    explicit NetworkRun(const Network& net);
    ~NetworkRun();
    NetworkRun(const NetworkRun&) = delete;
    NetworkRun& operator=(const NetworkRun&) = delete;

    bool Open();
    void SetLightLevel(int32_t aeLV) { records_.SetLightLevel(aeLV); }
    void SetExposure(uint32_t expo) { records_.SetExposure(expo); }
    template <typename FrameType>
    bool Run(FrameType& frame, const std::vector<Rect>& faces, uint32_t frameNum, Curves& curves) {
        return tmc_ != nullptr ? RunInstance(frame, faces, frameNum, curves)
                               : RunLibrary(frame.Yuv(), faces, frameNum, curves);
    }
    // False when the handle or instance refused to go.
    bool Close();
    // What refused, after a false return.
    const std::string& Error() const { return error_; }

private:
    template <typename FrameType>
    bool RunInstance(FrameType& frame, const std::vector<Rect>& faces, uint32_t frameNum, Curves& curves) {
        uint8_t* buffer = InstanceBuffer();
        return buffer != nullptr &&
               ProcessInstance(frame.SemiPlanar8(kRunWidth), buffer, faces, frameNum, curves);
    }
    bool RunLibrary(const YuvFrame& yuv, const std::vector<Rect>& faces, uint32_t frameNum, Curves& curves);
    uint8_t* InstanceBuffer();
    bool ProcessInstance(const std::vector<uint8_t>& image, uint8_t* buffer, const std::vector<Rect>& faces,
                         uint32_t frameNum, Curves& curves);
    bool Fail(const std::string& what);

    // The frame width rounded to 16, as the engine sizes an 8-bit pre-processed input.
    static constexpr uint16_t kRunWidth = (kWidth + 8) / 16 * 16;

    Network net_;
    FrameRecords records_;
    KorvelHandle handle_ = nullptr;
    std::unique_ptr<KorvelSpace::AiTmc> tmc_;
    std::string error_;
};

// The gain curve read at luma x in [0, 1], between its points.
float GainAt(const Curves& curves, float x);

// The 10-bit code of a luma in [0, 1] (clamped).
uint16_t LumaCode(float value);

// Mean luma inside the rectangle before and after the gain curve (mapped values clipped at 1), the
// luma taken as the frame holds it (10-bit codes over 1023); luma is kWidth x kHeight.
void MeanBeforeAfter(const std::vector<float>& luma, const Curves& curves, const Rect& r, double& before,
                     double& after);
// Mean of the mapped luma over mean of the luma, over the whole frame.
double BrightnessRatio(const std::vector<float>& luma, const Curves& curves);

}  // namespace KorvelReference

#endif
