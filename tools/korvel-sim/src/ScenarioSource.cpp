/*
 * Generates a synthetic clip from one still scene and a timeline. The constructor computes the
 * scene once, as luma in mReflectance and signed chroma offsets in mChromaU and mChromaV.
 * ReadFrame takes the frame's state from ScenarioAt, has PaintScene redraw mPlanes with that zoom
 * and brightness, draws a face on top if one is visible, fills the metadata from the same state
 * and packs the planes. mPlanes and mZoomColumns are scratch space rewritten for each frame, so no
 * earlier face stays in the picture.
 */
#include "ScenarioSource.h"

#include <algorithm>
#include <cmath>

#include "ScenarioTimeline.h"

namespace KorvelSim {
namespace {

constexpr float kTwoPi = 6.2831853f;

uint16_t Clamp10(int32_t value) { return static_cast<uint16_t>(std::min(1023, std::max(0, value))); }

}  // namespace

ScenarioSource::ScenarioSource(uint32_t width, uint32_t height, uint32_t frameCount)
    : mWidth(width), mHeight(height), mFrameCount(std::min(frameCount, kScenarioFrames)) {
    const uint32_t pairs = width / 2;
    mReflectance.resize(static_cast<size_t>(width) * height);
    mChromaU.resize(static_cast<size_t>(pairs) * height);
    mChromaV.resize(static_cast<size_t>(pairs) * height);
    mZoomColumns.resize(width);
    mPlanes.Resize(width, height);
    // A scene with every kind of content a tone curve meets: a sky-like gradient, shadows and
    // highlights in soft blobs, fine texture and hard-edged bars, and some coloured regions.
    for (uint32_t row = 0; row < height; ++row) {
        const float y = static_cast<float>(row) / static_cast<float>(height);
        for (uint32_t col = 0; col < width; ++col) {
            const float x = static_cast<float>(col) / static_cast<float>(width);
            float value = 0.25f + 0.35f * (1.0f - y);
            value += 0.25f * std::exp(-((x - 0.75f) * (x - 0.75f) + (y - 0.3f) * (y - 0.3f)) * 30.0f);
            value -= 0.2f * std::exp(-((x - 0.2f) * (x - 0.2f) + (y - 0.75f) * (y - 0.75f)) * 20.0f);
            value += 0.06f * std::sin(kTwoPi * 40.0f * x) * std::sin(kTwoPi * 24.0f * y);
            // Every second sixteenth of the width becomes a bar in the bottom 18 percent of the
            // scene. The value is replaced, not added to, which gives the hard edges.
            if (y > 0.82f && static_cast<int>(x * 16.0f) % 2 == 0) {
                value = 0.06f + 0.8f * x;
            }
            // The limits give stored levels from 41 to 982, so at brightness 1 the scene reaches
            // neither black nor white.
            mReflectance[static_cast<size_t>(row) * width + col] =
                Clamp10(static_cast<int32_t>(std::lround(1023.0f * std::min(0.96f, std::max(0.04f, value)))));
        }
        for (uint32_t pair = 0; pair < pairs; ++pair) {
            const float x = static_cast<float>(2 * pair) / static_cast<float>(width);
            const float warm = std::exp(-((x - 0.55f) * (x - 0.55f) + (y - 0.6f) * (y - 0.6f)) * 12.0f);
            const float cool = 1.0f - y;
            const size_t index = static_cast<size_t>(row) * pairs + pair;
            // Offsets stay signed around zero and 512 is added when painting, so scaling them down
            // fades towards grey. At x 0.55 and y 0.6, warm is 1 and cool 0.4, giving U 60 - 120 =
            // -60 and V -24 + 160 = 136.
            mChromaU[index] = static_cast<int16_t>(std::lround(150.0f * cool - 120.0f * warm));
            mChromaV[index] = static_cast<int16_t>(std::lround(-60.0f * cool + 160.0f * warm));
        }
    }
}

void ScenarioSource::PaintScene(float brightness, float zoom) {
    const uint32_t pairs = mWidth / 2;
    const float centerX = 0.5f * static_cast<float>(mWidth);
    const float centerY = 0.5f * static_cast<float>(mHeight);
    for (uint32_t col = 0; col < mWidth; ++col) {
        // Maps an output column back to its source: at width 1920 and zoom 2, column 0 reads
        // column 960 - 960 / 2 = 480. A zoom below 1 reaches outside the scene, where the clamps
        // repeat the edge columns.
        const float source = centerX + (static_cast<float>(col) - centerX) / zoom;
        mZoomColumns[col] = std::min(mWidth - 1, static_cast<uint32_t>(std::max(0.0f, source)));
    }
    // Fixed-point factors with 8 fraction bits: brightness 0.5 gives 128, and level 600 becomes
    // 600 * 128 >> 8 = 300. The chroma factor stops at 256, so brightness above 1 raises luma
    // without adding colour.
    const int32_t lumaScale = static_cast<int32_t>(std::lround(256.0f * brightness));
    const int32_t chromaScale = static_cast<int32_t>(std::lround(256.0f * std::min(1.0f, brightness)));
    for (uint32_t row = 0; row < mHeight; ++row) {
        const float sourceRow = centerY + (static_cast<float>(row) - centerY) / zoom;
        const uint32_t from = std::min(mHeight - 1, static_cast<uint32_t>(std::max(0.0f, sourceRow)));
        const uint16_t* reflectance = mReflectance.data() + static_cast<size_t>(from) * mWidth;
        const int16_t* chromaU = mChromaU.data() + static_cast<size_t>(from) * pairs;
        const int16_t* chromaV = mChromaV.data() + static_cast<size_t>(from) * pairs;
        uint16_t* y = mPlanes.y.data() + static_cast<size_t>(row) * mWidth;
        uint16_t* u = mPlanes.u.data() + static_cast<size_t>(row) * pairs;
        uint16_t* v = mPlanes.v.data() + static_cast<size_t>(row) * pairs;
        for (uint32_t col = 0; col < mWidth; ++col) {
            y[col] = Clamp10((reflectance[mZoomColumns[col]] * lumaScale) >> 8);
        }
        for (uint32_t pair = 0; pair < pairs; ++pair) {
            // Takes the source column of the pair's left pixel, so chroma follows luma through the
            // zoom.
            const uint32_t sourcePair = mZoomColumns[2 * pair] / 2;
            u[pair] = Clamp10(512 + ((chromaU[sourcePair] * chromaScale) >> 8));
            v[pair] = Clamp10(512 + ((chromaV[sourcePair] * chromaScale) >> 8));
        }
    }
}

// Fills the ellipse inscribed in the rectangle, given in pixels of the finished frame, so it has
// to run after PaintScene, which would overwrite it. Inside the ellipse dx and dy lie between -1
// and 1. Parts past the right or bottom edge are cut off.
void ScenarioSource::PaintFace(float brightness, uint32_t left, uint32_t top, uint32_t width,
                               uint32_t height) {
    const float centerX = static_cast<float>(left) + 0.5f * static_cast<float>(width);
    const float centerY = static_cast<float>(top) + 0.5f * static_cast<float>(height);
    const float radiusX = 0.5f * static_cast<float>(width);
    const float radiusY = 0.5f * static_cast<float>(height);
    const uint16_t skin = Clamp10(static_cast<int32_t>(std::lround(620.0f * brightness)));
    const uint16_t skinU =
        Clamp10(512 - static_cast<int32_t>(std::lround(70.0f * std::min(1.0f, brightness))));
    const uint16_t skinV =
        Clamp10(512 + static_cast<int32_t>(std::lround(90.0f * std::min(1.0f, brightness))));
    const uint32_t pairs = mWidth / 2;
    for (uint32_t row = top; row < std::min(mHeight, top + height); ++row) {
        const float dy = (static_cast<float>(row) + 0.5f - centerY) / radiusY;
        for (uint32_t col = left; col < std::min(mWidth, left + width); ++col) {
            const float dx = (static_cast<float>(col) + 0.5f - centerX) / radiusX;
            if (dx * dx + dy * dy > 1.0f) {
                continue;
            }
            // Eyes and mouth keep the face from being a flat disc.
            const bool feature =
                (std::fabs(dy + 0.25f) < 0.08f && std::fabs(std::fabs(dx) - 0.35f) < 0.12f) ||
                (std::fabs(dy - 0.45f) < 0.06f && std::fabs(dx) < 0.3f);
            mPlanes.y[static_cast<size_t>(row) * mWidth + col] =
                feature ? static_cast<uint16_t>(skin / 3) : skin;
            mPlanes.u[static_cast<size_t>(row) * pairs + col / 2] = skinU;
            mPlanes.v[static_cast<size_t>(row) * pairs + col / 2] = skinV;
        }
    }
}

// shortExpo is a quarter of expo, rounded down, at the same gain: 1001 gives 250.
void SetExposureRecords(uint32_t expo, FrameMeta& meta) {
    meta.input.expo = expo;
    meta.input.gain = kScenarioBaseGain;
    meta.input.shortExpo = expo / 4;
    meta.input.shortGain = kScenarioBaseGain;
}

bool ScenarioSource::ReadFrame(uint32_t index, uint8_t* packed, FrameMeta& meta, std::string& error) {
    if (index >= mFrameCount) {
        error = "the built-in scenario has " + std::to_string(mFrameCount) + " frames";
        return false;
    }
    const ScenarioState state = ScenarioAt(index);
    PaintScene(state.brightness, state.zoomRatio);

    SetExposureRecords(static_cast<uint32_t>(std::lround(kScenarioBaseExpo * state.exposure)), meta);
    meta.input.motion = state.motion;
    meta.input.stable = state.stable;
    meta.input.zoomRatio = state.zoomRatio;
    meta.ae.aiType = state.aiType;
    meta.ae.aeLV = state.aeLV;
    meta.ae.luxIndex = 400.0f * state.brightness;
    meta.faces.faceNum = 0;

    if (state.faceVisible) {
        const uint32_t faceHeight = static_cast<uint32_t>(state.faceHeight * static_cast<float>(mHeight));
        const uint32_t faceWidth = faceHeight * 4 / 5;
        const float left =
            state.faceCenterX * static_cast<float>(mWidth) - 0.5f * static_cast<float>(faceWidth);
        const float top =
            state.faceCenterY * static_cast<float>(mHeight) - 0.5f * static_cast<float>(faceHeight);
        // A face that would start beyond the left or top edge is moved inward at full size, and
        // the painted and the reported rectangle both start from this corner.
        const uint32_t faceLeft = static_cast<uint32_t>(std::max(0.0f, left));
        const uint32_t faceTop = static_cast<uint32_t>(std::max(0.0f, top));
        PaintFace(state.brightness, faceLeft, faceTop, faceWidth, faceHeight);
        if (state.faceDetected) {
            // The face detector reports in four times the frame's pixel coordinates.
            meta.faces.faceNum = 1;
            meta.faces.faceRect[0] = KorvelFaceRect{4 * faceLeft, 4 * faceTop, 4 * faceWidth, 4 * faceHeight};
        }
    }
    // Without detection the frame reports no result, even if a face was painted. Detection without
    // a visible face leaves faceNum at 0, which is a result with no faces.
    if (!state.faceDetected) {
        meta.faces.faceNum = KORVEL_FACE_NUM_NO_RESULT;
    }
    PackYuv422To10Bit(mPlanes, packed);
    return true;
}

}  // namespace KorvelSim
