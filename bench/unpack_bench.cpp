// Unpack of packed 10-bit frames beside its peers on frames of the same size, every kernel tier of
// this machine and several sampling steps:
//   memcpy of the same source bytes         the memory-bound ceiling of the YUV unpack
//   the unpack's traffic without its work   reading the source, streaming out as many bytes as the
//                                           YUV unpack writes: one core's memory limit for the unpack
//   libyuv UYVYToY + YUY2ToY on 8-bit UYVY  the same split (luma plane, U V plane) of 8-bit input
//   libyuv UYVYToY                          luma only, the peer of the luma + over-exposure unpack
// Each iteration takes the next source frame of a pool larger than the last-level cache, as frames
// arrive from a camera, so no run finds its input in the cache. After the run a summary gives each
// unpack's time over each peer's (<= 1: the unpack is as fast or faster). With repetitions the
// summary uses the medians.
#include <benchmark/benchmark.h>
#include <libyuv.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MedianReporter.h"
#include "PackedFramePool.h"
#include "base/FreeDeleter.h"
#include "image/Yuv10BitUnpack.h"

namespace {

using KorvelSpace::UnpackTier;

struct FrameSize {
    uint16_t width;
    uint16_t height;
};

constexpr FrameSize kSizes[] = {{1920, 1080}, {4096, 3072}};
constexpr uint8_t kDivisors[] = {1, 2, 3, 4, 8};
constexpr size_t kPoolBytes = size_t{160} << 20;  // several times this machine's 32 MB last-level cache

struct TierName {
    UnpackTier tier;
    const char* name;
};
constexpr TierName kTiers[] = {{UnpackTier::kAvx2, "avx2"},
                               {UnpackTier::kSsse3, "ssse3"},
                               {UnpackTier::kNeon, "neon"},
                               {UnpackTier::kScalar, "scalar"}};

using Bytes = std::unique_ptr<uint8_t, KorvelSpace::FreeDeleter>;

// 64-byte aligned, as the runtime's and the camera's buffers are.
Bytes Allocate(size_t size) {
    return Bytes(static_cast<uint8_t*>(std::aligned_alloc(64, (size + 63) / 64 * 64)));
}

// Frames of one size, filled with different pseudo-random bytes, handed out in turn.
class FramePool {
public:
    explicit FramePool(size_t frameBytes) : frameBytes_(frameBytes) {
        const size_t count = std::max<size_t>(2, (kPoolBytes + frameBytes - 1) / frameBytes);
        uint32_t state = 0x2545F491U;
        for (size_t f = 0; f < count; ++f) {
            frames_.push_back(Allocate(frameBytes));
            uint8_t* bytes = frames_.back().get();
            for (size_t i = 0; i < frameBytes; ++i) {
                state = state * 1664525U + 1013904223U;
                bytes[i] = static_cast<uint8_t>(state >> 24);
            }
        }
    }

