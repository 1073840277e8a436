#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "GuardedBuffer.h"
#include "core/NetImageInput.h"
#include "image/Yuv10BitUnpack.h"
#include "image/YuvToRgb.h"

namespace {

using KorvelSpace::WriteNetImageInput;

// Pixel (row, column) of a packed RGB image: R = 10 * row + column, G = R + 100, B = R + 200.
std::vector<uint8_t> NumberedRgb(uint16_t width, uint16_t height) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (uint16_t row = 0; row < height; ++row) {
        for (uint16_t col = 0; col < width; ++col) {
            uint8_t* pixel = &rgb[(static_cast<size_t>(row) * width + col) * 3];
            pixel[0] = static_cast<uint8_t>(10 * row + col);
            pixel[1] = static_cast<uint8_t>(pixel[0] + 100);
            pixel[2] = static_cast<uint8_t>(pixel[0] + 200);
        }
    }
    return rgb;
}

struct ResampleCase {
    uint16_t frameWidth;
    uint16_t frameHeight;
    uint16_t netWidth;
    uint16_t netHeight;
    std::vector<uint8_t> redPlane;  // expected R values, row by row
};

TEST(NetImageInput, PlanesAreRedGreenBlueSampledAtPixelCentres) {
    const ResampleCase cases[] = {
        {4, 2, 2, 1, {11, 13}},                           // down: columns 1 and 3 of row 1
        {2, 1, 4, 2, {0, 0, 1, 1, 0, 0, 1, 1}},           // up: each pixel twice in both directions
        {3, 3, 3, 3, {0, 1, 2, 10, 11, 12, 20, 21, 22}},  // same size: a copy
        {5, 1, 2, 1, {1, 3}},
    };
    for (const ResampleCase& c : cases) {
        std::vector<uint8_t> rgb = NumberedRgb(c.frameWidth, c.frameHeight);
        const size_t plane = static_cast<size_t>(c.netWidth) * c.netHeight;
        // One guard byte behind the input catches a write past its three planes.
        std::vector<uint8_t> input(3 * plane + 1, 0xEE);
        WriteNetImageInput<uint8_t>(rgb.data(), c.frameWidth, c.frameHeight, input.data(), c.netWidth,
                                    c.netHeight);
        for (size_t i = 0; i < plane; ++i) {
            EXPECT_EQ(input[i], c.redPlane[i]) << c.frameWidth << "x" << c.frameHeight << " at " << i;
            EXPECT_EQ(input[plane + i], c.redPlane[i] + 100) << i;
            EXPECT_EQ(input[2 * plane + i], c.redPlane[i] + 200) << i;
        }
        EXPECT_EQ(input.back(), 0xEE);
    }
}

TEST(NetImageInput, FloatInputsHoldTheValueOver256AtAnyAlignment) {
    std::vector<uint8_t> rgb = NumberedRgb(2, 1);
    std::vector<uint8_t> storage(3 * 2 * sizeof(float) + 1);
    uint8_t* input = storage.data() + 1;  // deliberately not float-aligned
    WriteNetImageInput<float>(rgb.data(), 2, 1, input, 2, 1);
    const float expected[] = {0.0F, 1.0F / 256, 100.0F / 256, 101.0F / 256, 200.0F / 256, 201.0F / 256};
    for (size_t i = 0; i < 6; ++i) {
        float value = 0;
        std::memcpy(&value, input + i * sizeof(float), sizeof(float));
        EXPECT_EQ(value, expected[i]) << i;
    }
}

// A packed 10-bit frame ending at a guard page. Photo-like: smooth light falling off from a bright,
// partly clipped window, textured surfaces, skin- and sky-like chroma and sensor noise; or plain
// random bytes, which drive every channel into its clamps.
class TestFrame {
public:
    TestFrame(uint16_t width, uint16_t height, bool photo, uint32_t seed)
        : stride_(KorvelSpace::ALLOC_ALIGN_128(uint32_t{width} * 2U * 10U / 8U)),
          bytes_(size_t{stride_} * height) {
        std::mt19937 rng(seed);
        if (!photo) {
            for (size_t i = 0; i < bytes_.size(); ++i) {
                bytes_[i] = static_cast<uint8_t>(rng());
            }
            return;
        }
        std::normal_distribution<float> noise(0.0F, 6.0F);
        for (uint32_t row = 0; row < height; ++row) {
            for (uint32_t pair = 0; pair < (width + 1U) / 2U; ++pair) {
                const float x = (2.0F * pair + 0.5F) / width;
                const float yPos = (row + 0.5F) / height;
                const float light =
                    1100.0F * std::exp(-6.0F * ((x - 0.3F) * (x - 0.3F) + (yPos - 0.35F) * (yPos - 0.35F)));
                const float texture = 40.0F * std::sin(37.0F * x + 11.0F * yPos) * std::cos(23.0F * yPos);
                const float luma = 60.0F + light + texture;
                const uint32_t y0 = Clamp10(luma + noise(rng));
                const uint32_t y1 = Clamp10(luma + 0.7F * texture + noise(rng));
                const uint32_t u = Clamp10(512.0F + 180.0F * (yPos - 0.5F) - 90.0F * x + noise(rng));
                const uint32_t v = Clamp10(512.0F + 150.0F * (x - 0.4F) + noise(rng));
                const uint64_t bits =
                    uint64_t{u} | (uint64_t{y0} << 10) | (uint64_t{v} << 20) | (uint64_t{y1} << 30);
                const size_t at = size_t{row} * stride_ + pair * 5U;
                for (size_t b = 0; b < 5 && at + b < bytes_.size(); ++b) {
                    bytes_[at + b] = static_cast<uint8_t>(bits >> (8 * b));
                }
            }
        }
    }

