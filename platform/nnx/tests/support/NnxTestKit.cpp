/*
 * Builds the managers, tensors and parameter blocks the runtime tests start from, and computes in
 * plain double arithmetic what pre-processing should produce. LoadProbe chains the smaller
 * helpers: it makes a manager, forms the path and file record, and loads the model under the name
 * "probe". FillLibraryBlock writes the block that a run takes and that ReferenceAipp reads, so
 * both can work from the same settings. Half-precision fields are decoded by HalfValue, and Taps
 * picks the source pixels for each output position.
 */
#include "NnxTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace nnxtest {

// Unloads first, while the manager still exists; the result is dropped because an empty manager is
// a normal case.
void ManagerDeleter::operator()(NNModelManager* manager) const {
    NNModelUnload(manager);
    NNModelManagerDestroy(manager);
}

// Does not check that the file exists, which lets a test ask for an absent one.
std::string ModelPath(const std::string& fileName) {
    return std::string(NNX_TEST_MODEL_DIR) + "/" + fileName;
}

// Stores the two pointers, not copies, so the caller's strings have to live until the load
// returns.
NNModelFileDesc OnnxFileDesc(const char* name, const char* path) {
    NNModelFileDesc desc{};
    desc.modelName = name;
    desc.modelPath = path;
    desc.fileFormat = NN_FILE_FORMAT_ONNX;
    desc.formatLevel = 7;
    return desc;
}

ManagerPtr MakeManager() {
    NNModelManagerConfig config{};
    config.deviceKind = 2;
    config.deviceFamily = NnxFourCc('N', 'N', 'X', ' ');
    config.queuePriority = 1;
    return ManagerPtr(NNModelManagerCreateWithConfig(&config));
}

// Records a non-fatal failure and returns null, so the caller still has to test the result before
// using it.
ManagerPtr LoadProbe(const std::string& fileName) {
    ManagerPtr manager = MakeManager();
    const std::string path = ModelPath(fileName);
    const NNModelFileDesc desc = OnnxFileDesc("probe", path.c_str());
    if (manager == nullptr || NNModelLoadFromFiles(manager.get(), &desc, 1) != NN_SUCCESS) {
        ADD_FAILURE() << "cannot load " << path;
        return nullptr;
    }
    return manager;
}

TensorPtr MakeTensor(const NNModelManager* manager, uint32_t channels, uint32_t width, uint32_t height,
                     uint32_t dataType) {
    NNTensorBufferDesc desc{};
    desc.batch = 1;
    desc.channels = channels;
    desc.width = width;
    desc.height = height;
    desc.dataType = dataType;
    desc.memoryFlag = 1;
    return TensorPtr(NNTensorBufferCreateWithConfig(manager, &desc));
}

uint16_t HalfOf(float value) {
    // Zero has no leading one bit to strip; the formula below would give it a mantissa of -1024.
    if (value == 0.0f) {
        return 0;
    }
    int exponent = 0;
    const float fraction = std::frexp(std::fabs(value), &exponent);  // value = fraction x 2^exponent
    const uint16_t sign = value < 0.0f ? 0x8000 : 0;
    // frexp gives a fraction from 0.5 up to 1, so doubling it and taking 1 away removes the
    // implicit leading bit. For 1.5 it is 0.75 x 2^1: mantissa 512, exponent field 15, result
    // 0x3E00.
    const auto mantissa = static_cast<uint16_t>(std::lround((fraction * 2.0f - 1.0f) * 1024.0f));
    return static_cast<uint16_t>(sign | ((exponent + 14) << 10) | mantissa);
}

void FillLibraryBlock(NNAippRawBlock& block, bool twoChannel, int srcW, int srcH, int outW, int outH) {
    // Clears earlier edits as well, so the same call can restore a block a test has changed.
    std::memset(&block, 0, sizeof(block));
    block.inputFormat = twoChannel ? NN_AIPP_FORMAT_YUV422_SEMIPLANAR : NN_AIPP_FORMAT_LUMA;
    block.batchCount = 1;
    block.srcWidth = block.cropWidth = srcW;
    block.srcHeight = block.cropHeight = srcH;
    if (twoChannel) {
        block.colourConvert = 1;
        // Factors scaled by 256, one row for each output channel, in the order luma, first chroma,
        // second chroma; 360 stands for 1.40625.
        const int16_t bt601[9] = {256, 0, 360, 256, -89, -183, 256, 455, 0};
        std::memcpy(block.yuvToRgb, bt601, sizeof(bt601));
        block.chromaCentre[0] = 128;
        block.chromaCentre[1] = 128;
    }
    block.resizeOn = 1;
    block.outputWidth = outW;
    block.outputHeight = outH;
    for (uint16_t& scale : block.varReciHalf) {
        // 0x1C00 is 2^-8 in half precision. With mean and minimum left at zero, a pixel of 255
        // becomes 0.99609375.
        scale = 0x1C00;
    }
}

