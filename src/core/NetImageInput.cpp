#include "core/NetImageInput.h"

#include <cstring>

namespace KorvelSpace {
namespace {

constexpr float kFloatInputScale = 1.0F / 256.0F;

void StoreElement(uint8_t* input, uint32_t index, uint8_t value, uint8_t* /* tag */) { input[index] = value; }

void StoreElement(uint8_t* input, uint32_t index, uint8_t value, float* /* tag */) {
    // The runtime's storage carries no alignment promise for floats.
    float element = static_cast<float>(value) * kFloatInputScale;
    std::memcpy(input + static_cast<size_t>(index) * sizeof(float), &element, sizeof(float));
}

uint32_t CentreSample(uint32_t target, uint32_t targetSize, uint32_t sourceSize) {
    return static_cast<uint32_t>((2ULL * target + 1ULL) * sourceSize / (2ULL * targetSize));
}

}  // namespace

template <typename Element>
void WriteNetImageInput(const uint8_t* rgb, uint16_t frameWidth, uint16_t frameHeight, uint8_t* input,
                        uint16_t netWidth, uint16_t netHeight) {
    const uint32_t planeSize = static_cast<uint32_t>(netWidth) * netHeight;
    for (uint32_t y = 0; y < netHeight; ++y) {
        const uint32_t sourceRow = CentreSample(y, netHeight, frameHeight);
        const uint8_t* row = rgb + static_cast<size_t>(sourceRow) * frameWidth * kNetImagePlanes;
        for (uint32_t x = 0; x < netWidth; ++x) {
            const uint8_t* pixel =
                row + static_cast<size_t>(CentreSample(x, netWidth, frameWidth)) * kNetImagePlanes;
            const uint32_t at = y * netWidth + x;
            for (uint32_t plane = 0; plane < kNetImagePlanes; ++plane) {
                StoreElement(input, plane * planeSize + at, pixel[plane], static_cast<Element*>(nullptr));
            }
        }
    }
}

template void WriteNetImageInput<uint8_t>(const uint8_t*, uint16_t, uint16_t, uint8_t*, uint16_t, uint16_t);
template void WriteNetImageInput<float>(const uint8_t*, uint16_t, uint16_t, uint8_t*, uint16_t, uint16_t);

}  // namespace KorvelSpace
