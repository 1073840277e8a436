// Unpack of packed 10-bit frames beside two peers on a frame of the same size: a memcpy of the
// same source bytes (the memory-bound ceiling) and libyuv's 8-bit UYVYToI422 (a tuned unpack of
// the unpacked 8-bit format). After the run a summary gives each unpack's speed relative to both.
#include <benchmark/benchmark.h>

#include <libyuv.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "image/Yuv10BitUnpack.h"

namespace {

struct FrameSize {
    uint16_t width;
    uint16_t height;
};

constexpr FrameSize kSizes[] = {{1920, 1080}, {4096, 3072}};
constexpr uint8_t kDivisors[] = {1, 4};

size_t PackedFrameBytes(uint16_t width, uint16_t height)
{
    return size_t{KorvelSpace::ALLOC_ALIGN_128(uint32_t{width} * 2U * 10U / 8U)} * height;
}

std::vector<uint8_t> DeterministicBytes(size_t size)
{
    std::vector<uint8_t> bytes(size);
    uint32_t state = 0x2545F491U;
    for (uint8_t& b : bytes) {
        state = state * 1664525U + 1013904223U;
        b = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

std::string Key(const char* what, uint16_t width, uint16_t height)
{
    return std::string(what) + "/" + std::to_string(width) + "x" + std::to_string(height);
}

void BM_UnpackYuv(benchmark::State& state, FrameSize size, uint8_t div)
{
    const std::vector<uint8_t> src = DeterministicBytes(PackedFrameBytes(size.width, size.height));
    std::vector<uint8_t> dst(2U * (size.width / div) * (size.height / div));
    for (auto _ : state) {
        KorvelSpace::UYUV10BitTo8bitYUV(src.data(), dst.data(), size.width, size.height, size.width, div, div);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}

void BM_UnpackY(benchmark::State& state, FrameSize size, uint8_t div)
{
    const std::vector<uint8_t> src = DeterministicBytes(PackedFrameBytes(size.width, size.height));
    std::vector<uint8_t> dst(static_cast<size_t>(size.width / div) * (size.height / div));
    float ratio = 0.0F;
    for (auto _ : state) {
        KorvelSpace::UYUV10BitTo8bitY(src.data(), dst.data(), size.width, size.height, size.width, ratio, div, div);
        benchmark::DoNotOptimize(dst.data());
        benchmark::DoNotOptimize(ratio);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}

void BM_Memcpy(benchmark::State& state, FrameSize size)
{
    const std::vector<uint8_t> src = DeterministicBytes(PackedFrameBytes(size.width, size.height));
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}

void BM_LibyuvUyvyToI422(benchmark::State& state, FrameSize size)
{
    const int width = size.width;
    const int height = size.height;
    const std::vector<uint8_t> src = DeterministicBytes(size_t{2U} * width * height);
    std::vector<uint8_t> y(size_t(width) * height);
    std::vector<uint8_t> u(size_t(width / 2) * height);
    std::vector<uint8_t> v(size_t(width / 2) * height);
    for (auto _ : state) {
        libyuv::UYVYToI422(src.data(), 2 * width, y.data(), width, u.data(), width / 2, v.data(), width / 2, width,
                           height);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}

// Keeps each run's time per frame for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                secondsPerFrame_[run.benchmark_name()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintSummary() const
    {
        std::printf("\nUnpack speed relative to its peers on a frame of the same size "
                    "(>1: faster than the peer)\n");
        std::printf("%-30s %12s %12s %14s %14s\n", "unpack", "ms/frame", "GB/s (src)", "vs memcpy", "vs UYVYToI422");
        for (const FrameSize& size : kSizes) {
            const double memcpyTime = Find(Key("Memcpy", size.width, size.height));
            const double libyuvTime = Find(Key("LibyuvUyvyToI422", size.width, size.height));
            const double srcBytes = static_cast<double>(PackedFrameBytes(size.width, size.height));
            for (const char* variant : {"UnpackYuv", "UnpackY"}) {
                for (uint8_t div : kDivisors) {
                    const std::string name = Key(variant, size.width, size.height) + "/div" + std::to_string(div);
                    const double t = Find(name);
                    if (t <= 0.0) {
                        continue;
                    }
                    std::printf("%-30s %12.3f %12.2f %13.2fx %13.2fx\n", name.c_str(), t * 1e3, srcBytes / t / 1e9,
                                memcpyTime > 0.0 ? memcpyTime / t : 0.0, libyuvTime > 0.0 ? libyuvTime / t : 0.0);
                }
            }
        }
    }

private:
    double Find(const std::string& name) const
    {
        const auto it = secondsPerFrame_.find(name);
        return it == secondsPerFrame_.end() ? 0.0 : it->second;
    }

    std::map<std::string, double> secondsPerFrame_;
};

void RegisterAll()
{
    for (const FrameSize& size : kSizes) {
        for (uint8_t div : kDivisors) {
            const std::string suffix = "/div" + std::to_string(div);
            benchmark::RegisterBenchmark((Key("UnpackYuv", size.width, size.height) + suffix).c_str(), BM_UnpackYuv,
                                         size, div)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((Key("UnpackY", size.width, size.height) + suffix).c_str(), BM_UnpackY, size,
                                         div)
                ->Unit(benchmark::kMicrosecond);
        }
        benchmark::RegisterBenchmark(Key("Memcpy", size.width, size.height).c_str(), BM_Memcpy, size)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(Key("LibyuvUyvyToI422", size.width, size.height).c_str(), BM_LibyuvUyvyToI422,
                                     size)
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
