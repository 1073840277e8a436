#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/NetImageInput.h"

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

}  // namespace
