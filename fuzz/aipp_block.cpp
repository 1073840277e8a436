// The host runtime's pre-processing block: any raw block decoded for an image tensor of any size
// and format, and an accepted block applied to the image.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "AippImage.h"
#include "AippSettings.h"
#include "FuzzInput.h"

namespace {

// About 4.2 million floats, or 16 MiB of output. An accepted block that asks for more is dropped
// before the vector is allocated.
constexpr size_t kLargestOutputFloats = size_t{4} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KorvelFuzz::FuzzInput input(data, size);
    uint8_t raw[NN_AIPP_RAW_BLOCK_SIZE] = {};
    input.TakeInto(raw, sizeof(raw));
    NNTensorBuffer image;
    // Only one byte value in 256 makes a tensor that is not an image, so nearly every input gets
    // past that distinction.
    image.isImage = input.Take<uint8_t>() != 0x17;
    image.imageFormat = (input.Take<uint8_t>() & 1) != 0 ? NN_IMAGE_YUV422_SEMIPLANAR : NN_IMAGE_LUMA;
    image.channels = image.imageFormat == NN_IMAGE_YUV422_SEMIPLANAR ? 2 : 1;
    image.batch = 1;
    image.height = 1 + input.Take<uint8_t>();
    image.width = 1 + input.Take<uint16_t>() % 1024;
    // The element count is taken only once format, channels, batch, height (1 to 256) and width (1
    // to 1024) are set.
    image.byteSize = image.ElementCount();
    image.storage.reset(new uint8_t[image.byteSize]);
    // The new array starts uninitialised, so one fill value covers it before input bytes are laid
    // over the start.
    std::memset(image.storage.get(), input.Take<uint8_t>(), image.byteSize);
    input.TakeInto(image.storage.get(), image.byteSize);

    nnx::AippSettings settings;
    std::string why;
    if (nnx::DecodeAippSettings(raw, image, settings, why) != NN_SUCCESS) {
        return 0;
    }
    // Widening each factor first keeps the product out of int arithmetic.
    const size_t floats = static_cast<size_t>(settings.outputWidth) *
                          static_cast<size_t>(settings.outputHeight) * nnx::kAippChannels;
    if (floats > kLargestOutputFloats) {
        return 0;
    }
    std::vector<float> out(floats);
    nnx::AippScratch scratch;
    nnx::RunAipp(settings, image, scratch, out.data());
    return 0;
}
