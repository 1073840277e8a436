/*
 * Works out the state of one story frame from its number alone, so frames can be asked for in any
 * order and come out the same each time. One chain of branches sets brightness and exposure for
 * every frame. The stillness, face, zoom and scene class stretches are then laid over it
 * independently, so they may overlap.
 */
#include "ScenarioTimeline.h"

#include <algorithm>
#include <cmath>

namespace KorvelSim {
namespace {

constexpr float kDarkBrightness = 0.22f;
constexpr float kNormalBrightness = 1.0f;
constexpr float kJumpBrightness = 1.45f;

// 0 at `span.first`, 1 at `span.last`, clamped outside.
float Progress(uint32_t frame, FrameSpan span) {
    // These two returns also keep the unsigned subtraction below from wrapping and a one-frame
    // span from dividing by zero.
    if (frame <= span.first) {
        return 0.0f;
    }
    if (frame >= span.last) {
        return 1.0f;
    }
    return static_cast<float>(frame - span.first) / static_cast<float>(span.last - span.first);
}

bool Within(uint32_t frame, FrameSpan span) { return frame >= span.first && frame <= span.last; }

float Lerp(float from, float to, float t) { return from + (to - from) * t; }

}  // namespace

ScenarioState ScenarioAt(uint32_t frame) {
    ScenarioState state{};
    state.motion = 1;
    state.stable = 0;
    state.zoomRatio = 1.0f;

    // Brightness and exposure change by a few percent per frame except at the jump, so the library
    // sees a steady exposure everywhere else.
    if (frame <= kScenarioDark.last) {
        state.brightness = kDarkBrightness;
        state.exposure = 1.0f;
    } else if (frame <= kScenarioBrightening.last) {
        const float t = Progress(frame, kScenarioBrightening);
        state.brightness = Lerp(kDarkBrightness, kNormalBrightness, t);
        state.exposure = Lerp(1.0f, 0.5f, t);
    } else if (frame < kScenarioDarkening.first) {
        // Falls from frame 80 (1.45 and 1.0) to frame 99 (1.0 and 0.7); Progress stays at 1 after
        // that, so both values hold until darkening starts at 232.
        const float t = Progress(frame, FrameSpan{kScenarioExposureJump, kScenarioHeldStill.first - 1});
        state.brightness =
            frame < kScenarioExposureJump ? kNormalBrightness : Lerp(kJumpBrightness, kNormalBrightness, t);
        state.exposure = frame < kScenarioExposureJump ? 0.5f : Lerp(1.0f, 0.7f, t);
    } else {
        const float t = Progress(frame, kScenarioDarkening);
        state.brightness = Lerp(kNormalBrightness, kDarkBrightness, t);
        state.exposure = Lerp(0.7f, 1.4f, t);
    }
    // The cap stops the level at 112: dark 0.22 gives 53, normal 1.0 gives 100 and the jump's 1.45
    // gives 112.
    state.aeLV = static_cast<int32_t>(std::lround(40.0f + 60.0f * std::min(state.brightness, 1.2f)));

    if (Within(frame, kScenarioHeldStill)) {
        state.motion = 0;
        state.stable = 1;
    }

    if (Within(frame, kScenarioFace)) {
        const float t = Progress(frame, kScenarioFace);
        state.faceVisible = true;
        // The detector drops out for two frames in every twelve.
        state.faceDetected = (frame - kScenarioFace.first) % 12 < 10;
        state.faceCenterX = Lerp(0.3f, 0.7f, t);
        state.faceCenterY = 0.45f + 0.05f * std::sin(6.2831853f * t);
        state.faceHeight = 0.32f;
    } else {
        state.faceDetected = true;
    }

    if (Within(frame, kScenarioZoom)) {
        // Ends the ramp five frames early, so 28 is reached at frame 225 and held through 230.
        state.zoomRatio =
            Lerp(1.0f, 28.0f, Progress(frame, FrameSpan{kScenarioZoom.first, kScenarioZoom.last - 5}));
    }
    if (Within(frame, kScenarioSceneClass)) {
        state.aiType = 10;
    }
    return state;
}

}  // namespace KorvelSim
