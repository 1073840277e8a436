/*
 * Turns a frame's run information into the network's two side inputs, the statistics vector and
 * the face mask, in the element type the network takes. CookInputBuffer drives the work: it
 * derives the scene index, then, if the configuration uses faces, clears the mask and draws the
 * scaled face rectangles into it, and writes the statistics last. Bytes and floats share this path
 * and part only where their encoding differs, through overloads and compile-time branches. Nothing
 * is kept between frames; the results go into the caller's buffers, which must have the sizes the
 * configuration names.
 */
#include "aitmc/NetInputCook.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "base/DomainCodes.h"
#include "base/KorvelLog.h"
#include "base/SafeMem.h"

namespace KorvelSpace {

namespace {

constexpr float kFltEps = 1.1920929e-7F;
constexpr uint8_t kMaskByteOn = 255;
constexpr float kAeLvScale = 140.0F;
constexpr float kAtrScale = 95.0F;
constexpr float kEvDiffSteps = 8.0F;
constexpr float kEvDiffMin = 0.125F;
constexpr float kEvDiffMax = 1.0F;
constexpr uint32_t kAtrEvIndex = 6;
constexpr int32_t kVgridMinH = 340;
constexpr int32_t kVgridMinW = 448;
constexpr const char* kCookName = "CookInputBuffer";

// A value outside the range, NaN included, ends at the nearer bound (NaN at the lower one).
float ClampTo(float value, float low, float high) {
    if (!(value > low)) {
        return low;
    }
    return value > high ? high : value;
}

// Half up, as the mask's corners are defined; the values are clamped to 0 .. mask size first, where
// adding 0.5 in double is exact.
uint16_t RoundToMask(float value) {
    return static_cast<uint16_t>(static_cast<double>(value) + 0.5);  // NOLINT(bugprone-incorrect-roundings)
}

// Both element types are cooked through one call in CookInputBuffer; the 8-bit statistics carry
// neither the light level nor the exposure difference, so info and input go unread here.
void CookStatistics(uint8_t* statistics, const AiTmcParam& param, [[maybe_unused]] const AiTmcInfo& info,
                    SceneIndex scene, [[maybe_unused]] const KorvelInputInfo* input) {
    // The first byte is fixed at zero, where the float variant carries the light level.
    statistics[0] = 0;
    if (param.netInC2 > 1) {
        // Scales the scene value by 1 / (inputScale1 * 255) and adds the offset, so inputScale1
        // must not be zero. With a scale of 1/255, an offset of 0 and scene 1 of 4, v is 0.25 and
        // the byte becomes 64, from 64.25 truncated.
        float v = fmaf(static_cast<float>(scene.index) / scene.divisor, 1.0F / (param.inputScale1 * 255.0F),
                       param.inputOffset1);
        v = ClampTo(v, 0.0F, 1.0F);
        // The statistics byte is 255 v + 0.5 truncated, in single precision, with v in 0 .. 1.
        // NOLINTNEXTLINE(bugprone-incorrect-roundings)
        statistics[1] = static_cast<uint8_t>(static_cast<uint32_t>(255.0F * v + 0.5F));
    }
}

// The lines name CookInputBuffer, whose step this is on the device log.
void CookStatistics(float* statistics, const AiTmcParam& param, const AiTmcInfo& info, SceneIndex scene,
                    const KorvelInputInfo* input) {
    // Not clamped, unlike the exposure difference below: a light level of 70 gives 0.5, and one
    // above 140 gives more than 1.
    statistics[0] = static_cast<float>(info.aeLV) / kAeLvScale;
    if (param.netInC2 > 1) {
        // The second slot has two meanings: the frame size class for front cameras, the scene
        // value for the others.
        if (IsFrontCamera(info.cameraType)) {
            // Whether the network sees a large frame; both sizes use the horizontal divisor.
            int32_t div = param.yuv10Bit28BitDivW;
            // Multiplying by the divisor takes the network size back to the frame's scale. Both
            // limits are exclusive: a netInH of 170 with a divisor of 2 gives 340, which does not
            // count as large.
            bool large = param.netInH * div > kVgridMinH && param.netInW * div > kVgridMinW;
            float vgridGear = large ? 1.0F : 0.0F;
            statistics[1] = vgridGear;
            KORVEL_LOG_AS(kCookName, LOG_DEBUG, ai, " ipu buffer cook vgrid_gear=%f\n",
                          static_cast<double>(vgridGear));
        } else {
            statistics[1] = static_cast<float>(scene.index) / scene.divisor;
        }
    }
    // A curve entry of 380 gives 380 / 95 / 8 = 0.5. An entry of 0 is raised to 0.125, and 950,
    // which would give 1.25, is lowered to 1.
    float evDiff = static_cast<float>(input->atrCurve[kAtrEvIndex]) / kAtrScale / kEvDiffSteps;
    evDiff = ClampTo(evDiff, kEvDiffMin, kEvDiffMax);
    // The value is computed even when the network has no third slot, because the log line below
    // prints it.
    if (param.netInC2 > 2) {
        statistics[2] = evDiff;
    }
    KORVEL_LOG_AS(
        kCookName, LOG_DEBUG, ai, " ipu buffer cook evDiff=%f, haveFace=%d, senseindex=%d, max_sence_id=%f\n",
        static_cast<double>(evDiff), info.haveFace, scene.index, static_cast<double>(scene.divisor));
}

// 0, or the failing memset_s code (bytes only: floats cannot fail).
template <typename T>
int FillMaskRow(T* row, uint16_t count) {
    // A byte fill works only for the 8-bit mask; the bytes of 1.0F differ from each other, so
    // floats are stored one by one.
    if constexpr (std::is_same<T, uint8_t>::value) {
        return memset_s(row, count, kMaskByteOn, count);
    } else {
        for (uint16_t i = 0; i < count; ++i) {
            row[i] = 1.0F;
        }
        return 0;
    }
}

}  // namespace

// The divisor follows haveFace alone, the index the scene as well. Scene type 0 with
// masterAIEnable other than 1 gives index 0 even when a face is present. Otherwise a face outranks
// scene 3, so index 3 always goes with divisor 4 and yields 0.75, while index 1 yields 1/3 with a
// face and 1/4 without.
SceneIndex GetSceneIndex(const AiTmcInfo& info) {
    SceneIndex scene{0, info.haveFace ? 3.0F : 4.0F};
    if (info.aiType == 0 && info.masterAIEnable != 1) {
        scene.index = 0;
    } else if (info.haveFace || IsSceneIndex1Scene(info.aiType)) {
        scene.index = 1;
    } else if (info.aiType == kAiTypeSceneIndex3) {
        scene.index = 3;
    }
    return scene;
}

// Returns 1 as soon as a mask step fails, and the statistics are then not written. When
// useFaceRect is off, faceMask is not touched at all.
template <typename T>
KorvelResult CookInputBuffer(T* statistics, T* faceMask, const AiTmcParam& param, const AiTmcInfo& info,
                             [[maybe_unused]] const Frame& frame, uint32_t faceRefW, uint32_t faceRefH,
                             const KorvelInputInfo* input) {
    SceneIndex scene = GetSceneIndex(info);
    if (param.useFaceRect) {
        // The mask is cleared on frames without a face too, or the faces of an earlier frame would
        // remain in it. ClearFaceRect takes bytes, hence the factor sizeof(T).
        size_t elements = static_cast<size_t>(static_cast<uint32_t>(param.faceMaskInH * param.faceMaskInW));
        if (ClearFaceRect(faceMask, elements * sizeof(T)) != 0) {
            return 1;
        }
        if (info.haveFace && FillFaceRect(faceMask, param, info, faceRefW, faceRefH) != 0) {
            return 1;
        }
    }
    CookStatistics(statistics, param, info, scene, input);
    return 0;
}

// Zero bytes also read as 0.0F, so one memset serves both element types.
template <typename T>
KorvelResult ClearFaceRect(T* faceMask, size_t byteCount) {
    int setRet = memset_s(faceMask, byteCount, 0, byteCount);
    if (setRet != 0) {
        KORVEL_LOG(LOG_ERROR, ai, "clear rect FAILED! setRet = %d\n", setRet);
        return 1;
    }
    return 0;
}

// Only switches elements on, so the mask must have been cleared, and overlapping faces simply
// merge. With a reference width of 4000 and 32 mask columns, a face at left 1000 with width 500
// gives l = 0.25 and w = 0.125 and, unless it is shrunk, covers columns 8 to 11.
template <typename T>
KorvelResult FillFaceRect(T* faceMask, const AiTmcParam& param, const AiTmcInfo& info, uint32_t faceRefW,
                          uint32_t faceRefH) {
    const float maskW = static_cast<float>(param.faceMaskInW);
    const float maskH = static_cast<float>(param.faceMaskInH);
    const int32_t columns = param.faceMaskInW;
    const int32_t rows = param.faceMaskInH;
    // The tiny addend keeps the divisions defined for a reference of 0; at ordinary sizes it
    // vanishes in float rounding.
    const float refW = static_cast<float>(faceRefW) + kFltEps;
    const float refH = static_cast<float>(faceRefH) + kFltEps;
    for (const AiTmcFaceRect& face : info.faceRect) {
        float l = static_cast<float>(face.left) / refW;
        float t = static_cast<float>(face.top) / refH;
        float w = static_cast<float>(face.width) / refW;
        float h = static_cast<float>(face.height) / refH;
        float area = w * h;
        // The square root spreads the reduction over both sides, so the proportions stay and the
        // area becomes faceRoiRatioHigh. With a limit of 0.25, a face filling the frame shrinks to
        // 0.5 by 0.5, and moving its corner by half the difference, to 0.25, keeps it centred.
        if (area > param.faceRoiRatioHigh) {
            float shrink = sqrtf(param.faceRoiRatioHigh / area);
            float newW = w * shrink;
            float newH = h * shrink;
            l += (w - newW) / 2.0F;
            t += (h - newH) / 2.0F;
            w = newW;
            h = newH;
        }
        // The corner has to be clamped first, because the room left for width and height depends
        // on it.
        l = ClampTo(l, 0.0F, 1.0F);
        t = ClampTo(t, 0.0F, 1.0F);
        w = ClampTo(w, 0.0F, 1.0F - l);
        h = ClampTo(h, 0.0F, 1.0F - t);
        uint16_t maskL = RoundToMask(maskW * l);
        uint16_t maskT = RoundToMask(maskH * t);
        uint16_t maskN = RoundToMask(maskW * w);
        uint16_t maskM = RoundToMask(maskH * h);
        KORVEL_LOG(LOG_DEBUG, ai,
                   " input rect l:%u t:%u w:%u h:%u || net rect  l:%u t:%u w:%u h:%u,cw:%u,ch:%u,ratio:%f\n",
                   face.left, face.top, face.width, face.height, maskL, maskT, maskN, maskM, faceRefW,
                   faceRefH, static_cast<double>(area));
        // Rounding both the start and the length may reach one element past the mask's edge.
        int32_t endColumn = std::min<int32_t>(maskL + maskN, columns);
        int32_t endRow = std::min<int32_t>(maskT + maskM, rows);
        // Passes over unused slots, faces too narrow to round to one column and faces starting at
        // the right edge. It also keeps the unsigned count below from being made of a value that
        // is not positive.
        if (endColumn <= maskL) {
            continue;
        }
        uint16_t count = static_cast<uint16_t>(endColumn - maskL);
        for (int32_t r = maskT; r < endRow; ++r) {
            int ret =
                FillMaskRow(faceMask + static_cast<size_t>(r) * static_cast<size_t>(columns) + maskL, count);
            if (ret != 0) {
                KORVEL_LOG(LOG_ERROR, ai, "FillFaceRect FAILED! ret = %d\n", ret);
                return 1;
            }
        }
    }
    return 0;
}

// T is a type, which parentheses would turn into an expression.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define KORVEL_INSTANTIATE_INPUT_COOK(T)                                                                \
    template KorvelResult CookInputBuffer<T>(T*, T*, const AiTmcParam&, const AiTmcInfo&, const Frame&, \
                                             uint32_t, uint32_t, const KorvelInputInfo*);               \
    template KorvelResult ClearFaceRect<T>(T*, size_t);                                                 \
    template KorvelResult FillFaceRect<T>(T*, const AiTmcParam&, const AiTmcInfo&, uint32_t, uint32_t);

// NOLINTEND(bugprone-macro-parentheses)

KORVEL_INSTANTIATE_INPUT_COOK(uint8_t)
KORVEL_INSTANTIATE_INPUT_COOK(float)

#undef KORVEL_INSTANTIATE_INPUT_COOK

}  // namespace KorvelSpace
