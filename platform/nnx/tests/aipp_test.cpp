// The pre-processing of an image tensor into the model's float image input, compared with a
// direct computation and with hand-worked values. The probe model returns its image input as is.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <vector>

#include "NnxTestKit.h"

namespace {

using nnxtest::kImageValues;
using nnxtest::kNetH;
using nnxtest::kNetW;

// Shared setup for the tests below. SetUp loads the model that hands its image input back, creates
// the parameter set whose raw block steers the pre-processing, and creates a float output tensor.
// A test then fills Block(), makes an image, calls Run() and reads Result(). The block has to be
// filled before the run that is meant to use it.
class AippRun : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests use
        // these three pointers unchecked.
        manager = nnxtest::LoadProbe("probe_image.onnx");
        ASSERT_NE(manager, nullptr);
        para.reset(NNTensorAipp_create(manager.get(), 1));
        ASSERT_NE(para, nullptr);
        // The values are laid out along the channel extent with width and height 1, so Result() is
        // a flat array in which channel c, row y, column x is at (c * kNetH + y) * kNetW + x.
        output = nnxtest::MakeTensor(manager.get(), kImageValues, 1, 1, NN_TYPE_FLOAT32);
        ASSERT_NE(output, nullptr);
    }

    // Refers to the parameter set's own memory, so a test can change single fields between runs
    // without handing the block over again.
    NNAippRawBlock& Block() { return *static_cast<NNAippRawBlock*>(NNTensorAipp_getRawBuffer(para.get())); }

    // Takes width before height, while NNTImageBufferCreate takes height first. `pixels` must not
    // be larger than the tensor: width x height bytes for luma, twice that for the semi-planar
    // format.
    nnxtest::TensorPtr MakeImage(int width, int height, NNImageFormat format,
                                 const std::vector<uint8_t>& pixels) {
        // EXPECT rather than ASSERT, because ASSERT can only leave a function that returns void.
        // Callers that must not go on with a null image check it themselves.
        nnxtest::TensorPtr image(NNTImageBufferCreate(manager.get(), 1, height, width, format));
        EXPECT_NE(image, nullptr);
        if (image != nullptr) {
            std::memcpy(NNTensorBufferGetData(image.get()), pixels.data(), pixels.size());
        }
        return image;
    }

    NNErrorCode Run(const nnxtest::TensorPtr& image) {
        NNTensorBuffer* inputs[] = {image.get()};
        NNTensorAippPara* paras[] = {para.get()};
        NNTensorBuffer* outputs[] = {output.get()};
        return NNModelManager_runAippModel(manager.get(), inputs, 1, paras, 1, outputs, 1, 0, "probe");
    }

    // Points into the output tensor, so the values change with the next Run().
    const float* Result() const { return nnxtest::DataOf<float>(output); }

    nnxtest::ManagerPtr manager;
    nnxtest::ParaPtr para;
    nnxtest::TensorPtr output;
};

// A linear congruential generator modulo 2^32: the same count and seed give the same bytes on
// every run. The top byte is taken because the low bits of such a generator repeat after short
// periods.
std::vector<uint8_t> NoisePixels(size_t count, uint32_t seed) {
    std::vector<uint8_t> pixels(count);
    for (uint8_t& pixel : pixels) {
        seed = seed * 1664525u + 1013904223u;
        pixel = static_cast<uint8_t>(seed >> 24);
    }
    return pixels;
}

// Fields in the order the case table reads best, padding or not.
struct AippCase {  // NOLINT(clang-analyzer-optin.performance.Padding)
    const char* name;
    bool yuvInput;  // input format 8, else 10
    NNImageFormat imageFormat;
    int imageW, imageH;
    // The region taken from the image. With resizing off it must itself have the network's size,
    // as the 6 x 4 region of ResizeOffTakesRegion has.
    int cropW, cropH;
    bool resizeOn;
    bool colourConvert;
    bool ownNormalisation;  // distinct mean, minimum and scale per channel instead of the library's
};

