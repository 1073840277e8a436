/*
 * Turns the raw pre-processing block into typed settings and checks them against the image tensor
 * they will be applied to. The checks run from format to image kind, batch count, source size,
 * crop and output size, and the first failure ends the call with a code and a text. Colour and
 * normalisation values are copied last, without any check of their range. Settings are written
 * along the way, so after a refusal they are only partly filled and must not be used.
 */
#include "AippSettings.h"

#include <cstring>

#include "HalfFloat.h"

namespace nnx {

NNErrorCode DecodeAippSettings(const uint8_t* raw, const NNTensorBuffer& image, AippSettings& settings,
                               std::string& why) {
    // The bytes are copied into a local block, so the fields can be read without treating the byte
    // array as another type. The caller must supply at least sizeof(block) bytes.
    NNAippRawBlock block;
    std::memcpy(&block, raw, sizeof(block));

    if (block.inputFormat != NN_AIPP_FORMAT_YUV422_SEMIPLANAR && block.inputFormat != NN_AIPP_FORMAT_LUMA) {
        why = "unknown input format code " + std::to_string(block.inputFormat);
        return NN_INVALID_ARGUMENT;
    }
    settings.yuvInput = block.inputFormat == NN_AIPP_FORMAT_YUV422_SEMIPLANAR;
    if (!image.isImage) {
        why = "the pre-processed input must be an image tensor";
        return NN_SHAPE_MISMATCH;
    }
    // The luma plane comes first in both image formats; chroma needs the two-plane one.
    if (settings.yuvInput && image.imageFormat != NN_IMAGE_YUV422_SEMIPLANAR) {
        why = "input format 8 needs a YUV 4:2:2 semi-planar image tensor";
        return NN_SHAPE_MISMATCH;
    }
    if (block.batchCount != 1) {
        why = "batch count " + std::to_string(block.batchCount) + " (only 1)";
        return NN_INVALID_ARGUMENT;
    }
    if (block.srcWidth != static_cast<int32_t>(image.width) ||
        block.srcHeight != static_cast<int32_t>(image.height)) {
        why = "source size " + std::to_string(block.srcWidth) + "x" + std::to_string(block.srcHeight) +
              " differs from the image tensor's " + std::to_string(image.width) + "x" +
              std::to_string(image.height);
        return NN_SHAPE_MISMATCH;
    }
    // A pixel pair shares one U, V pair, so a two-plane row holds whole pairs only.
    if (settings.yuvInput && block.srcWidth % 2 != 0) {
        why = "odd source width " + std::to_string(block.srcWidth) + " for input format 8";
        return NN_SHAPE_MISMATCH;
    }
    // The lower bounds come first in effect: a zero or negative crop would pass the comparisons
    // with the source size and later be cast to a huge unsigned extent.
    if (block.cropWidth < 1 || block.cropHeight < 1 || block.cropWidth > block.srcWidth ||
        block.cropHeight > block.srcHeight) {
        why = "input region " + std::to_string(block.cropWidth) + "x" + std::to_string(block.cropHeight) +
              " outside the source " + std::to_string(block.srcWidth) + "x" + std::to_string(block.srcHeight);
        return NN_SHAPE_MISMATCH;
    }
    settings.cropWidth = block.cropWidth;
    settings.cropHeight = block.cropHeight;
    // The block's output size is read only when resizing is on; otherwise whatever it holds is
    // ignored and the crop size is taken.
    if (block.resizeOn != 0) {
        if (block.outputWidth < 1 || block.outputHeight < 1) {
            why =
                "output size " + std::to_string(block.outputWidth) + "x" + std::to_string(block.outputHeight);
            return NN_SHAPE_MISMATCH;
        }
        settings.outputWidth = block.outputWidth;
        settings.outputHeight = block.outputHeight;
    } else {
        settings.outputWidth = block.cropWidth;
        settings.outputHeight = block.cropHeight;
    }
    const uint64_t outputElements = static_cast<uint64_t>(settings.outputWidth) *
                                    static_cast<uint64_t>(settings.outputHeight) * kAippChannels;
    if (outputElements * sizeof(float) > kMaxTensorBytes) {
        why = "output size " + std::to_string(settings.outputWidth) + "x" +
              std::to_string(settings.outputHeight) + " too large";
        return NN_SHAPE_MISMATCH;
    }
    // A luma source has no chroma to convert, so the block's conversion flag has no effect for it.
    settings.colourConvert = settings.yuvInput && block.colourConvert != 0;
    std::memcpy(settings.matrix, block.yuvToRgb, sizeof(settings.matrix));
    settings.uCentre = block.chromaCentre[0];
    settings.vCentre = block.chromaCentre[1];
    // The three normalisation values of each channel arrive as 16-bit half floats and are widened
    // once here, not per pixel.
    for (int c = 0; c < kAippChannels; ++c) {
        settings.mean[c] = HalfToFloat(block.meanHalf[c]);
        settings.min[c] = HalfToFloat(block.minHalf[c]);
        settings.varReci[c] = HalfToFloat(block.varReciHalf[c]);
    }
    return NN_SUCCESS;
}

}  // namespace nnx