    const uint8_t* data() const { return bytes_.data(); }

private:
    static uint32_t Clamp10(float v) { return static_cast<uint32_t>(std::min(std::max(v, 0.0F), 1023.0F)); }

    uint32_t stride_;
    KorvelTest::GuardedBuffer bytes_;
};

// The way the input was made before it was sampled straight from the frame: the whole frame
// unpacked into cleared rows of even length, converted to RGB, then sampled.
template <typename Element>
std::vector<uint8_t> InputThroughWorkImages(const uint8_t* frame, uint16_t width, uint16_t height,
                                            uint16_t netWidth, uint16_t netHeight) {
    const uint16_t rowLength = static_cast<uint16_t>((width + 1U) & ~1U);
    std::vector<uint8_t> yuv(2U * rowLength * height, 0);
    std::vector<uint8_t> rgb(3U * rowLength * height, 0);
    KorvelSpace::UYUV10BitTo8bitYUVReference(frame, yuv.data(), width, height, rowLength, 1, 1);
    KorvelSpace::ConvertYuv422spToRGB(yuv.data(), rgb.data(), width, height, rowLength);
    std::vector<uint8_t> input(3U * netWidth * netHeight * sizeof(Element));
    WriteNetImageInput<Element>(rgb.data(), width, height, input.data(), netWidth, netHeight);
    return input;
}

bool SameBytes(const uint8_t* written, const std::vector<uint8_t>& expected) {
    return expected.empty() || std::memcmp(written, expected.data(), expected.size()) == 0;
}

// Sampling straight from the frame gives the network the same bytes as the work-image way, for
// both element types, on downscales, upscales, odd widths (some ending at the stride, where the
// last row's half pair is not taken) and frames ending at a guard page; net widths that end in a
// part of a vector's columns or reach past 256, the columns worked out at a time, included. The
// inputs are filled beforehand, so that an element left unwritten shows.
TEST(NetImageInput, FromTheFrameEqualsTheWayThroughWorkImages) {
    const struct {
        uint16_t width, height, netWidth, netHeight;
    } sizes[] = {{1920, 1080, 256, 192}, {1921, 1081, 256, 192}, {4096, 64, 256, 192}, {33, 12, 6, 4},
                 {205, 3, 256, 192},     {51, 9, 17, 5},         {409, 2, 7, 3},       {2, 1, 1, 1},
                 {640, 480, 640, 480},   {1, 1, 3, 2},           {64, 8, 0, 4},        {64, 8, 4, 0},
                 {1921, 1081, 300, 7},   {205, 3, 300, 5},       {333, 5, 257, 3}};
    uint32_t seed = 1;
    for (const auto& c : sizes) {
        for (bool photo : {true, false}) {
            const TestFrame frame(c.width, c.height, photo, seed++);
            const size_t elements = 3U * c.netWidth * c.netHeight;
            KorvelTest::GuardedBuffer bytes(elements, 0xA5);
            KorvelSpace::WriteNetImageInputFromFrame<uint8_t>(frame.data(), c.width, c.height, bytes.data(),
                                                              c.netWidth, c.netHeight);
            EXPECT_TRUE(SameBytes(
                bytes.data(),
                InputThroughWorkImages<uint8_t>(frame.data(), c.width, c.height, c.netWidth, c.netHeight)))
                << c.width << 'x' << c.height << " photo " << photo;
            KorvelTest::GuardedBuffer floats(elements * sizeof(float), 0xA5);
            KorvelSpace::WriteNetImageInputFromFrame<float>(frame.data(), c.width, c.height, floats.data(),
                                                            c.netWidth, c.netHeight);
            EXPECT_TRUE(SameBytes(
                floats.data(),
                InputThroughWorkImages<float>(frame.data(), c.width, c.height, c.netWidth, c.netHeight)))
                << c.width << 'x' << c.height << " photo " << photo;
        }
    }
}

}  // namespace
