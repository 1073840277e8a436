/*
 * Converts between separate 10-bit Y, U and V planes and one packed byte buffer with padded rows.
 * Both directions take their row offsets from PackedStride and walk a row in groups of two pixels
 * and five bytes, so a change to the bit order or the stride must be made for both. Rows are
 * spread over threads, and no two rows write to the same memory.
 */
#include "Packer10Bit.h"

#include <cstring>
#include <opencv2/core/utility.hpp>

namespace KorvelSim {

// Adding 127 and clearing the low seven bits rounds up to a multiple of 128: width 1920 needs 4800
// bytes and gets 4864, width 4 needs 10 and gets 128.
uint32_t PackedStride(uint32_t width) { return (width * 2 * 10 / 8 + 127) & ~127u; }

size_t PackedFrameBytes(uint32_t width, uint32_t height) {
    // Widened before the multiplication, so that the product is not cut to 32 bits where size_t is
    // larger.
    return static_cast<size_t>(PackedStride(width)) * height;
}

void Yuv422Planes::Resize(uint32_t newWidth, uint32_t newHeight) {
    width = newWidth;
    height = newHeight;
    const size_t lumaCount = static_cast<size_t>(newWidth) * newHeight;
    y.resize(lumaCount);
    u.resize(lumaCount / 2);
    v.resize(lumaCount / 2);
}

void PackYuv422To10Bit(const Yuv422Planes& planes, uint8_t* packed) {
    const uint32_t stride = PackedStride(planes.width);
    const uint32_t pairs = planes.width / 2;
    // Rows are independent: packed side by side on OpenCV's threads.
    cv::parallel_for_(cv::Range(0, static_cast<int>(planes.height)), [&](const cv::Range& rows) {
        for (uint32_t row = static_cast<uint32_t>(rows.start); row < static_cast<uint32_t>(rows.end); ++row) {
            uint8_t* out = packed + static_cast<size_t>(row) * stride;
            const uint16_t* y = planes.y.data() + static_cast<size_t>(row) * planes.width;
            const uint16_t* u = planes.u.data() + static_cast<size_t>(row) * pairs;
            const uint16_t* v = planes.v.data() + static_cast<size_t>(row) * pairs;
            for (uint32_t pair = 0; pair < pairs; ++pair) {
                // The masks stop a sample above 1023 from spilling into its neighbour. Example: U
                // 0x200, Y0 0x3FF, V 0x200, Y1 0 give 0x200FFE00, stored as the bytes 00 FE 0F 20
                // 00.
                const uint64_t group = static_cast<uint64_t>(u[pair] & 0x3FF) |
                                       (static_cast<uint64_t>(y[2 * pair] & 0x3FF) << 10) |
                                       (static_cast<uint64_t>(v[pair] & 0x3FF) << 20) |
                                       (static_cast<uint64_t>(y[2 * pair + 1] & 0x3FF) << 30);
                for (int byte = 0; byte < 5; ++byte) {
                    out[byte] = static_cast<uint8_t>(group >> (8 * byte));
                }
                out += 5;
            }
            // At width 1920 the pairs fill 4800 bytes, and the remaining 64 are set to 0 so that
            // no stale memory stays in the frame.
            const size_t used = static_cast<size_t>(pairs) * 5;
            std::memset(packed + static_cast<size_t>(row) * stride + used, 0, stride - used);
        }
    });
}

void UnpackYuv422From10Bit(const uint8_t* packed, uint32_t width, uint32_t height, Yuv422Planes& planes) {
    // Must come before the threads start, since resizing can move the vectors they write into.
    planes.Resize(width, height);
    const uint32_t stride = PackedStride(width);
    const uint32_t pairs = width / 2;
    cv::parallel_for_(cv::Range(0, static_cast<int>(height)), [&](const cv::Range& rows) {
        for (uint32_t row = static_cast<uint32_t>(rows.start); row < static_cast<uint32_t>(rows.end); ++row) {
            const uint8_t* in = packed + static_cast<size_t>(row) * stride;
            uint16_t* y = planes.y.data() + static_cast<size_t>(row) * width;
            uint16_t* u = planes.u.data() + static_cast<size_t>(row) * pairs;
            uint16_t* v = planes.v.data() + static_cast<size_t>(row) * pairs;
            for (uint32_t pair = 0; pair < pairs; ++pair) {
                // 64 bits are needed because a group holds 40. The shifts mirror those of
                // PackYuv422To10Bit.
                uint64_t group = 0;
                for (int byte = 0; byte < 5; ++byte) {
                    group |= static_cast<uint64_t>(in[byte]) << (8 * byte);
                }
                u[pair] = static_cast<uint16_t>(group & 0x3FF);
                y[2 * pair] = static_cast<uint16_t>((group >> 10) & 0x3FF);
                v[pair] = static_cast<uint16_t>((group >> 20) & 0x3FF);
                y[2 * pair + 1] = static_cast<uint16_t>((group >> 30) & 0x3FF);
                in += 5;
            }
        }
    });
}

}  // namespace KorvelSim
