// The built-in scenario's story, frame by frame: a textured scene that is dark, brightens, gets an
// exposure jump, is held still, sees a face come, move and go (with detector gaps), zooms past 20,
// changes scene class and darkens again. Only the story lives here; ScenarioSource paints it.
#ifndef KORVEL_SIM_SCENARIO_TIMELINE_H
#define KORVEL_SIM_SCENARIO_TIMELINE_H

#include <cstdint>

namespace KorvelSim {

constexpr uint32_t kScenarioFrames = 300;

// Stretches of the story, first and last frame inclusive; tests check the library's reaction there.
struct FrameSpan {
    uint32_t first;
    uint32_t last;
};
constexpr FrameSpan kScenarioDark = {0, 29};
constexpr FrameSpan kScenarioBrightening = {30, 79};
constexpr uint32_t kScenarioExposureJump = 80;
constexpr FrameSpan kScenarioHeldStill = {100, 149};
constexpr FrameSpan kScenarioFace = {150, 219};
constexpr FrameSpan kScenarioZoom = {195, 230};
constexpr FrameSpan kScenarioSceneClass = {250, 264};
constexpr FrameSpan kScenarioDarkening = {232, 281};

struct ScenarioState {
    float brightness;  // scene luma factor: 1 is well exposed, below 0.3 dark, above 1 clipping
    float exposure;    // expo * gain relative to the first frame
    int32_t motion;    // as the gyro would report: 0 still
    int32_t stable;    // 1 when the device is held still
    float zoomRatio;
    int32_t aiType;
    int32_t aeLV;
    bool faceVisible;   // a face is in the picture
    bool faceDetected;  // the face detector delivered a result for this frame
    float faceCenterX;  // face centre and height as fractions of the frame
    float faceCenterY;
    float faceHeight;
};

ScenarioState ScenarioAt(uint32_t frame);

// Frames worth a preview: dark, held still, face, darkened again.
constexpr uint32_t kScenarioPreviewFrames[] = {20, 130, 170, 295};

}  // namespace KorvelSim

#endif