namespace {

double HalfValue(uint16_t bits) {
    const int exponent = (bits >> 10) & 0x1F;
    // An exponent field of zero means a subnormal, without the implicit 1024.
    const double magnitude =
        exponent == 0 ? std::ldexp(bits & 0x3FF, -24) : std::ldexp((bits & 0x3FF) + 1024, exponent - 25);
    return (bits & 0x8000) != 0 ? -magnitude : magnitude;
}

// Bilinear with aligned pixel centres: x_src = (x + 0.5) x in / out - 0.5, clamped to the image.
void Taps(int inSize, int outSize, int at, int& lower, int& upper, double& weight) {
    double position = (at + 0.5) * inSize / outSize - 0.5;
    // Enlarging 2 pixels to 4 puts the first position at -0.25; the clamp makes it 0, so `lower`
    // is never negative. Halving 4 pixels gives 0.5 first, an even mix of pixels 0 and 1.
    position = std::min(std::max(position, 0.0), static_cast<double>(inSize - 1));
    lower = static_cast<int>(std::floor(position));
    upper = std::min(lower + 1, inSize - 1);
    weight = position - lower;
}

}  // namespace

// Returns three planes one after another. `image` has to hold the luma plane and, for the
// two-channel format, a chroma plane of the same size behind it.
std::vector<double> ReferenceAipp(const NNAippRawBlock& block, const uint8_t* image, int imageW, int imageH) {
    const bool yuv = block.inputFormat == NN_AIPP_FORMAT_YUV422_SEMIPLANAR;
    const int cropW = block.cropWidth;
    const int cropH = block.cropHeight;
    const int outW = block.resizeOn != 0 ? block.outputWidth : cropW;
    const int outH = block.resizeOn != 0 ? block.outputHeight : cropH;
    auto channelAt = [&](int c, int x, int y) -> double {
        const int luma = image[static_cast<ptrdiff_t>(y) * imageW + x];
        if (!yuv) {
            return luma;
        }
        // Two neighbouring pixels share a chroma pair: x = 4 and x = 5 both read bytes 4 and 5 of
        // the row.
        const uint8_t* chroma = image + static_cast<ptrdiff_t>(imageW) * imageH +
                                static_cast<ptrdiff_t>(y) * imageW + static_cast<ptrdiff_t>(x / 2) * 2;
        if (block.colourConvert == 0) {
            return c == 0 ? luma : chroma[c - 1];
        }
        const int u = chroma[0] - block.chromaCentre[0];
        const int v = chroma[1] - block.chromaCentre[1];
        const int16_t* row = &block.yuvToRgb[3 * static_cast<size_t>(c)];
        // Adding 128 rounds to nearest. Luma 100 with chroma offsets 0 and 20 gives 25600 + 7200 +
        // 128 = 32928 in the first row, hence 128.
        const int sum = row[0] * luma + row[1] * u + row[2] * v + 128;
        const int shifted = static_cast<int>(std::floor(sum / 256.0));
        return std::min(std::max(shifted, 0), 255);
    };
    std::vector<double> out(3 * static_cast<size_t>(outW) * static_cast<size_t>(outH));
    for (int c = 0; c < 3; ++c) {
        for (int y = 0; y < outH; ++y) {
            int y0, y1;
            double wy;
            Taps(cropH, outH, y, y0, y1, wy);
            for (int x = 0; x < outW; ++x) {
                int x0, x1;
                double wx;
                Taps(cropW, outW, x, x0, x1, wx);
                // Pixels are converted, rounded and clamped before they are blended; blending
                // first would give other values.
                const double top = channelAt(c, x0, y0) * (1 - wx) + channelAt(c, x1, y0) * wx;
                const double bottom = channelAt(c, x0, y1) * (1 - wx) + channelAt(c, x1, y1) * wx;
                const double value = top * (1 - wy) + bottom * wy;
                out[(static_cast<size_t>(c) * outH + y) * outW + x] =
                    (value - HalfValue(block.meanHalf[c]) - HalfValue(block.minHalf[c])) *
                    HalfValue(block.varReciHalf[c]);
            }
        }
    }
    return out;
}

}  // namespace nnxtest
