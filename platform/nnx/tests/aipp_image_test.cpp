// The pre-processing's pixel work on its own (built in from the runtime's source), on every tier the
// processor has, at the sizes the library uses and at awkward ones, so that the vector paths and
// their ends run: each result is compared with the direct computation of the test kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <opencv2/core/utility.hpp>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "AippImage.h"
#include "AippSettings.h"
#include "NnxTestKit.h"

namespace {

enum class Input { Converted, YuvAsIs, LumaImage, LumaOfTwoPlanes };

struct ImageCase {
    const char* name;
    Input input;
    int imageW, imageH;
    int cropW, cropH;
    int outW, outH;
    bool extremeMatrix;  // coefficients at the ends of the 16-bit range, chroma centres off 128
};

const ImageCase kImageCases[] = {
    {"Network1At1080p", Input::Converted, 1920, 1080, 1920, 1080, 448, 344, false},
    {"Network0At1080p", Input::Converted, 960, 540, 960, 540, 224, 170, false},
    // The last columns' reads pass the row's end (scalar), the vector part ends mid-block.
    {"CropEndsAtTheImageEdge", Input::Converted, 1002, 37, 1001, 35, 203, 17, false},
    {"RegionInsideTheImage", Input::Converted, 640, 48, 333, 40, 77, 13, false},
    {"Upscale", Input::Converted, 38, 9, 38, 9, 100, 20, false},
    {"SameSize", Input::Converted, 64, 8, 64, 8, 64, 8, false},
    {"ExtremeMatrix", Input::Converted, 500, 20, 500, 20, 131, 9, true},
    {"YuvWithoutConversion", Input::YuvAsIs, 800, 30, 800, 30, 150, 11, false},
    {"LumaImageOfOddWidth", Input::LumaImage, 1023, 7, 1023, 7, 300, 5, false},
    {"LumaOfTwoPlaneImage", Input::LumaOfTwoPlanes, 640, 12, 640, 12, 97, 6, false},
    // Sixteen columns' taps span more than 128 bytes (gathered, not permuted).
    {"StrongDownscale", Input::Converted, 2000, 8, 2000, 8, 90, 4, false},
    // Blocks of the permuted path whose 128-byte window passes the row's end.
    {"WindowPastTheRowEnd", Input::Converted, 130, 6, 130, 6, 40, 3, false},
};

void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

const nnx::AippTier kTiers[] = {nnx::AippTier::Scalar, nnx::AippTier::Avx2, nnx::AippTier::Avx512,
                                nnx::AippTier::Avx512Vbmi};
const char* const kTierNames[] = {"Scalar", "Avx2", "Avx512", "Avx512Vbmi"};

class AippImage : public ::testing::TestWithParam<std::tuple<nnx::AippTier, ImageCase>> {
protected:
    void SetUp() override {
        if (!nnx::AippTierAvailable(std::get<0>(GetParam()))) {
            GTEST_SKIP() << "this processor lacks the tier";
        }
    }
};

// A noise image of the case, its library block and the settings decoded from it.
struct Prepared {
    NNTensorBuffer image;
    NNAippRawBlock block;
    nnx::AippSettings settings;
};

void Prepare(const ImageCase& c, Prepared& p) {
    NNTensorBuffer& image = p.image;
    NNAippRawBlock& block = p.block;
    nnx::AippSettings& settings = p.settings;
    const bool twoPlanes = c.input != Input::LumaImage;
    image.isImage = true;
    image.batch = 1;
    image.channels = twoPlanes ? 2 : 1;
    image.width = static_cast<uint32_t>(c.imageW);
    image.height = static_cast<uint32_t>(c.imageH);
    image.imageFormat = twoPlanes ? NN_IMAGE_YUV422_SEMIPLANAR : NN_IMAGE_LUMA;
    image.byteSize = static_cast<size_t>(c.imageW) * c.imageH * image.channels;
    image.storage.reset(new uint8_t[image.byteSize]);
    uint32_t seed = 99u + static_cast<uint32_t>(image.byteSize);
    for (size_t i = 0; i < image.byteSize; ++i) {
        seed = seed * 1664525u + 1013904223u;
        image.storage[i] = static_cast<uint8_t>(seed >> 24);
    }

    const bool yuv = c.input == Input::Converted || c.input == Input::YuvAsIs;
    nnxtest::FillLibraryBlock(block, yuv, c.imageW, c.imageH, c.outW, c.outH);
    block.cropWidth = c.cropW;
    block.cropHeight = c.cropH;
    block.colourConvert = c.input == Input::Converted ? 1 : 0;
    if (c.extremeMatrix) {
        const int16_t matrix[9] = {32767, -32768, 1, -32768, 32767, -1, 255, -255, 32767};
        std::memcpy(block.yuvToRgb, matrix, sizeof(matrix));
        block.chromaCentre[0] = 0;
        block.chromaCentre[1] = 255;
    }
    std::string why;
    ASSERT_EQ(nnx::DecodeAippSettings(reinterpret_cast<const uint8_t*>(&block), image, settings, why),
              NN_SUCCESS)
        << why;
}

TEST_P(AippImage, MatchesTheDirectComputation) {
    const nnx::AippTier tier = std::get<0>(GetParam());
    const ImageCase& c = std::get<1>(GetParam());
    Prepared p;
    ASSERT_NO_FATAL_FAILURE(Prepare(c, p));
    const NNTensorBuffer& image = p.image;
    const nnx::AippSettings& settings = p.settings;
    nnx::AippScratch scratch;
    std::vector<float> out(static_cast<size_t>(3 * c.outW * c.outH));
    const std::vector<double> expected =
        nnxtest::ReferenceAipp(p.block, image.storage.get(), c.imageW, c.imageH);
    ASSERT_EQ(expected.size(), out.size());
    // The runtime places its taps in float: across 2000 pixels a weight may be off by a few 1e-4,
    // while a wrong pixel is off by a tenth on these noise images.
    constexpr double kTolerance = 1e-3;
    // Twice: the second run reuses the scratch rows of the first.
    for (int run = 0; run < 2; ++run) {
        std::fill(out.begin(), out.end(), -1.0f);
        nnx::RunAippOnTier(tier, settings, image, scratch, out.data());
        size_t wrong = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            if (std::fabs(out[i] - expected[i]) > kTolerance * std::max(1.0, std::fabs(expected[i]))) {
                if (++wrong <= 3) {
                    ADD_FAILURE() << "value " << i << " (plane " << i / static_cast<size_t>(c.outW * c.outH)
                                  << ", row " << i % static_cast<size_t>(c.outW * c.outH) / c.outW
                                  << ", column " << i % c.outW << "): " << out[i] << " expected "
                                  << expected[i];
                }
            }
        }
        EXPECT_EQ(wrong, 0u) << "run " << run;
    }

