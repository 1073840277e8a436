// Generates a packed 10-bit UYVY frame (a horizontal luma ramp whose right edge is over-exposed,
// chroma ramps from top to bottom), unpacks it with libKorvel.so into the 8-bit YUV and luma-only
// images a network takes, at half size, and prints what came out.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/Yuv10BitUnpack.h"
#include "image/YuvToRgb.h"

namespace {

constexpr uint16_t kWidth = 1920;
constexpr uint16_t kHeight = 1080;
// Both frame dimensions divide evenly by this, giving 960x540. The output width has to stay even,
// because each chroma pair covers two columns.
constexpr uint8_t kDiv = 2;

// Two neighbouring pixels with the chroma they share, in packing order. Each value must fit in ten
// bits, or it would spill into the next sample when MakeFrame ORs them together.
struct Samples10 {
    uint16_t u, y0, v, y1;
};

// Maps 0..length-1 onto 0..1023, rounding down: position 960 of 1920 gives 960 * 1023 / 1919 =
// 511. The length must be above 1 to avoid dividing by zero.
uint16_t Ramp(uint32_t position, uint32_t length) {
    return static_cast<uint16_t>(position * 1023U / (length - 1U));
}

// U rises and V falls with the row, so they sum to 1023 on every row. Luma depends on the column
// alone.
Samples10 SamplesAt(uint32_t row, uint32_t pair) {
    return Samples10{Ramp(row, kHeight), Ramp(2 * pair, kWidth),
                     static_cast<uint16_t>(1023 - Ramp(row, kHeight)), Ramp(2 * pair + 1, kWidth)};
}

// Sample k of a group at bits 10k..10k+9 of a little-endian 40-bit word.
std::vector<uint8_t> MakeFrame(uint32_t stride) {
    // The zero fill gives any bytes between the end of a row's samples and the stride a defined
    // value.
    std::vector<uint8_t> frame(static_cast<size_t>(stride) * kHeight, 0);
    for (uint32_t row = 0; row < kHeight; ++row) {
        for (uint32_t pair = 0; pair < kWidth / 2U; ++pair) {
            const Samples10 s = SamplesAt(row, pair);
            // Widening comes before the shifts because y1 reaches bit 39, beyond a 32-bit integer.
            const uint64_t bits =
                uint64_t{s.u} | (uint64_t{s.y0} << 10) | (uint64_t{s.v} << 20) | (uint64_t{s.y1} << 30);
            uint8_t* group = frame.data() + static_cast<size_t>(row) * stride + pair * 5U;
            for (int b = 0; b < 5; ++b) {
                // Shifting bytes out lowest first fixes the layout whatever the host byte order.
                // Row 0, pair 0 has only V = 1023, so the bytes are 00 00 F0 3F 00.
                group[b] = static_cast<uint8_t>(bits >> (8 * b));
            }
        }
    }
    return frame;
}

}  // namespace

int main() {
    // A row holds 1920 * 2 * 10 / 8 = 4800 bytes of samples. The stride must not be smaller, since
    // MakeFrame writes up to offset 4799 of each row.
    const uint32_t stride = KorvelSpace::ALLOC_ALIGN_128(kWidth * 2U * 10U / 8U);
    const std::vector<uint8_t> frame = MakeFrame(stride);
    std::printf("source: %ux%u packed 10-bit UYVY, row stride %u bytes, %zu bytes\n", kWidth, kHeight, stride,
                frame.size());

    const uint16_t outWidth = kWidth / kDiv;
    const uint16_t outHeight = kHeight / kDiv;
    const size_t plane = static_cast<size_t>(outWidth) * outHeight;
    // One plane of luma, then interleaved U and V of the same total size: 2 * 518400 bytes.
    std::vector<uint8_t> yuv(2 * plane, 0);
    KorvelSpace::UYUV10BitTo8bitYUV(frame.data(), yuv.data(), kWidth, kHeight, kWidth, kDiv, kDiv);
    std::vector<uint8_t> luma(plane, 0);
    float oeRatio = 0.0F;
    KorvelSpace::UYUV10BitTo8bitY(frame.data(), luma.data(), kWidth, kHeight, kWidth, oeRatio, kDiv, kDiv);
    std::printf(
        "unpacked with steps %u x %u: YUV 4:2:2 semi-planar %ux%u (%zu bytes), luma %ux%u (%zu bytes)\n",
        kDiv, kDiv, outWidth, outHeight, yuv.size(), outWidth, outHeight, luma.size());

    uint64_t lumaSum = 0;
    bool sameLuma = true;
    // Only the first plane of yuv is compared, so chroma does not affect the result or the exit
    // status.
    for (size_t i = 0; i < plane; ++i) {
        lumaSum += luma[i];
        sameLuma = sameLuma && luma[i] == yuv[i];
    }
    std::printf("mean luma: %.2f\n", static_cast<double>(lumaSum) / static_cast<double>(plane));
    std::printf("over-exposed luma (above 252): %.4f%% of the samples\n",
                static_cast<double>(oeRatio) * 100.0);
    std::printf("luma-only image equals the luma plane of the YUV image: %s\n", sameLuma ? "yes" : "NO");

    std::vector<uint8_t> rgb(3 * plane, 0);
    KorvelSpace::ConvertYuv422spToRGB(yuv.data(), rgb.data(), outWidth, outHeight, outWidth);
    const struct {
        uint32_t row, column;
    } probes[] = {{0, 0},
                  {0, outWidth - 1U},
                  {outHeight / 2U, outWidth / 2U},
                  {outHeight - 1U, 0},
                  {outHeight - 1U, outWidth - 1U}};
    std::printf("%-12s %4s %4s %4s   %4s %4s %4s\n", "pixel", "Y", "U", "V", "R", "G", "B");
    for (const auto& p : probes) {
        const size_t at = static_cast<size_t>(p.row) * outWidth + p.column;
        // Clearing the low bit finds the U byte of the pair: column 959 reads U at 958 and V at
        // 959.
        const size_t pairAt = static_cast<size_t>(p.row) * outWidth + (p.column & ~1U);
        const std::string name = "(" + std::to_string(p.row) + "," + std::to_string(p.column) + ")";
        std::printf("%-12s %4u %4u %4u   %4u %4u %4u\n", name.c_str(), yuv[at], yuv[plane + pairAt],
                    yuv[plane + pairAt + 1], rgb[3 * at], rgb[3 * at + 1], rgb[3 * at + 2]);
    }
    return sameLuma ? EXIT_SUCCESS : EXIT_FAILURE;
}
