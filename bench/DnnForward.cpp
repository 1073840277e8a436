// A source of networks_bench: the host runtime's DNN forward of each reference network on its own, as
// the runtime sets it up (OpenCV's own back-end on the CPU, inputs bound by name, outputs kept
// between runs), so that the pre-processing can be set against it. Inputs are zeros: the forward's
// cost does not depend on the values.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <opencv2/dnn.hpp>
#include <string>
#include <vector>

#include "OnnxSignature.h"

namespace {

const char* const kModelFiles[] = {"korvel_ltm_aioff.onnx", "korvel_ltm_aion.onnx", "korvel_ltm_vivid.onnx",
                                   "korvel_ltm_front.onnx", "korvel_ltm_proffesional.onnx"};

void BM_DnnForward(benchmark::State& state) {
    const std::string path = std::string(KORVEL_BENCH_MODEL_DIR "/") + kModelFiles[state.range(0)];
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    nnx::OnnxSignature signature;
    std::string why;
    if (bytes.empty() || !nnx::ReadOnnxSignature(bytes.data(), bytes.size(), signature, why)) {
        state.SkipWithError(("cannot read " + path + " " + why).c_str());
        return;
    }
    cv::dnn::Net net = cv::dnn::readNetFromONNX(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    std::vector<cv::Mat> inputs(signature.inputs.size());
    std::vector<std::string> outputNames;
    for (const nnx::OnnxValueInfo& output : signature.outputs) {
        outputNames.push_back(output.name);
    }
    std::vector<cv::Mat> outputs;
    auto forward = [&]() {
        for (size_t i = 0; i < inputs.size(); ++i) {
            net.setInput(inputs[i], signature.inputs[i].name);
        }
        net.forward(outputs, outputNames);
    };
    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::vector<int> sizes(signature.inputs[i].dims.begin(), signature.inputs[i].dims.end());
        inputs[i].create(static_cast<int>(sizes.size()), sizes.data(), CV_32F);
        inputs[i].setTo(0.0f);
    }
    forward();  // the first run sets OpenCV's buffers up
    for (auto _ : state) {
        forward();
        benchmark::DoNotOptimize(outputs.data());
    }
}
BENCHMARK(BM_DnnForward)->ArgName("network")->DenseRange(0, 4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
