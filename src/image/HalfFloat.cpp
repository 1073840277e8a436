#include "image/HalfFloat.h"

#include <cstring>

namespace KorvelSpace {
namespace {

uint32_t BitsOf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float FloatOf(uint32_t bits) {
    float value = 0.0F;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

}  // namespace

uint16_t FloatCovUint16(float value) {
    constexpr uint32_t signMask = 0x80000000U;
    constexpr uint32_t infinityBits = 0x7F800000U;
    // 2^-112 moves the float exponent bias (127) onto the half one (15); the product's top bits
    // are then the half pattern, denormals included, and adding half a half-ulp rounds ties away.
    constexpr uint32_t rebiasBits = 0x07800000U;
    constexpr uint32_t halfInfinityBeforeShift = 0x0F800000U;

    uint32_t bits = BitsOf(value);
    const uint32_t sign = bits & signMask;
    bits ^= sign;
    uint32_t half = 0;
    if (bits >= infinityBits) {
        half = (bits > infinityBits) ? 0x7FFFU : 0x7C00U;
    } else {
        bits &= 0xFFFFF000U;
        uint32_t scaled = BitsOf(FloatOf(bits) * FloatOf(rebiasBits)) + 0x1000U;
        if (scaled > halfInfinityBeforeShift) {
            scaled = halfInfinityBeforeShift;
        }
        half = scaled >> 13;
    }
    return static_cast<uint16_t>(half | (sign >> 16));
}

}  // namespace KorvelSpace