    // Every tier gives the scalar tier's values, bit for bit.
    const std::vector<float> oneBand = out;
    std::vector<float> scalar(out.size(), -1.0f);
    nnx::AippScratch scalarScratch;
    nnx::RunAippOnTier(nnx::AippTier::Scalar, settings, image, scalarScratch, scalar.data());
    EXPECT_EQ(std::memcmp(scalar.data(), oneBand.data(), out.size() * sizeof(float)), 0);

    // Bands of rows, as threads run them (more bands than rows leaves some empty): not one value
    // may move.
    for (size_t bands : {size_t{3}, static_cast<size_t>(c.outH) + 2}) {
        nnx::AippScratch banded;
        std::fill(out.begin(), out.end(), -1.0f);
        nnx::RunAippOnTier(tier, settings, image, banded, out.data(), bands);
        EXPECT_EQ(std::memcmp(out.data(), oneBand.data(), out.size() * sizeof(float)), 0)
            << bands << " bands";
    }
}

// The runtime's entry point on OpenCV's threads gives what one band on the best tier gives, run
// after run on one scratch, also when the sizes change between runs.
TEST(AippThreads, BandsOnThreadsEqualOneBand) {
    const int threadsBefore = cv::getNumThreads();
    cv::setNumThreads(4);
    nnx::AippScratch scratch;
    for (const ImageCase& c : {kImageCases[0], kImageCases[1], kImageCases[4], kImageCases[0]}) {
        Prepared p;
        ASSERT_NO_FATAL_FAILURE(Prepare(c, p));
        std::vector<float> expected(static_cast<size_t>(3 * c.outW * c.outH));
        nnx::AippScratch single;
        nnx::RunAippOnTier(nnx::BestAippTier(), p.settings, p.image, single, expected.data());
        std::vector<float> out(expected.size());
        for (int run = 0; run < 2; ++run) {
            std::fill(out.begin(), out.end(), -1.0f);
            nnx::RunAipp(p.settings, p.image, scratch, out.data());
            EXPECT_EQ(std::memcmp(out.data(), expected.data(), out.size() * sizeof(float)), 0)
                << c.name << " run " << run;
        }
        EXPECT_GT(scratch.bands.size(), 1u) << c.name;
    }
    cv::setNumThreads(threadsBefore);
}

INSTANTIATE_TEST_SUITE_P(Tiers, AippImage,
                         ::testing::Combine(::testing::ValuesIn(kTiers), ::testing::ValuesIn(kImageCases)),
                         [](const ::testing::TestParamInfo<std::tuple<nnx::AippTier, ImageCase>>& param) {
                             return std::string(kTierNames[static_cast<int>(std::get<0>(param.param))]) +
                                    "_" + std::get<1>(param.param).name;
                         });

}  // namespace