    const uint8_t* Next() {
        next_ = (next_ + 1) % frames_.size();
        return frames_[next_].get();
    }
    size_t frameBytes() const { return frameBytes_; }

private:
    size_t frameBytes_;
    size_t next_ = 0;
    std::vector<Bytes> frames_;
};

// One pool per frame size, made on first use and kept for the whole run.
FramePool& PoolOf(size_t frameBytes) {
    static std::map<size_t, std::unique_ptr<FramePool>> pools;
    auto& pool = pools[frameBytes];
    if (pool == nullptr) {
        pool = std::make_unique<FramePool>(frameBytes);
    }
    return *pool;
}

size_t PackedFrameBytes(FrameSize size) {
    return size_t{KorvelSpace::ALLOC_ALIGN_128(uint32_t{size.width} * 2U * 10U / 8U)} * size.height;
}

size_t UyvyFrameBytes(FrameSize size) { return size_t{2U} * size.width * size.height; }

std::string SizeKey(FrameSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

std::string UnpackKey(const char* variant, const char* tier, FrameSize size, uint8_t div) {
    return std::string(variant) + "/" + tier + "/" + SizeKey(size) + "/div" + std::to_string(div);
}

void BM_UnpackYuv(benchmark::State& state, UnpackTier tier, FrameSize size, uint8_t div) {
    FramePool& pool = PoolOf(PackedFrameBytes(size));
    const uint16_t rowWidth = KorvelBench::RunWidth(size.width, div);
    const Bytes dst = Allocate(2U * (rowWidth / div) * (size.height / div));
    for (auto _ : state) {
        KorvelSpace::UYUV10BitTo8bitYUVOnTier(tier, pool.Next(), dst.get(), size.width, size.height, rowWidth,
                                              div, div);
        benchmark::DoNotOptimize(dst.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pool.frameBytes()));
}

void BM_UnpackY(benchmark::State& state, UnpackTier tier, FrameSize size, uint8_t div) {
    FramePool& pool = PoolOf(PackedFrameBytes(size));
    const uint16_t rowWidth = KorvelBench::RunWidth(size.width, div);
    const Bytes dst = Allocate(size_t(rowWidth / div) * (size.height / div));
    float ratio = 0.0F;
    for (auto _ : state) {
        KorvelSpace::UYUV10BitTo8bitYOnTier(tier, pool.Next(), dst.get(), size.width, size.height, rowWidth,
                                            ratio, div, div);
        benchmark::DoNotOptimize(dst.get());
        benchmark::DoNotOptimize(ratio);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pool.frameBytes()));
}

void BM_Memcpy(benchmark::State& state, FrameSize size) {
    FramePool& pool = PoolOf(PackedFrameBytes(size));
    const Bytes dst = Allocate(pool.frameBytes());
    for (auto _ : state) {
        std::memcpy(dst.get(), pool.Next(), pool.frameBytes());
        benchmark::DoNotOptimize(dst.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pool.frameBytes()));
}

#if defined(__x86_64__)
// The YUV unpack's memory traffic without its work: every source byte read (160 bytes at a time) and
// 128 bytes streamed out for each 160, as many as the unpack writes. What no unpack with streamed
// output can beat on one core.
__attribute__((target("avx2"))) void StreamTraffic(const uint8_t* src, size_t srcBytes, uint8_t* dst,
                                                   size_t dstBytes) {
    // Source frames are 64-byte aligned and 160 bytes keep that to 32.
    size_t out = 0;
    for (size_t in = 0; in + 160 <= srcBytes && out + 128 <= dstBytes; in += 160, out += 128) {
        const __m256i* from = reinterpret_cast<const __m256i*>(src + in);
        __m256i* to = reinterpret_cast<__m256i*>(dst + out);
        const __m256i a = _mm256_load_si256(from);
        const __m256i b = _mm256_load_si256(from + 1);
        const __m256i c = _mm256_load_si256(from + 2);
        const __m256i d = _mm256_load_si256(from + 3);
        const __m256i e = _mm256_load_si256(from + 4);
        _mm256_stream_si256(to, _mm256_xor_si256(a, e));
        _mm256_stream_si256(to + 1, b);
        _mm256_stream_si256(to + 2, c);
        _mm256_stream_si256(to + 3, d);
    }
    _mm_sfence();
}

void BM_StreamTraffic(benchmark::State& state, FrameSize size) {
    FramePool& pool = PoolOf(PackedFrameBytes(size));
    const size_t dstBytes = 2U * KorvelBench::RunWidth(size.width, 1) * size_t{size.height};
    const Bytes dst = Allocate(dstBytes);
    for (auto _ : state) {
        StreamTraffic(pool.Next(), pool.frameBytes(), dst.get(), dstBytes);
        benchmark::DoNotOptimize(dst.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pool.frameBytes()));
}
#endif

// Luma plane and U V plane of 8-bit UYVY: UYVYToY takes the odd bytes, YUY2ToY the even ones.
void BM_LibyuvPair(benchmark::State& state, FrameSize size) {
    const int width = size.width;
    const int height = size.height;
    FramePool& pool = PoolOf(UyvyFrameBytes(size));
    const Bytes y = Allocate(size_t(width) * height);
    const Bytes uv = Allocate(size_t(width) * height);
    for (auto _ : state) {
        const uint8_t* src = pool.Next();
        libyuv::UYVYToY(src, 2 * width, y.get(), width, width, height);
        libyuv::YUY2ToY(src, 2 * width, uv.get(), width, width, height);
        benchmark::DoNotOptimize(y.get());
        benchmark::DoNotOptimize(uv.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pool.frameBytes()));
}

void BM_LibyuvUyvyToY(benchmark::State& state, FrameSize size) {
    const int width = size.width;
    const int height = size.height;
    FramePool& pool = PoolOf(UyvyFrameBytes(size));
    const Bytes y = Allocate(size_t(width) * height);
    for (auto _ : state) {
        libyuv::UYVYToY(pool.Next(), 2 * width, y.get(), width, width, height);
        benchmark::DoNotOptimize(y.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pool.frameBytes()));
}

// Keeps each benchmark's time per frame (the median when there are repetitions) for the summary.
class SummaryReporter : public MedianReporter {
public:
    void PrintSummary() const {
        std::printf(
            "\nTime per frame over the peer's on a frame of the same size (<= 1: as fast or faster).\n"
            "Y/UYVYToY per byte scales the luma ratio by the input bytes (8-bit UYVY over packed 10-bit).\n"
            "At div > 1 the peers still do the whole frame.\n");
        std::printf("%-32s %9s %10s %9s %9s %11s %10s %10s\n", "unpack", "ms/frame", "GB/s(src)", "/memcpy",
                    "/traffic", "/UYVY+YUY2", "/UYVYToY", "per byte");
        for (const FrameSize& size : kSizes) {
            const double memcpyTime = Find("Memcpy/" + SizeKey(size));
            const double trafficTime = Find("StreamTraffic/" + SizeKey(size));
            const double pairTime = Find("LibyuvUyvyToY+Yuy2ToY/" + SizeKey(size));
            const double lumaTime = Find("LibyuvUyvyToY/" + SizeKey(size));
            const double srcBytes = static_cast<double>(PackedFrameBytes(size));
            const double byteScale = static_cast<double>(UyvyFrameBytes(size)) / srcBytes;
            for (const char* variant : {"UnpackYuv", "UnpackY"}) {
                const bool luma = std::strcmp(variant, "UnpackY") == 0;
                for (const TierName& tier : kTiers) {
                    for (uint8_t div : kDivisors) {
                        const std::string name = UnpackKey(variant, tier.name, size, div);
                        const double t = Find(name);
                        if (t <= 0.0) {
                            continue;
                        }
                        std::printf("%-32s %9.3f %10.2f %9.3f %9.3f", name.c_str(), t * 1e3,
                                    srcBytes / t / 1e9, Ratio(t, memcpyTime), Ratio(t, trafficTime));
                        if (luma) {
                            std::printf(" %11s %10.3f %10.3f\n", "", Ratio(t, lumaTime),
                                        Ratio(t, lumaTime) * byteScale);
                        } else {
                            std::printf(" %11.3f\n", Ratio(t, pairTime));
                        }
                    }
                }
            }
        }
        for (const char* peer : {"Memcpy", "StreamTraffic", "LibyuvUyvyToY+Yuy2ToY", "LibyuvUyvyToY"}) {
            for (const FrameSize& size : kSizes) {
                const std::string name = std::string(peer) + "/" + SizeKey(size);
                std::printf("%-32s %9.3f\n", name.c_str(), Find(name) * 1e3);
            }
        }
    }

private:
    static double Ratio(double t, double peer) { return peer > 0.0 ? t / peer : 0.0; }
};

void RegisterAll() {
    for (const FrameSize& size : kSizes) {
        benchmark::RegisterBenchmark(("Memcpy/" + SizeKey(size)).c_str(), BM_Memcpy, size)
            ->Unit(benchmark::kMillisecond);
#if defined(__x86_64__)
        if (__builtin_cpu_supports("avx2")) {
            benchmark::RegisterBenchmark(("StreamTraffic/" + SizeKey(size)).c_str(), BM_StreamTraffic, size)
                ->Unit(benchmark::kMillisecond);
        }
#endif
        benchmark::RegisterBenchmark(("LibyuvUyvyToY+Yuy2ToY/" + SizeKey(size)).c_str(), BM_LibyuvPair, size)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("LibyuvUyvyToY/" + SizeKey(size)).c_str(), BM_LibyuvUyvyToY, size)
            ->Unit(benchmark::kMillisecond);
        for (const TierName& tier : kTiers) {
            if (!KorvelSpace::UnpackTierAvailable(tier.tier)) {
                continue;
            }
            for (uint8_t div : kDivisors) {
                benchmark::RegisterBenchmark(UnpackKey("UnpackYuv", tier.name, size, div).c_str(),
                                             BM_UnpackYuv, tier.tier, size, div)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(UnpackKey("UnpackY", tier.name, size, div).c_str(), BM_UnpackY,
                                             tier.tier, size, div)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAll();
    return RunWithSummary<SummaryReporter>(argc, argv);
}
