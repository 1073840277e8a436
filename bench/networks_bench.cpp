// The reference networks on the host runtime: one run of each network instance, and KorvelProcess
// on a frame on which the network runs and on an off-period frame, at 1920 x 1080.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Korvel.h"
#include "aitmc/AiTmc.h"
#include "base/KorvelPaths.h"
#include "hilog/host_log.h"

namespace {

constexpr uint16_t kWidth = 1920;
constexpr uint16_t kHeight = 1080;
constexpr int kQuietLogLevel = 6;  // errors only: the per-frame lines would dominate the timing

// Luma of column x: a ramp over the 8-bit range, the same in every row.
uint8_t RampLuma8(uint32_t x, uint32_t width)
{
    return static_cast<uint8_t>(16u + 220u * x / width);
}

// Packed 10-bit UYVY with the ramp above and neutral chroma.
std::vector<uint8_t> PackedRampFrame(uint16_t width, uint16_t height)
{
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
    explicit FrameRecords(uint32_t cameraType)
    {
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

uint32_t CameraTypeOf(int64_t netIndex)
{
    return netIndex == 3 ? 4u : 0u;  // network 3 is the front cameras' network
}

// Writes a plausible image into the instance's run buffer as the engine would (the content does
// not change the cost): the ramp as 8-bit luma (and neutral chroma for two channels) at the run
// size with pre-processing, a mid grey planar input without it.
bool FillRunBuffer(KorvelSpace::AiTmc& tmc, Frame& netFrame)
{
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
        std::memset(netFrame.buffer + static_cast<size_t>(rowLength) * rows, 128, static_cast<size_t>(rowLength) * rows);
    }
    return true;
}

void BM_NetworkRun(benchmark::State& state)
{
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
    for (auto _ : state) {
        if (tmc.AiTmcProcess(netFrame, records.Input(), curves) != 0) {
            state.SkipWithError("the network run failed");
            break;
        }
        benchmark::DoNotOptimize(curves);
    }
    tmc.AiTmcDestroy();
}
BENCHMARK(BM_NetworkRun)->ArgName("network")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// A handle of the main camera (networks 0 and 1; network 0 runs) fed the same 1080p frame.
class ProcessBench {
public:
    ProcessBench() : frame_(PackedRampFrame(kWidth, kHeight)), records_(0)
    {
        HostLogSetMinLevel(kQuietLogLevel);
        KorvelInitInfo init{};
        init.rawWidth = 4u * kWidth;
        init.rawHeight = 4u * kHeight;
        ok_ = KorvelCreate(&handle_, &init) == 0;
    }
    ~ProcessBench()
    {
        if (handle_ != nullptr) {
            KorvelDestroy(&handle_);
        }
    }
    ProcessBench(const ProcessBench&) = delete;
    ProcessBench& operator=(const ProcessBench&) = delete;

    bool Ok() const { return ok_; }
    bool Process(uint32_t frameNum, uint32_t expo)
    {
        records_.Ae().frameNum = frameNum;
        records_.Input()->expo = expo;
        return KorvelProcess(handle_, YuvFrame{kHeight, kWidth, frame_.data()}, records_.Input(), &output_) == 0;
    }

private:
    std::vector<uint8_t> frame_;
    FrameRecords records_;
    KorvelOutput output_{};
    KorvelHandle handle_ = nullptr;
    bool ok_ = false;
};

// An exposure that changes on every frame keeps the network running on every frame.
void BM_ProcessRunFrame(benchmark::State& state)
{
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
void BM_ProcessOffPeriodFrame(benchmark::State& state)
{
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

BENCHMARK_MAIN();
