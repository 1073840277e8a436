// Loads each reference model with OpenCV DNN (the engine of the host runtime) and runs it on the
// probe input that the generator wrote beside its own copy of the models: the output must match
// the generator's forward pass, which proves the graph uses only operators the importer handles
// and that the committed weights are the fitted ones.
//
// Usage: check_reference_models <folder of committed models> <folder of probes>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <opencv2/dnn.hpp>
#include <string>
#include <vector>

namespace {

struct ModelShape {
    const char* stem;
    int width;
    int height;
    int stats;  // 0: the model has no statistics input
    bool faceMask;
};

constexpr ModelShape kModels[] = {
    {"korvel_ltm_aioff", 224, 170, 2, false},        {"korvel_ltm_aion", 448, 344, 2, true},
    {"korvel_ltm_vivid", 448, 340, 3, false},        {"korvel_ltm_front", 224, 172, 1, true},
    {"korvel_ltm_proffesional", 256, 192, 3, false},
};
constexpr int kMaskWidth = 56;
constexpr int kMaskHeight = 43;
constexpr int kOutputs = 99;
constexpr float kTolerance = 1e-3f;  // float32 sums over a whole image against float64

bool ReadFloats(const std::string& path, size_t count, std::vector<float>& values) {
    values.assign(count, 0.0f);
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(count * sizeof(float)));
    if (!file || file.gcount() != static_cast<std::streamsize>(count * sizeof(float))) {
        std::fprintf(stderr, "cannot read %zu floats from %s\n", count, path.c_str());
        return false;
    }
    return true;
}

bool CheckModel(const std::string& modelDir, const std::string& probeDir, const ModelShape& shape) {
    const std::string probe = probeDir + "/" + shape.stem;
    std::vector<float> image;
    std::vector<float> stats;
    std::vector<float> mask;
    std::vector<float> expected;
    if (!ReadFloats(probe + ".image.f32", static_cast<size_t>(3) * shape.width * shape.height, image) ||
        !ReadFloats(probe + ".stats.f32", static_cast<size_t>(shape.stats), stats) ||
        !ReadFloats(probe + ".mask.f32", static_cast<size_t>(kMaskWidth) * kMaskHeight, mask) ||
        !ReadFloats(probe + ".expected.f32", kOutputs, expected)) {
        return false;
    }
    cv::dnn::Net net = cv::dnn::readNetFromONNX(modelDir + "/" + shape.stem + ".onnx");
    const int imageSize[] = {1, 3, shape.height, shape.width};
    const int maskSize[] = {1, 1, kMaskHeight, kMaskWidth};
    net.setInput(cv::Mat(4, imageSize, CV_32F, image.data()), "image");
    if (shape.stats > 0) {
        net.setInput(cv::Mat(1, shape.stats, CV_32F, stats.data()), "stats");
    }
    if (shape.faceMask) {
        net.setInput(cv::Mat(4, maskSize, CV_32F, mask.data()), "face_mask");
    }
    cv::Mat out = net.forward();
    if (out.total() != static_cast<size_t>(kOutputs)) {
        std::fprintf(stderr, "%s: %zu outputs, expected %d\n", shape.stem, out.total(), kOutputs);
        return false;
    }
    float worst = 0.0f;
    for (int i = 0; i < kOutputs; ++i) {
        worst = std::fmax(worst, std::fabs(out.ptr<float>()[i] - expected[static_cast<size_t>(i)]));
    }
    std::printf("%s: largest difference %g\n", shape.stem, static_cast<double>(worst));
    return worst <= kTolerance;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <model folder> <probe folder>\n", argv[0]);
        return 2;
    }
    bool ok = true;
    for (const ModelShape& shape : kModels) {
        try {
            ok = CheckModel(argv[1], argv[2], shape) && ok;
        } catch (const cv::Exception& e) {
            std::fprintf(stderr, "%s: %s\n", shape.stem, e.what());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
