// The library's whole work on a frame, without the runtime's: KorvelProcess on a library copy
// whose device tree holds a runtime that does nothing (NoOpRuntime.cpp), so a run frame is the
// frame preparation, the run's inputs, the cooking of the (untouched) output, the filter and the
// output conversion.
//   RunFrame       a frame on which the network runs (the exposure changes every frame, so every
//                  frame is a run frame), for each network a camera can choose (network 2 is in no
//                  enable table), on fresh 1080p and 4096 x 3072 frames; network 4 (which samples
//                  its input from the whole frame) also at 50 MP
//   Unpack         the YUV unpack at that network's divisors into its run width: the yardstick
//   OffPeriodFrame a frame between runs once the exposure is steady (network 0)
// The summary prints RunFrame over Unpack (the goal is <= 1.5) and the off-period frames.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Korvel.h"
#include "MedianReporter.h"
#include "PackedFramePool.h"
#include "aitmc/AiTmc.h"
#include "base/KorvelPaths.h"
#include "hilog/host_log.h"
#include "image/Yuv10BitUnpack.h"

namespace {

constexpr int kQuietLogLevel = 6;  // errors only: the per-frame lines would dominate the timing

using KorvelBench::Size;
constexpr Size kSizes[] = {{1920, 1080}, {4096, 3072}};
constexpr Size k50MP = {8192, 6144};
constexpr int kNetworks[] = {0, 1, 3, 4};

std::string SizeName(Size size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

std::string Key(const char* what, int net, Size size) {
    return std::string(what) + "/network" + std::to_string(net) + "/" + SizeName(size);
}

using KorvelBench::FramePool;
using KorvelBench::PoolOf;

// The camera and capture mode under which the strategy chooses each network.
KorvelInitInfo InitFor(int net, Size size) {
    KorvelInitInfo init{};
    init.cameraType = net == 3 ? 4U : 0U;   // network 3 serves the front cameras
    init.captureMode = net == 4 ? 2U : 0U;  // network 4 the professional mode
    init.rawWidth = 2U * size.width;
    init.rawHeight = 2U * size.height;
    return init;
}

class Handle {
public:
    Handle(int net, Size size) : size_(size) {
        HostLogSetMinLevel(kQuietLogLevel);
        input_.faceInfo = &faces_;
        input_.aeInfo = &ae_;
        input_.expo = 1;
        input_.gain = 1;
        input_.shortExpo = 1;
        input_.shortGain = 1;
        input_.zoomRatio = 1.0f;
        ae_.aeLV = 300;
        ae_.luxIndex = 100.0f;
        ae_.aiType = net == 1 ? 1 : 0;  // a portrait scene chooses network 1
        const KorvelInitInfo init = InitFor(net, size);
        input_.cameraType = init.cameraType;
        ok_ = KorvelCreate(&handle_, &init) == 0;
    }
    ~Handle() {
        if (handle_ != nullptr) {
            KorvelDestroy(&handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool Ok() const { return ok_; }
    bool Process(uint8_t* frame, uint32_t frameNum, uint32_t expo) {
        ae_.frameNum = frameNum;
        input_.expo = expo;
        return KorvelProcess(handle_, YuvFrame{size_.height, size_.width, frame}, &input_, &output_) == 0;
    }

private:
    Size size_;
    KorvelFaceInfo faces_{};
    KorvelAeInfo ae_{};
    KorvelInputInfo input_{};
    KorvelOutput output_{};
    KorvelHandle handle_ = nullptr;
    bool ok_ = false;
};

void BM_RunFrame(benchmark::State& state, int net, Size size) {
    FramePool& pool = PoolOf(size);
    Handle handle(net, size);
    if (!handle.Ok()) {
        state.SkipWithError("KorvelCreate failed");
        return;
    }
    uint32_t frameNum = 0;
    for (auto _ : state) {
        if (!handle.Process(pool.Next(), frameNum, frameNum % 2 == 0 ? 1U : 2U)) {
            state.SkipWithError("KorvelProcess failed");
            break;
        }
        ++frameNum;
    }
}

// Steady exposure settles on a period of 4; frames 4k + 1 then only filter and convert curves.
void BM_OffPeriodFrame(benchmark::State& state, Size size) {
    FramePool& pool = PoolOf(size);
    Handle handle(0, size);
    constexpr uint32_t kSettleFrames = 8;
    bool ok = handle.Ok();
    for (uint32_t frameNum = 0; ok && frameNum < kSettleFrames; ++frameNum) {
        ok = handle.Process(pool.Next(), frameNum, 1);
    }
    if (!ok) {
        state.SkipWithError("the handle could not be settled");
        return;
    }
    uint32_t frameNum = kSettleFrames + 1;
    for (auto _ : state) {
        if (!handle.Process(pool.Next(), frameNum, 1)) {
            state.SkipWithError("KorvelProcess failed");
            break;
        }
        frameNum += 4;
    }
}

struct Divisors {
    bool ok = false;
    uint8_t w = 1;
    uint8_t h = 1;
};

Divisors DivisorsOf(int net) {
    HostLogSetMinLevel(kQuietLogLevel);
    Divisors d;
    KorvelSpace::AiTmc tmc(KorvelSpace::g_netConfigPaths[net]);
    KorvelInitInfo init{};
    init.cameraType = net == 3 ? 4U : 0U;
    if (tmc.AiTmcCreate(init) == 0) {
        d.ok = true;
        tmc.GetYuv10Bit28BitDiv(d.w, d.h);
    }
    tmc.AiTmcDestroy();
    return d;
}

struct AlignedFree {
    void operator()(uint8_t* p) const { std::free(p); }
};

// The YUV unpack at the network's divisors into the run width the engine uses.
void BM_Unpack(benchmark::State& state, int net, Size size) {
    const Divisors d = DivisorsOf(net);
    if (!d.ok) {
        state.SkipWithError("the network could not be created");
        return;
    }
    FramePool& pool = PoolOf(size);
    const uint16_t runWidth = KorvelBench::RunWidth(size.width, d.w);
    const size_t bytes = 2U * size_t(runWidth / d.w) * (size.height / d.h);
    std::unique_ptr<uint8_t, AlignedFree> out(
        static_cast<uint8_t*>(std::aligned_alloc(64, (bytes + 63) / 64 * 64)));
    for (auto _ : state) {
        KorvelSpace::UYUV10BitTo8bitYUV(pool.Next(), out.get(), size.width, size.height, runWidth, d.w, d.h);
        benchmark::DoNotOptimize(out.get());
        benchmark::ClobberMemory();
    }
}

void Register() {
    for (const Size& size : kSizes) {
        for (int net : kNetworks) {
            benchmark::RegisterBenchmark(Key("RunFrame", net, size).c_str(), BM_RunFrame, net, size)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(Key("Unpack", net, size).c_str(), BM_Unpack, net, size)
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("OffPeriodFrame/" + SizeName(size)).c_str(), BM_OffPeriodFrame, size)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark(Key("RunFrame", 4, k50MP).c_str(), BM_RunFrame, 4, k50MP)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(Key("Unpack", 4, k50MP).c_str(), BM_Unpack, 4, k50MP)
        ->Unit(benchmark::kMillisecond);
}

// Prints run frame over unpack per network and size after the run (medians when repeated).
class SummaryReporter : public MedianReporter {
public:
    void PrintSummary() const {
        std::printf(
            "\nRun frame (library work, no runtime) over the YUV unpack at the network's divisors "
            "(<= 1.5 is the goal)\n");
        std::printf("%-24s %12s %12s %8s\n", "network / size", "frame ms", "unpack ms", "ratio");
        for (const Size& size : {kSizes[0], kSizes[1], k50MP}) {
            for (int net : kNetworks) {
                const double frame = Find(Key("RunFrame", net, size));
                const double unpack = Find(Key("Unpack", net, size));
                if (frame > 0.0 && unpack > 0.0) {
                    std::printf("%-24s %12.3f %12.3f %8.3f\n", Key("", net, size).c_str() + 1, frame * 1e3,
                                unpack * 1e3, frame / unpack);
                }
            }
        }
        for (const Size& size : kSizes) {
            const double off = Find("OffPeriodFrame/" + SizeName(size));
            if (off > 0.0) {
                std::printf("off-period frame %-12s %8.2f us\n", SizeName(size).c_str(), off * 1e6);
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    Register();
    return RunWithSummary<SummaryReporter>(argc, argv);
}
