// Packed 10-bit source frames for the benchmarks: per size, more frames than the last-level cache
// holds, handed out in turn as a camera delivers them, so that no run reads a warm frame.
#ifndef KORVEL_BENCH_PACKED_FRAME_POOL_H
#define KORVEL_BENCH_PACKED_FRAME_POOL_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "image/Yuv10BitUnpack.h"

namespace KorvelBench {

struct Size {
    uint16_t width;
    uint16_t height;
};

class FramePool {
public:
    explicit FramePool(Size size) {
        const size_t bytes =
            size_t{KorvelSpace::ALLOC_ALIGN_128(uint32_t{size.width} * 20U / 8U)} * size.height;
        const size_t count = std::max<size_t>(2, (size_t{160} << 20) / bytes + 1);
        uint32_t state = 0x9E3779B9U;
        for (size_t f = 0; f < count; ++f) {
            frames_.emplace_back(bytes);
            for (uint8_t& b : frames_.back()) {
                state = state * 1664525U + 1013904223U;
                b = static_cast<uint8_t>(state >> 24);
            }
        }
    }
    uint8_t* Next() {
        next_ = (next_ + 1) % frames_.size();
        return frames_[next_].data();
    }

private:
    std::vector<std::vector<uint8_t>> frames_;
    size_t next_ = 0;
};

// The destination width the engine gives the unpack: the frame width rounded to the nearest
// multiple of 16 x div, so that every output row holds its pairs.
inline uint16_t RunWidth(uint16_t width, uint8_t div) {
    const uint32_t step = 16U * div;
    return static_cast<uint16_t>((width + 8U * div) / step * step);
}

// One pool per size for the whole program, made on first use.
inline FramePool& PoolOf(Size size) {
    static std::map<uint32_t, std::unique_ptr<FramePool>> pools;
    auto& pool = pools[(uint32_t{size.width} << 16) | size.height];
    if (pool == nullptr) {
        pool = std::make_unique<FramePool>(size);
    }
    return *pool;
}

}  // namespace KorvelBench

#endif