const AippCase kAippCases[] = {
    {"YuvSameSize", true, NN_IMAGE_YUV422_SEMIPLANAR, 6, 4, 6, 4, true, true, false},
    {"YuvDownscale", true, NN_IMAGE_YUV422_SEMIPLANAR, 10, 8, 10, 8, true, true, false},
    {"YuvUpscale", true, NN_IMAGE_YUV422_SEMIPLANAR, 4, 2, 4, 2, true, true, false},
    {"YuvRegionThenResize", true, NN_IMAGE_YUV422_SEMIPLANAR, 12, 6, 9, 5, true, true, false},
    {"YuvWithoutColourConversion", true, NN_IMAGE_YUV422_SEMIPLANAR, 8, 4, 8, 4, true, false, false},
    {"YuvOwnNormalisation", true, NN_IMAGE_YUV422_SEMIPLANAR, 10, 8, 10, 8, true, true, true},
    {"LumaImage", false, NN_IMAGE_LUMA, 7, 5, 7, 5, true, false, false},
    {"LumaOfTwoPlaneImage", false, NN_IMAGE_YUV422_SEMIPLANAR, 8, 6, 8, 6, true, false, true},
    {"ResizeOffTakesRegion", true, NN_IMAGE_YUV422_SEMIPLANAR, 8, 6, 6, 4, false, true, false},
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const AippCase& c, std::ostream* os) { *os << c.name; }

class AippMatchesDirectComputation : public AippRun, public ::testing::WithParamInterface<AippCase> {};

// Runs one case on noise and compares every output value with the test kit's reference, which is
// computed from the same block and the same pixels.
TEST_P(AippMatchesDirectComputation, OnNoiseImages) {
    const AippCase& c = GetParam();
    // 4:2:2 semi-planar holds a full luma plane and an interleaved chroma plane of equal size, so
    // a 10 x 8 image takes 160 bytes and a luma image of that size 80.
    const size_t bytes =
        static_cast<size_t>(c.imageW * c.imageH) * (c.imageFormat == NN_IMAGE_YUV422_SEMIPLANAR ? 2 : 1);
    const std::vector<uint8_t> pixels = NoisePixels(bytes, 17u + static_cast<uint32_t>(bytes));
    nnxtest::TensorPtr image = MakeImage(c.imageW, c.imageH, c.imageFormat, pixels);
    ASSERT_NE(image, nullptr);

    NNAippRawBlock& block = Block();
    // The fill comes first and the case's own fields after it, so that the fill cannot overwrite
    // them.
    nnxtest::FillLibraryBlock(block, c.yuvInput, c.imageW, c.imageH, kNetW, kNetH);
    block.cropWidth = c.cropW;
    block.cropHeight = c.cropH;
    block.colourConvert = c.colourConvert ? 1 : 0;
    if (!c.resizeOn) {
        block.resizeOn = 0;
        block.outputWidth = 99;  // ignored without resizing
        block.outputHeight = 99;
    }
    // Each channel gets different values, so a mean, minimum or scale applied to the wrong channel
    // shows. All of them are exactly representable in half precision and add no rounding of their
    // own.
    if (c.ownNormalisation) {
        const float mean[3] = {10.0f, 20.0f, 30.0f};
        const float min[3] = {1.0f, 2.0f, 4.0f};
        const float scale[3] = {1.0f / 64, 0.5f, 2.0f};
        for (int ch = 0; ch < 3; ++ch) {
            block.meanHalf[ch] = nnxtest::HalfOf(mean[ch]);
            block.minHalf[ch] = nnxtest::HalfOf(min[ch]);
            block.varReciHalf[ch] = nnxtest::HalfOf(scale[ch]);
        }
    }
    ASSERT_EQ(Run(image), NN_SUCCESS);

    const std::vector<double> expected = nnxtest::ReferenceAipp(block, pixels.data(), c.imageW, c.imageH);
    ASSERT_EQ(expected.size(), kImageValues);
    for (size_t i = 0; i < kImageValues; ++i) {
        // The tolerance is absolute up to a magnitude of 1 and relative above it: 1e-4 for an
        // expected 0.5, but 0.04 for an expected 400.
        EXPECT_NEAR(Result()[i], expected[i], 1e-4 * std::max(1.0, std::fabs(expected[i]))) << "value " << i;
    }
}

// The case name becomes part of the test name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AippMatchesDirectComputation, ::testing::ValuesIn(kAippCases),
                         [](const ::testing::TestParamInfo<AippCase>& param) {
                             return std::string(param.param.name);
                         });

// Worked by hand with the library's block (BT.601 matrix in 8-bit fixed point, values / 256).
struct UniformColourCase {
    const char* name;
    uint8_t y, u, v;
    float r, g, b;
};

