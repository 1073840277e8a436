#include "core/NetImageInput.h"

#include <cstring>

#include "image/Yuv10BitUnpackWalk.h"
#include "image/YuvToRgb.h"

namespace KorvelSpace {
namespace {

constexpr float FLOAT_INPUT_SCALE = 1.0F / 256.0F;
constexpr size_t kCacheLine = 64;

void StoreElement(uint8_t* input, uint32_t index, uint8_t value, uint8_t* /* tag */) { input[index] = value; }

void StoreElement(uint8_t* input, uint32_t index, uint8_t value, float* /* tag */) {
    // The runtime's storage carries no alignment promise for floats.
    float element = static_cast<float>(value) * FLOAT_INPUT_SCALE;
    std::memcpy(input + static_cast<size_t>(index) * sizeof(float), &element, sizeof(float));
}

uint32_t CentreSample(uint32_t target, uint32_t targetSize, uint32_t sourceSize) {
    return static_cast<uint32_t>((2ULL * target + 1ULL) * sourceSize / (2ULL * targetSize));
}

// Source positions of CentreSample for target 0, 1, 2, ... without a division per step.
class CentreWalk {
public:
    CentreWalk(uint32_t targetSize, uint32_t sourceSize)
        : denominator_(2ULL * targetSize),
          wholeStep_(2ULL * sourceSize / denominator_),
          partStep_(2ULL * sourceSize % denominator_),
          position_(sourceSize / denominator_),
          remainder_(sourceSize % denominator_) {}

    uint32_t position() const { return static_cast<uint32_t>(position_); }

    void Advance() {
        position_ += wholeStep_;
        remainder_ += partStep_;
        const uint64_t carry = remainder_ >= denominator_ ? 1U : 0U;
        position_ += carry;
        remainder_ -= carry * denominator_;
    }

private:
    uint64_t denominator_;
    uint64_t wholeStep_;
    uint64_t partStep_;
    uint64_t position_;
    uint64_t remainder_;
};

// Luma of one pixel and the chroma of its pair, as the unpack writes them.
struct PixelYuv {
    uint8_t y, u, v;
};

inline PixelYuv PixelOf(const uint8_t* group, bool secondOfPair) {
    const uint8_t u = static_cast<uint8_t>((group[1] << 6) | (group[0] >> 2));
    const uint8_t y0 = static_cast<uint8_t>((group[2] << 4) | (group[1] >> 4));
    const uint8_t v = static_cast<uint8_t>((group[3] << 2) | (group[2] >> 6));
    return PixelYuv{secondOfPair ? group[4] : y0, u, v};
}

}  // namespace

template <typename Element>
void WriteNetImageInputFromFrame(const uint8_t* frame, uint16_t frameWidth, uint16_t frameHeight,
                                 uint8_t* input, uint16_t netWidth, uint16_t netHeight) {
    if (netWidth == 0 || netHeight == 0) {
        return;
    }
    const uint16_t evenWidth = static_cast<uint16_t>(std::min<uint32_t>((frameWidth + 1U) & ~1U, 0xFFFEU));
    const Yuv10BitUnpackWalk walk(frameWidth, frameHeight, evenWidth, 1, 1);
    const uint32_t planeSize = static_cast<uint32_t>(netWidth) * netHeight;
    // The sampled rows lie apart, so the processor's own prefetching would start afresh on each:
    // the next one is asked for while this one is converted.
    const size_t rowBytes =
        std::min<size_t>(walk.srcStride, (static_cast<size_t>(frameWidth) * 5U + 1U) / 2U);
    CentreWalk rows(netHeight, frameHeight);
    CentreWalk nextRows = rows;
    nextRows.Advance();
    for (uint32_t y = 0; y < netHeight; ++y, rows.Advance(), nextRows.Advance()) {
        const uint32_t sourceRow = rows.position();
        const uint8_t* groups = frame + sourceRow * walk.srcStride;
        if (y + 1U < netHeight) {
            const uint8_t* next = frame + static_cast<size_t>(nextRows.position()) * walk.srcStride;
            for (size_t offset = 0; offset < rowBytes; offset += kCacheLine) {
                __builtin_prefetch(next + offset);
            }
        }
        const uint32_t pairs = walk.usable ? walk.PairsInRow(sourceRow) : 0U;
        CentreWalk columns(netWidth, frameWidth);
        for (uint32_t x = 0; x < netWidth; ++x, columns.Advance()) {
            const uint32_t column = columns.position();
            const uint32_t pair = column / 2U;
            const PixelYuv p = pair < pairs ? PixelOf(groups + pair * walk.kGroupBytes, (column & 1U) != 0U)
                                            : PixelYuv{0, 0, 0};
            uint8_t r = 0;
            uint8_t g = 0;
            uint8_t b = 0;
            Yuv2RgbBt601FullBytes(p.y, p.u, p.v, r, g, b);
            const uint32_t at = y * netWidth + x;
            StoreElement(input, at, r, static_cast<Element*>(nullptr));
            StoreElement(input, planeSize + at, g, static_cast<Element*>(nullptr));
            StoreElement(input, 2U * planeSize + at, b, static_cast<Element*>(nullptr));
        }
    }
}

template <typename Element>
void WriteNetImageInput(const uint8_t* rgb, uint16_t frameWidth, uint16_t frameHeight, uint8_t* input,
                        uint16_t netWidth, uint16_t netHeight) {
    const uint32_t planeSize = static_cast<uint32_t>(netWidth) * netHeight;
    for (uint32_t y = 0; y < netHeight; ++y) {
        const uint32_t sourceRow = CentreSample(y, netHeight, frameHeight);
        const uint8_t* row = rgb + static_cast<size_t>(sourceRow) * frameWidth * NET_IMAGE_PLANES;
        for (uint32_t x = 0; x < netWidth; ++x) {
            const uint8_t* pixel =
                row + static_cast<size_t>(CentreSample(x, netWidth, frameWidth)) * NET_IMAGE_PLANES;
            const uint32_t at = y * netWidth + x;
            for (uint32_t plane = 0; plane < NET_IMAGE_PLANES; ++plane) {
                StoreElement(input, plane * planeSize + at, pixel[plane], static_cast<Element*>(nullptr));
            }
        }
    }
}

template void WriteNetImageInput<uint8_t>(const uint8_t*, uint16_t, uint16_t, uint8_t*, uint16_t, uint16_t);
template void WriteNetImageInput<float>(const uint8_t*, uint16_t, uint16_t, uint8_t*, uint16_t, uint16_t);
template void WriteNetImageInputFromFrame<uint8_t>(const uint8_t*, uint16_t, uint16_t, uint8_t*, uint16_t,
                                                   uint16_t);
template void WriteNetImageInputFromFrame<float>(const uint8_t*, uint16_t, uint16_t, uint8_t*, uint16_t,
                                                 uint16_t);

}  // namespace KorvelSpace
