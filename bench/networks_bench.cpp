// The reference networks on the host runtime:
//   FramePreparation  each network's frame preparation alone (what the engine does to the frame
//                     before the runtime call), beside Unpack, the YUV unpack at the network's
//                     divisors, on fresh 1080p and 4096 x 3072 frames; the summary gives their ratio
//   NetworkRun        one run of each network instance (runtime call and curve cooking)
//   HostPreprocessing / DnnForward  the host runtime's pre-processing emulation and its DNN forward
//                     alone (HostPreprocessing.cpp, DnnForward.cpp)
//   ProcessRunFrame / ProcessOffPeriodFrame  KorvelProcess at 1080p on a frame on which the network
//                     runs and on one on which it does not
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Korvel.h"
#include "MedianReporter.h"
#include "PackedFramePool.h"
#include "aitmc/AiTmc.h"
#include "base/KorvelPaths.h"
#include "core/NetImageInput.h"
#include "hilog/host_log.h"
#include "image/Yuv10BitUnpack.h"

namespace {

constexpr uint16_t kWidth = 1920;
constexpr uint16_t kHeight = 1080;
constexpr int kQuietLogLevel = 6;  // errors only: the per-frame lines would dominate the timing

// Luma of column x: a ramp over the 8-bit range, the same in every row.
uint8_t RampLuma8(uint32_t x, uint32_t width) { return static_cast<uint8_t>(16u + 220u * x / width); }

// Packed 10-bit UYVY with the ramp above and neutral chroma.
std::vector<uint8_t> PackedRampFrame(uint16_t width, uint16_t height) {
    const uint32_t stride = (static_cast<uint32_t>(width) * 2u * 10u / 8u + 127u) & ~127u;
    std::vector<uint8_t> frame(static_cast<size_t>(stride) * height, 0);
    for (uint32_t pair = 0; pair < width / 2u; ++pair) {
        const uint64_t y0 = static_cast<uint64_t>(RampLuma8(2 * pair, width)) << 2;
        const uint64_t y1 = static_cast<uint64_t>(RampLuma8(2 * pair + 1, width)) << 2;
        const uint64_t group = 512ull | (y0 << 10) | (512ull << 20) | (y1 << 30);
        for (uint32_t byte = 0; byte < 5; ++byte) {
            frame[pair * 5 + byte] = static_cast<uint8_t>(group >> (8 * byte));
        }
    }
    for (uint32_t row = 1; row < height; ++row) {
        std::memcpy(frame.data() + static_cast<size_t>(row) * stride, frame.data(), stride);
    }
    return frame;
}

class FrameRecords {
public:
    explicit FrameRecords(uint32_t cameraType) {
        input_->faceInfo = &faces_;
        input_->aeInfo = &ae_;
        input_->expo = 1;
        input_->gain = 1;
        input_->shortExpo = 1;
        input_->shortGain = 1;
        input_->zoomRatio = 1.0f;
        input_->cameraType = cameraType;
        ae_.aeLV = 300;
        ae_.luxIndex = 100.0f;
    }
    KorvelInputInfo* Input() { return input_.get(); }
    KorvelAeInfo& Ae() { return ae_; }

private:
    KorvelFaceInfo faces_{};
    KorvelAeInfo ae_{};
    std::unique_ptr<KorvelInputInfo> input_{new KorvelInputInfo()};
};

uint32_t CameraTypeOf(int64_t netIndex) {
    return netIndex == 3 ? 4u : 0u;  // network 3 is the front cameras' network
}

// Writes a plausible image into the instance's run buffer as the engine would (the content does
// not change the cost): the ramp as 8-bit luma (and neutral chroma for two channels) at the run
// size with pre-processing, a mid grey planar input without it.
bool FillRunBuffer(KorvelSpace::AiTmc& tmc, Frame& netFrame) {
    bool aipp = false;
    tmc.GetAippEnable(aipp);
    uint8_t divW = 1;
    uint8_t divH = 1;
    tmc.GetYuv10Bit28BitDiv(divW, divH);
    uint16_t netW = 0;
    uint16_t netH = 0;
    uint16_t channels = 0;
    tmc.GetInputWH(netW, netH, channels);
    if (!aipp) {
        netFrame.width = netW;
        netFrame.height = netH;
        netFrame.buffer = tmc.AiTmcGetRunbuffer(netW, netH, kWidth, channels);
        return netFrame.buffer != nullptr;  // the zero-filled input is as costly as any other
    }
    netFrame.width = static_cast<uint16_t>((kWidth + 8 * divW) / (16 * divW) * 16 * divW);
    netFrame.height = kHeight;
    netFrame.buffer = tmc.AiTmcGetRunbuffer(netFrame.width, kHeight, kWidth, channels);
    if (netFrame.buffer == nullptr) {
        return false;
    }
    const uint32_t rowLength = netFrame.width / divW;
    const uint32_t rows = kHeight / divH;
    for (uint32_t row = 0; row < rows; ++row) {
        for (uint32_t x = 0; x < rowLength; ++x) {
            netFrame.buffer[row * rowLength + x] = RampLuma8(x, rowLength);
        }
    }
    if (channels == 2) {
        std::memset(netFrame.buffer + static_cast<size_t>(rowLength) * rows, 128,
                    static_cast<size_t>(rowLength) * rows);
    }
    return true;
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void BM_NetworkRun(benchmark::State& state) {
    HostLogSetMinLevel(kQuietLogLevel);
    const int64_t netIndex = state.range(0);
    KorvelSpace::AiTmc tmc(KorvelSpace::g_netConfigPaths[netIndex]);
    KorvelInitInfo init{};
    init.cameraType = CameraTypeOf(netIndex);
    Frame netFrame{0, 0, nullptr};
    if (tmc.AiTmcCreate(init) != 0 || !FillRunBuffer(tmc, netFrame)) {
        state.SkipWithError("the network could not be created");
        tmc.AiTmcDestroy();
        return;
    }
    FrameRecords records(init.cameraType);
    KorvelSpace::KorvelCalcCurves curves;
    // The first run sets the runtime's buffers up; the page faults of the later ones count.
    if (tmc.AiTmcProcess(netFrame, records.Input(), curves) != 0) {
        state.SkipWithError("the network run failed");
    }
    const long faultsBefore = MinorFaults();
    for (auto _ : state) {
        if (tmc.AiTmcProcess(netFrame, records.Input(), curves) != 0) {
            state.SkipWithError("the network run failed");
            break;
        }
        benchmark::DoNotOptimize(curves);
    }
    state.counters["faults/run"] = benchmark::Counter(static_cast<double>(MinorFaults() - faultsBefore),
                                                      benchmark::Counter::kAvgIterations);
    tmc.AiTmcDestroy();
}
BENCHMARK(BM_NetworkRun)->ArgName("network")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// What a network's frame preparation needs to know, read from its configuration once.
struct NetPreparation {
    bool ok = false;
    bool aipp = false;
    bool isFloat = false;
    uint8_t divW = 1;
    uint8_t divH = 1;
    uint16_t netW = 0;
    uint16_t netH = 0;
    uint16_t channels = 0;
};

NetPreparation PreparationOf(int64_t netIndex) {
    static std::map<int64_t, NetPreparation> known;
    auto found = known.find(netIndex);
    if (found != known.end()) {
        return found->second;
    }
    HostLogSetMinLevel(kQuietLogLevel);
    NetPreparation p;
    KorvelSpace::AiTmc tmc(KorvelSpace::g_netConfigPaths[netIndex]);
    KorvelInitInfo init{};
    init.cameraType = CameraTypeOf(netIndex);
    if (tmc.AiTmcCreate(init) == 0) {
        p.ok = true;
        tmc.GetAippEnable(p.aipp);
        tmc.GetInputIsFloat(p.isFloat);
        tmc.GetYuv10Bit28BitDiv(p.divW, p.divH);
        tmc.GetInputWH(p.netW, p.netH, p.channels);
    }
    tmc.AiTmcDestroy();
    known[netIndex] = p;
    return p;
}

using KorvelBench::Size;
constexpr Size kPreparationSizes[] = {{1920, 1080}, {4096, 3072}};

using KorvelBench::FramePool;
using KorvelBench::PoolOf;

struct AlignedFree {
    void operator()(uint8_t* p) const { std::free(p); }
};

std::unique_ptr<uint8_t, AlignedFree> AlignedBytes(size_t size) {
    return std::unique_ptr<uint8_t, AlignedFree>(
        static_cast<uint8_t*>(std::aligned_alloc(64, (size + 63) / 64 * 64)));
}

// The engine's steps for a run frame before the runtime call (core/FramePreparation.cpp): with
// pre-processing the unpack at the network's divisors into a run image of the rounded width, luma
// only for one channel; without it the network's input sampled straight from the frame.
void BM_FramePreparation(benchmark::State& state, int64_t netIndex, Size size) {
    const NetPreparation p = PreparationOf(netIndex);
    if (!p.ok) {
        state.SkipWithError("the network could not be created");
        return;
    }
    FramePool& pool = PoolOf(size);
    const uint16_t runWidth = KorvelBench::RunWidth(size.width, p.divW);
    const size_t runBytes = p.aipp ? 2U * size_t(runWidth / p.divW) * (size.height / p.divH)
                                   : 3U * p.netW * p.netH * (p.isFloat ? 4U : 1U);
    auto run = AlignedBytes(runBytes);
    float oeRatio = 0.0F;
    for (auto _ : state) {
        const uint8_t* frame = pool.Next();
        if (!p.aipp) {
            if (p.isFloat) {
                KorvelSpace::WriteNetImageInputFromFrame<float>(frame, size.width, size.height, run.get(),
                                                                p.netW, p.netH);
            } else {
                KorvelSpace::WriteNetImageInputFromFrame<uint8_t>(frame, size.width, size.height, run.get(),
                                                                  p.netW, p.netH);
            }
        } else if (p.channels == 1) {
            KorvelSpace::UYUV10BitTo8bitY(frame, run.get(), size.width, size.height, runWidth, oeRatio,
                                          p.divW, p.divH);
        } else {
            KorvelSpace::UYUV10BitTo8bitYUV(frame, run.get(), size.width, size.height, runWidth, p.divW,
                                            p.divH);
        }
        benchmark::DoNotOptimize(run.get());
        benchmark::DoNotOptimize(oeRatio);
        benchmark::ClobberMemory();
    }
}

// The YUV unpack at the network's divisors into the run width: the yardstick.
void BM_Unpack(benchmark::State& state, int64_t netIndex, Size size) {
    const NetPreparation p = PreparationOf(netIndex);
    if (!p.ok) {
        state.SkipWithError("the network could not be created");
        return;
    }
    FramePool& pool = PoolOf(size);
    const uint16_t runWidth = KorvelBench::RunWidth(size.width, p.divW);
    auto out = AlignedBytes(2U * size_t(runWidth / p.divW) * (size.height / p.divH));
    for (auto _ : state) {
        KorvelSpace::UYUV10BitTo8bitYUV(pool.Next(), out.get(), size.width, size.height, runWidth, p.divW,
                                        p.divH);
        benchmark::DoNotOptimize(out.get());
        benchmark::ClobberMemory();
    }
}

std::string PreparationKey(const char* what, int64_t netIndex, Size size) {
    return std::string(what) + "/network" + std::to_string(netIndex) + "/" + std::to_string(size.width) +
           "x" + std::to_string(size.height);
}

void RegisterPreparation() {
    for (const Size& size : kPreparationSizes) {
        for (int64_t net = 0; net < 5; ++net) {
            benchmark::RegisterBenchmark(PreparationKey("FramePreparation", net, size).c_str(),
                                         BM_FramePreparation, net, size)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(PreparationKey("Unpack", net, size).c_str(), BM_Unpack, net, size)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

// Prints preparation over unpack per network and size after the run (medians when repeated).
class SummaryReporter : public MedianReporter {
public:
    void PrintSummary() const {
        for (int net = 0; net < 2; ++net) {
            const double pre = Find("BM_HostPreprocessing/network:" + std::to_string(net));
            const double forward = Find("BM_DnnForward/network:" + std::to_string(net));
            const double run = Find("BM_NetworkRun/network:" + std::to_string(net));
            if (pre > 0.0 && forward > 0.0) {
                std::printf(
                    "\nHost pre-processing of network %d: %.3f ms, %.3f x its DNN forward (%.3f ms; <= 0.1 "
                    "is the goal)",
                    net, pre * 1e3, pre / forward, forward * 1e3);
            }
            if (pre > 0.0 && run > 0.0) {
                std::printf("\nHost pre-processing of network %d: %.3f x its network run (%.3f ms)", net,
                            pre / run, run * 1e3);
            }
        }
        std::printf(
            "\nFrame preparation over the YUV unpack at the network's divisors (<= 1.5 is the goal)\n");
        std::printf("%-36s %12s %12s %8s\n", "network / size", "prep ms", "unpack ms", "ratio");
        for (const Size& size : kPreparationSizes) {
            for (int64_t net = 0; net < 5; ++net) {
                const double prep = Find(PreparationKey("FramePreparation", net, size));
                const double unpack = Find(PreparationKey("Unpack", net, size));
                if (prep <= 0.0 || unpack <= 0.0) {
                    continue;
                }
                std::printf("%-36s %12.3f %12.3f %8.3f\n", PreparationKey("", net, size).c_str() + 1,
                            prep * 1e3, unpack * 1e3, prep / unpack);
            }
        }
    }
};

// A handle of the main camera (networks 0 and 1; network 0 runs) fed the same 1080p frame.
class ProcessBench {
public:
    ProcessBench() : frame_(PackedRampFrame(kWidth, kHeight)), records_(0) {
        HostLogSetMinLevel(kQuietLogLevel);
        KorvelInitInfo init{};
        init.rawWidth = 4u * kWidth;
        init.rawHeight = 4u * kHeight;
        ok_ = KorvelCreate(&handle_, &init) == 0;
    }
    ~ProcessBench() {
        if (handle_ != nullptr) {
            KorvelDestroy(&handle_);
        }
    }
    ProcessBench(const ProcessBench&) = delete;
    ProcessBench& operator=(const ProcessBench&) = delete;

    bool Ok() const { return ok_; }
    bool Process(uint32_t frameNum, uint32_t expo) {
        records_.Ae().frameNum = frameNum;
        records_.Input()->expo = expo;
        return KorvelProcess(handle_, YuvFrame{kHeight, kWidth, frame_.data()}, records_.Input(), &output_) ==
               0;
    }

private:
    std::vector<uint8_t> frame_;
    FrameRecords records_;
    KorvelOutput output_{};
    KorvelHandle handle_ = nullptr;
    bool ok_ = false;
};

// An exposure that changes on every frame keeps the network running on every frame.
void BM_ProcessRunFrame(benchmark::State& state) {
    ProcessBench bench;
    if (!bench.Ok()) {
        state.SkipWithError("KorvelCreate failed");
        return;
    }
    uint32_t frameNum = 0;
    for (auto _ : state) {
        if (!bench.Process(frameNum, frameNum % 2 == 0 ? 1u : 2u)) {
            state.SkipWithError("KorvelProcess failed");
            break;
        }
        ++frameNum;
    }
}
BENCHMARK(BM_ProcessRunFrame)->Unit(benchmark::kMillisecond);

// Steady exposure settles on a period of 4; frames 4k + 1 then only filter and convert curves.
void BM_ProcessOffPeriodFrame(benchmark::State& state) {
    ProcessBench bench;
    constexpr uint32_t kSettleFrames = 8;
    bool ok = bench.Ok();
    for (uint32_t frameNum = 0; ok && frameNum < kSettleFrames; ++frameNum) {
        ok = bench.Process(frameNum, 1);
    }
    if (!ok) {
        state.SkipWithError("the handle could not be settled");
        return;
    }
    uint32_t frameNum = kSettleFrames + 1;
    for (auto _ : state) {
        if (!bench.Process(frameNum, 1)) {
            state.SkipWithError("KorvelProcess failed");
            break;
        }
        frameNum += 4;
    }
}
BENCHMARK(BM_ProcessOffPeriodFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    RegisterPreparation();
    return RunWithSummary<SummaryReporter>(argc, argv);
}