// For grey both chroma values sit at the centre 128 and add nothing, so each channel is (256 x 100
// + 128) >> 8 = 100.
const UniformColourCase kUniformColours[] = {
    {"Grey", 100, 128, 128, 100.0f / 256, 100.0f / 256, 100.0f / 256},
    // R = (256 x 128 + 360 x 127 + 128) >> 8 = 307, clamped; G = (32768 - 183 x 127 + 128) >> 8 = 37.
    {"StrongRed", 128, 128, 255, 255.0f / 256, 37.0f / 256, 128.0f / 256},
    // R = (360 x -128 + 128) >> 8 < 0, clamped; G = (183 x 128 + 128) >> 8 = 92; B = 128 >> 8 = 0.
    {"BlackWithLowV", 0, 128, 0, 0.0f, 92.0f / 256, 0.0f},
};

TEST_F(AippRun, UniformColoursGiveHandWorkedValues) {
    for (const UniformColourCase& c : kUniformColours) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> pixels(static_cast<size_t>(2 * 8 * 6));
        // The first 8 x 6 = 48 bytes are luma; the other 48 are chroma pairs with U before V. As
        // every pixel is alike, scaling from 8 x 6 to the network's size cannot change the colour.
        std::fill(pixels.begin(), pixels.begin() + 48, c.y);
        for (size_t i = 48; i < pixels.size(); i += 2) {
            pixels[i] = c.u;
            pixels[i + 1] = c.v;
        }
        nnxtest::TensorPtr image = MakeImage(8, 6, NN_IMAGE_YUV422_SEMIPLANAR, pixels);
        nnxtest::FillLibraryBlock(Block(), true, 8, 6, kNetW, kNetH);
        ASSERT_EQ(Run(image), NN_SUCCESS);
        // The result is planar: all of R, then all of G, then all of B.
        const size_t plane = size_t{kNetW} * kNetH;
        for (size_t i = 0; i < plane; ++i) {
            ASSERT_FLOAT_EQ(Result()[i], c.r) << i;
            ASSERT_FLOAT_EQ(Result()[plane + i], c.g) << i;
            ASSERT_FLOAT_EQ(Result()[2 * plane + i], c.b) << i;
        }
    }
}

TEST_F(AippRun, UpscaledLumaRowInterpolatesBetweenPixelCentres) {
    // Source x = (x + 0.5) / 2 - 0.5: -0.25 (clamped), 0.25, 0.75, 1.25, 1.75, 2.25 (clamped).
    nnxtest::TensorPtr image = MakeImage(3, 1, NN_IMAGE_LUMA, {0, 100, 200});
    nnxtest::FillLibraryBlock(Block(), false, 3, 1, kNetW, kNetH);
    ASSERT_EQ(Run(image), NN_SUCCESS);
    // Source position 1.25 lies a quarter of the way from 100 to 200 and gives 125. The two
    // clamped ends repeat the outer pixels, 0 and 200.
    const float row[kNetW] = {0, 25, 75, 125, 175, 200};
    // The image has one row and one plane, so each output row in each of the three channels must
    // repeat the same values.
    for (size_t c = 0; c < 3; ++c) {
        for (size_t y = 0; y < kNetH; ++y) {
            for (size_t x = 0; x < kNetW; ++x) {
                EXPECT_FLOAT_EQ(Result()[(c * kNetH + y) * kNetW + x], row[x] / 256)
                    << c << "," << y << "," << x;
            }
        }
    }
}

TEST_F(AippRun, BlockChangesTakeEffectOnTheNextRun) {
    // The library rewrites the source size in place when the frame size changes.
    const std::vector<uint8_t> small(size_t{6} * 4 * 2, 200);
    // A level other than the first image's, so that a result left over from the first run (200 /
    // 256) would fail the last check.
    const std::vector<uint8_t> large(size_t{12} * 8 * 2, 50);
    nnxtest::TensorPtr first = MakeImage(6, 4, NN_IMAGE_YUV422_SEMIPLANAR, small);
    nnxtest::TensorPtr second = MakeImage(12, 8, NN_IMAGE_YUV422_SEMIPLANAR, large);
    nnxtest::FillLibraryBlock(Block(), false, 6, 4, kNetW, kNetH);
    ASSERT_EQ(Run(first), NN_SUCCESS);
    EXPECT_FLOAT_EQ(Result()[0], 200.0f / 256);
    // Only the source and region sizes change. The rest of the block, the output size included,
    // stays as filled for the first run.
    Block().srcWidth = Block().cropWidth = 12;
    Block().srcHeight = Block().cropHeight = 8;
    ASSERT_EQ(Run(second), NN_SUCCESS);
    EXPECT_FLOAT_EQ(Result()[kImageValues - 1], 50.0f / 256);
}

}  // namespace
