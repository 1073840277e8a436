// Part of networks_bench, in a file of its own because the runtime's header and the library's
// declare the same runtime types.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "AippImage.h"

namespace {

// The host runtime's pre-processing emulation alone, on the image a 1080p run frame gives it: network
// 0 (steps 2 x 2: 960 x 540 in, 224 x 170 out) and network 1 (steps 1: 1920 x 1080 in, 448 x 344
// out), YUV 4:2:2 semi-planar with colour conversion, on as many threads as the process may use (one
// when pinned to a core): real time. Compare with NetworkRun of the same network.
void BM_HostPreprocessing(benchmark::State& state) {
    const bool network1 = state.range(0) == 1;
    NNTensorBuffer image;
    image.isImage = true;
    image.channels = 2;
    image.width = network1 ? 1920U : 960U;
    image.height = network1 ? 1080U : 540U;
    image.imageFormat = NN_IMAGE_YUV422_SEMIPLANAR;
    image.byteSize = size_t{2} * image.width * image.height;
    image.storage.reset(new uint8_t[image.byteSize]);
    uint32_t seed = 0x1234567U;
    for (size_t i = 0; i < image.byteSize; ++i) {
        seed = seed * 1664525U + 1013904223U;
        image.storage[i] = static_cast<uint8_t>(seed >> 24);
    }
    nnx::AippSettings settings;
    settings.yuvInput = true;
    settings.colourConvert = true;
    settings.cropWidth = static_cast<int32_t>(image.width);
    settings.cropHeight = static_cast<int32_t>(image.height);
    settings.outputWidth = network1 ? 448 : 224;
    settings.outputHeight = network1 ? 344 : 170;
    const int16_t matrix[9] = {256, 0, 359, 256, -88, -183, 256, 454, 0};
    std::copy(matrix, matrix + 9, settings.matrix);
    settings.uCentre = 128;
    settings.vCentre = 128;
    for (int c = 0; c < nnx::kAippChannels; ++c) {
        settings.varReci[c] = 1.0F / 255.0F;
    }
    nnx::AippScratch scratch;
    std::vector<float> out(size_t{3} * settings.outputWidth * settings.outputHeight);
    for (auto _ : state) {
        nnx::RunAipp(settings, image, scratch, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HostPreprocessing)
    ->ArgName("network")
    ->DenseRange(0, 1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
