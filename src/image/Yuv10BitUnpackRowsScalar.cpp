#include <cstring>

#include "image/Yuv10BitUnpackRows.h"

namespace KorvelSpace {
namespace {

// The group's first four bytes as one little-endian word: sample k of the group starts at bit
// 10k, so its top 8 bits are bits 10k+2..10k+9. Y1's top bits are exactly the fifth byte.
inline uint32_t LowWord(const uint8_t* group) {
    uint32_t word = 0;
    std::memcpy(&word, group, sizeof(word));
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap32(word);
#endif
    return word;
}

inline uint8_t TopBits(uint32_t word, unsigned sampleIndex) {
    return static_cast<uint8_t>(word >> (10U * sampleIndex + 2U));
}

}  // namespace

void UnpackRowYuvScalar(const uint8_t* groups, size_t pairStep, uint32_t pairs, uint8_t* luma,
                        uint8_t* chroma) {
    for (uint32_t p = 0; p < pairs; ++p) {
        const uint32_t word = LowWord(groups);
        luma[0] = TopBits(word, 1);
        luma[1] = groups[4];
        chroma[0] = TopBits(word, 0);
        chroma[1] = TopBits(word, 2);
        groups += pairStep;
        luma += 2;
        chroma += 2;
    }
}

uint32_t UnpackRowYScalar(const uint8_t* groups, size_t pairStep, uint32_t pairs, uint8_t* luma) {
    uint32_t oeCount = 0;
    for (uint32_t p = 0; p < pairs; ++p) {
        const uint8_t y0 = TopBits(LowWord(groups), 1);
        const uint8_t y1 = groups[4];
        luma[0] = y0;
        luma[1] = y1;
        oeCount +=
            static_cast<uint32_t>(y0 > kOverExposedAbove) + static_cast<uint32_t>(y1 > kOverExposedAbove);
        groups += pairStep;
        luma += 2;
    }
    return oeCount;
}

}  // namespace KorvelSpace
