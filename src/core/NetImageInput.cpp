#include "core/NetImageInput.h"

#include <cstring>

#include "image/Yuv10BitUnpackWalk.h"
#include "image/YuvToRgb.h"

namespace KorvelSpace {
namespace {

constexpr float kFloatInputScale = 1.0F / 256.0F;
constexpr size_t kCacheLine = 64;

void StoreElement(uint8_t* input, uint32_t index, uint8_t value, uint8_t* /* tag */) { input[index] = value; }

void StoreElement(uint8_t* input, uint32_t index, uint8_t value, float* /* tag */) {
    // The runtime's storage carries no alignment promise for floats.
    float element = static_cast<float>(value) * kFloatInputScale;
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

using ChunkLanes = Yuv2RgbBt601FullLanes;
constexpr uint32_t kChunkColumns = ChunkLanes::kLanes;  // columns converted together in vectors
constexpr uint32_t kBandColumns = 256;  // columns whose sampling is worked out once for all rows

uint16_t LittleEndianWord(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

// Where each column of a band of net columns reads its pixel in a source row. A pixel pair's group
// holds U, Y0, V, Y1 at 10 bits from its first byte, little-endian; the 16-bit words at bytes 0 and
// 2 carry the top 8 bits of U at bits 2..9 and of V at bits 6..13. The luma word is read at byte 1
// for the first pixel (Y0's top bits at 4..11) and at byte 3 for the second (Y1's at 8..15): scaled
// by 16 or 1 in 16 bits, both land in the high byte, so no column needs a branch.
struct ColumnBand {
    uint32_t count = 0;
    uint32_t takenOfFullRow = 0;  // leading columns whose pair an ordinary row holds
    uint32_t takenOfLastRow = 0;  // and the last row, which may lack its half pair
    uint32_t groupAt[kBandColumns];
    uint32_t lumaAt[kBandColumns];
    alignas(32) uint16_t lumaScale[kBandColumns];

    // The sampled columns only grow, so the columns a row holds are always a leading run.
    void Fill(CentreWalk& columns, uint32_t columnCount, const Yuv10BitUnpackWalk& walk) {
        count = columnCount;
        takenOfFullRow = 0;
        takenOfLastRow = 0;
        for (uint32_t i = 0; i < count; ++i, columns.Advance()) {
            const uint32_t column = columns.position();
            const uint32_t pair = column / 2U;
            const bool second = (column & 1U) != 0U;
            groupAt[i] = pair * static_cast<uint32_t>(walk.kGroupBytes);
            lumaAt[i] = groupAt[i] + (second ? 3U : 1U);
            lumaScale[i] = second ? 1U : 16U;
            if (walk.usable && pair < walk.pairs) {
                takenOfFullRow = i + 1U;
            }
            if (walk.usable && pair < walk.lastRowPairs) {
                takenOfLastRow = i + 1U;
            }
        }
        // The last chunk's lanes past the band are converted too (and not stored).
        for (uint32_t i = count; i < (count + kChunkColumns - 1U) / kChunkColumns * kChunkColumns; ++i) {
            lumaScale[i] = 0U;
        }
    }
};

void StoreChunk(uint8_t* input, uint32_t index, const ChunkLanes::Shorts& values, uint32_t count,
                uint8_t* /* tag */) {
    const ChunkLanes::Bytes elements = __builtin_convertvector(values, ChunkLanes::Bytes);
    std::memcpy(input + index, &elements, count);
}

void StoreChunk(uint8_t* input, uint32_t index, const ChunkLanes::Shorts& values, uint32_t count,
                float* /* tag */) {
    // Through 32-bit lanes: the compiler turns 16-bit lanes into floats one by one.
    const ChunkLanes::Floats elements =
        __builtin_convertvector(__builtin_convertvector(values, ChunkLanes::Ints), ChunkLanes::Floats) *
        kFloatInputScale;
    std::memcpy(input + static_cast<size_t>(index) * sizeof(float), &elements, count * sizeof(float));
}

// Up to kChunkColumns columns of one row from band column `first` on; the band's columns from
// `taken` on lie past the pairs the row holds and read as zeros, as a cleared work image gives.
template <typename Element>
void WriteChunk(const uint8_t* groups, const ColumnBand& band, uint32_t first, uint32_t taken, uint8_t* input,
                uint32_t at, uint32_t planeSize) {
    const uint32_t count = std::min(kChunkColumns, band.count - first);
    const uint32_t read = std::min(count, taken > first ? taken - first : 0U);
    alignas(32) uint16_t uWords[kChunkColumns];
    alignas(32) uint16_t vWords[kChunkColumns];
    alignas(32) uint16_t lumaWords[kChunkColumns];
    for (uint32_t i = 0; i < read; ++i) {
        const uint8_t* group = groups + band.groupAt[first + i];
        uWords[i] = LittleEndianWord(group);
        vWords[i] = LittleEndianWord(group + 2);
        lumaWords[i] = LittleEndianWord(groups + band.lumaAt[first + i]);
    }
    for (uint32_t i = read; i < kChunkColumns; ++i) {
        uWords[i] = 0U;
        vWords[i] = 0U;
        lumaWords[i] = 0U;
    }
    ChunkLanes::Words u;
    ChunkLanes::Words v;
    ChunkLanes::Words luma;
    ChunkLanes::Words scale;
    std::memcpy(&u, uWords, sizeof(u));
    std::memcpy(&v, vWords, sizeof(v));
    std::memcpy(&luma, lumaWords, sizeof(luma));
    std::memcpy(&scale, band.lumaScale + first, sizeof(scale));
    ChunkLanes::Shorts r;
    ChunkLanes::Shorts g;
    ChunkLanes::Shorts b;
    const ChunkLanes::Words y = (ChunkLanes::Words)(luma * scale) >> 8;
    ChunkLanes::Convert(y, (u >> 2) & 0xFF, (v >> 6) & 0xFF, r, g, b);
    StoreChunk(input, at, r, count, static_cast<Element*>(nullptr));
    StoreChunk(input, planeSize + at, g, count, static_cast<Element*>(nullptr));
    StoreChunk(input, 2U * planeSize + at, b, count, static_cast<Element*>(nullptr));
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
    ColumnBand band;
    CentreWalk columns(netWidth, frameWidth);
    for (uint32_t bandStart = 0; bandStart < netWidth; bandStart += kBandColumns) {
        band.Fill(columns, std::min<uint32_t>(kBandColumns, netWidth - bandStart), walk);
        // The sampled rows lie apart, so the processor's own prefetching would start afresh on
        // each: the next one's span is asked for while this one is converted.
        const size_t spanStart = band.groupAt[0];
        const size_t spanEnd = band.groupAt[band.count - 1U] + walk.kGroupBytes;
        CentreWalk rows(netHeight, frameHeight);
        CentreWalk nextRows = rows;
        nextRows.Advance();
        for (uint32_t y = 0; y < netHeight; ++y, rows.Advance(), nextRows.Advance()) {
            const uint32_t sourceRow = rows.position();
            const uint8_t* groups = frame + sourceRow * walk.srcStride;
            if (y + 1U < netHeight && walk.usable) {
                const uint8_t* next = frame + static_cast<size_t>(nextRows.position()) * walk.srcStride;
                for (size_t offset = spanStart; offset < spanEnd; offset += kCacheLine) {
                    __builtin_prefetch(next + offset);
                }
            }
            const uint32_t taken = sourceRow + 1U == walk.rows ? band.takenOfLastRow : band.takenOfFullRow;
            const uint32_t rowAt = y * netWidth + bandStart;
            for (uint32_t first = 0; first < band.count; first += kChunkColumns) {
                WriteChunk<Element>(groups, band, first, taken, input, rowAt + first, planeSize);
            }
        }
    }
}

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
template void WriteNetImageInputFromFrame<uint8_t>(const uint8_t*, uint16_t, uint16_t, uint8_t*, uint16_t,
                                                   uint16_t);
template void WriteNetImageInputFromFrame<float>(const uint8_t*, uint16_t, uint16_t, uint8_t*, uint16_t,
                                                 uint16_t);

}  // namespace KorvelSpace
