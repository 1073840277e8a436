// Properties the reference models hold by construction, checked on thousands of inputs per model run
// in OpenCV DNN (the engine of the host runtime): random and extreme images, statistics at the
// extremes of their type, any face mask. The outputs, converted as the runtime converts them and
// cooked with the network's configured gain and bias, must give a tone gain within the network's
// limits and a saturation within [0.8, 2.4], and a transfer x * gain(x) that never falls, rises
// with a slope of at most 3, ends at or below 1 at white and whose gain turns at most twice.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <opencv2/dnn.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kMaskWidth = 56;
constexpr int kMaskHeight = 43;
constexpr int kTmsPoints = 65;
constexpr int kCsPoints = 17;
constexpr int kOutputs = 2 * kCsPoints + kTmsPoints;
constexpr int kInputsPerModel = 2000;

struct Model {
    const char* stem;
    const char* config;
    int width;
    int height;
    int stats;       // 0: no statistics input
    bool mask;       // face-mask input
    double scale;    // full scale of the output type; 0 for float outputs
    double gainLow;  // documented tone-gain limits (tools/models/README.md)
    double gainHigh;
};

void PrintTo(const Model& model, std::ostream* os) { *os << model.stem; }

const Model kModels[] = {
    {"korvel_ltm_aioff", "NetConfigLtmAiOff.txt", 224, 170, 2, false, 0.0, 0.12, 2.48},
    {"korvel_ltm_aion", "NetConfigLtmAiOn.txt", 448, 344, 2, true, 0.0, 0.08, 2.98},
    {"korvel_ltm_vivid", "NetConfigLtmVivid.txt", 448, 340, 3, false, 0.0, 0.06, 2.54},
    {"korvel_ltm_front", "NetConfigLtmFront.txt", 224, 172, 1, true, 0.0, 0.12, 2.94},
    {"korvel_ltm_proffesional", "NetConfigLtmProffesional.txt", 256, 192, 3, false, 0.0, 0.12, 2.48},
};

// One "key = value" of a configuration file.
double ConfigValue(const std::string& path, const std::string& key) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind(key + " = ", 0) == 0) {
            return std::stod(line.substr(key.size() + 3));
        }
    }
    ADD_FAILURE() << key << " missing in " << path;
    return 0.0;
}

struct Cooking {
    double gainCurve, biasCurve, gainCsp, biasCsp, gainCsn, biasCsn;
};

// Image inputs: RGB / 256 as the runtime gives it, plus values no runtime gives.
class ImageMaker {
public:
    ImageMaker(int width, int height) : width_(width), height_(height) {}

    void Make(int kind, std::mt19937& random, std::vector<float>& image) const {
        const size_t plane = static_cast<size_t>(width_) * height_;
        image.assign(3 * plane, 0.0f);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const float extremes[] = {0.0f, 255.0f / 256.0f, 1.0f, -1e6f, 1e6f, 0.5f, 1.0f / 256.0f};
        switch (kind % 6) {
            case 0:  // noise over the whole range
                for (float& v : image) {
                    v = std::floor(unit(random) * 256.0f) / 256.0f;
                }
                break;
            case 1: {  // one value everywhere, extremes included
                const float v =
                    extremes[static_cast<size_t>(random()) % (sizeof(extremes) / sizeof(extremes[0]))];
                image.assign(image.size(), v);
                break;
            }
            case 2: {  // a ramp between two random levels
                const float a = unit(random);
                const float b = unit(random);
                for (int c = 0; c < 3; ++c) {
                    for (int y = 0; y < height_; ++y) {
                        for (int x = 0; x < width_; ++x) {
                            image[c * plane + static_cast<size_t>(y) * width_ + x] =
                                a + (b - a) * static_cast<float>(x) / static_cast<float>(width_);
                        }
                    }
                }
                break;
            }
            case 3: {  // blocks of random levels, coloured
                const int block = 1 + static_cast<int>(random() % 64);
                for (int y = 0; y < height_; y += block) {
                    for (int x = 0; x < width_; x += block) {
                        const float level = unit(random);
                        for (int c = 0; c < 3; ++c) {
                            const float v = std::fmin(1.0f, level * (0.7f + 0.6f * unit(random)));
                            for (int yy = y; yy < std::min(height_, y + block); ++yy) {
                                for (int xx = x; xx < std::min(width_, x + block); ++xx) {
                                    image[c * plane + static_cast<size_t>(yy) * width_ + xx] = v;
                                }
                            }
                        }
                    }
                }
                break;
            }
            case 4:  // a dark scene with a few saturated lights
                for (float& v : image) {
                    v = unit(random) < 0.01f ? 1.0f : 0.05f * unit(random);
                }
                break;
            default:  // values far outside [0, 1]
                for (float& v : image) {
                    v = (unit(random) - 0.5f) * 2e3f;
                }
                break;
        }
    }

private:
    int width_;
    int height_;
};

void MakeStats(std::mt19937& random, int count, std::vector<float>& stats) {
    const float extremes[] = {0.0f, 1.0f, -1.0f, FLT_MAX, -FLT_MAX, 1e30f, -1e30f, 1.5e7f, -1.5e7f, 0.125f};
    std::uniform_real_distribution<float> wide(-3.0f, 5.0f);
    stats.assign(static_cast<size_t>(count), 0.0f);
    for (float& v : stats) {
        v = random() % 3 == 0 ? extremes[random() % (sizeof(extremes) / sizeof(extremes[0]))] : wide(random);
    }
}

void MakeMask(std::mt19937& random, std::vector<float>& mask) {
    mask.assign(static_cast<size_t>(kMaskWidth) * kMaskHeight, 0.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    switch (random() % 5) {
        case 0:  // no face
            break;
        case 1:  // the whole frame
            mask.assign(mask.size(), 1.0f);
            break;
        case 2: {  // one rectangle, as the library fills it
            const int w = 1 + static_cast<int>(random() % kMaskWidth);
            const int h = 1 + static_cast<int>(random() % kMaskHeight);
            const int x0 = static_cast<int>(random() % static_cast<unsigned>(kMaskWidth - w + 1));
            const int y0 = static_cast<int>(random() % static_cast<unsigned>(kMaskHeight - h + 1));
            for (int y = y0; y < y0 + h; ++y) {
                for (int x = x0; x < x0 + w; ++x) {
                    mask[static_cast<size_t>(y) * kMaskWidth + x] = 1.0f;
                }
            }
            break;
        }
        case 3:  // scattered cells
            for (float& v : mask) {
                v = unit(random) < 0.1f ? 1.0f : 0.0f;
            }
            break;
        default:  // values no library writes
            for (float& v : mask) {
                v = (unit(random) - 0.3f) * 5.0f;
            }
            break;
    }
}

// The output as the runtime hands it to the library: quantised types are clamped and rounded.
double Delivered(double value, double scale) {
    if (scale == 0.0) {
        return value;
    }
    return std::floor(std::fmin(std::fmax(value, 0.0), 1.0) * scale + 0.5) / scale;
}

// Checks one output; returns a description of the first broken promise, empty when all hold.
std::string Check(const Model& model, const Cooking& cook, const float* out) {
    std::ostringstream fault;
    const double step = model.scale == 0.0 ? 0.0 : 0.5 / model.scale;  // half an output code
    for (int i = 0; i < kOutputs; ++i) {
        if (!std::isfinite(out[i])) {
            return "output " + std::to_string(i) + " is not finite";
        }
        if (model.scale != 0.0 && (out[i] < 0.0f || out[i] > 1.0f)) {
            fault << "output " << i << " = " << out[i] << " outside what the output type holds";
            return fault.str();
        }
    }
    for (int i = 0; i < 2 * kCsPoints; ++i) {
        const bool csp = i < kCsPoints;
        const double v = Delivered(out[i], model.scale);
        const double cs = csp ? v * cook.gainCsp + cook.biasCsp : v * cook.gainCsn + cook.biasCsn;
        const double slack = step * (csp ? cook.gainCsp : cook.gainCsn) + 1e-6;
        if (cs < 0.8 - slack || cs > 2.4 + slack) {
            fault << "saturation " << i << " = " << cs;
            return fault.str();
        }
    }
    double gain[kTmsPoints];
    for (int i = 0; i < kTmsPoints; ++i) {
        gain[i] = Delivered(out[2 * kCsPoints + i], model.scale) * cook.gainCurve + cook.biasCurve;
        const double slack = step * cook.gainCurve + 1e-6;
        if (gain[i] < model.gainLow - slack || gain[i] > model.gainHigh + slack) {
            fault << "tone gain " << i << " = " << gain[i];
            return fault.str();
        }
    }
    if (gain[kTmsPoints - 1] > 1.0 + 1e-6) {
        fault << "transfer at white " << gain[kTmsPoints - 1];
        return fault.str();
    }
    int turns = 0;
    int lastSign = 0;
    for (int i = 0; i + 1 < kTmsPoints; ++i) {
        const double rise = (i + 1) / 64.0 * gain[i + 1] - i / 64.0 * gain[i];
        if (rise < 0.0) {
            fault << "transfer falls after point " << i;
            return fault.str();
        }
        if (rise * 64.0 > 3.0) {
            fault << "slope " << rise * 64.0 << " after point " << i;
            return fault.str();
        }
        const double change = gain[i + 1] - gain[i];
        const int sign = change > 1e-6 ? 1 : (change < -1e-6 ? -1 : 0);
        if (sign != 0) {
            turns += lastSign != 0 && sign != lastSign ? 1 : 0;
            lastSign = sign;
        }
    }
    if (turns > 2) {
        fault << turns << " turns in the gain curve";
        return fault.str();
    }
    return "";
}

class ReferenceModelProperties : public testing::TestWithParam<Model> {};

TEST_P(ReferenceModelProperties, BoundedSmoothMonotoneWhitePreserving) {
    const Model& model = GetParam();
    const std::string folder = KORVEL_REFERENCE_MODEL_DIR;
    const std::string config = folder + "/" + model.config;
    const Cooking cook{ConfigValue(config, "gainCurve"),  ConfigValue(config, "biasCurve"),
                       ConfigValue(config, "gainLceCsp"), ConfigValue(config, "biasLceCsp"),
                       ConfigValue(config, "gainLceCsn"), ConfigValue(config, "biasLceCsn")};
    cv::dnn::Net net = cv::dnn::readNetFromONNX(folder + "/" + model.stem + ".onnx");
    ASSERT_FALSE(net.empty());
    std::mt19937 random(1234);
    const ImageMaker maker(model.width, model.height);
    std::vector<float> image;
    std::vector<float> stats;
    std::vector<float> mask;
    const int imageSize[] = {1, 3, model.height, model.width};
    const int maskSize[] = {1, 1, kMaskHeight, kMaskWidth};
    int failures = 0;
    for (int n = 0; n < kInputsPerModel && failures < 5; ++n) {
        if (n % 10 == 0) {  // a new image every ten inputs; statistics and mask change every time
            maker.Make(n / 10, random, image);
        }
        net.setInput(cv::Mat(4, imageSize, CV_32F, image.data()), "image");
        if (model.stats > 0) {
            MakeStats(random, model.stats, stats);
            net.setInput(cv::Mat(1, model.stats, CV_32F, stats.data()), "stats");
        }
        if (model.mask) {
            MakeMask(random, mask);
            net.setInput(cv::Mat(4, maskSize, CV_32F, mask.data()), "face_mask");
        }
        const cv::Mat out = net.forward();
        ASSERT_EQ(out.total(), static_cast<size_t>(kOutputs));
        const std::string fault = Check(model, cook, out.ptr<float>());
        if (!fault.empty()) {
            ++failures;
            ADD_FAILURE() << "input " << n << " (image kind " << (n / 10) % 6 << "): " << fault;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllModels, ReferenceModelProperties, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<Model>& param) {
                             return std::string(param.param.stem);
                         });

}  // namespace
