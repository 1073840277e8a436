// The simulator's raw clip reader: a file of packed frames of any length for any frame size,
// checked at open and read frame by frame. Input: width and height (16 bits each, 0 taken as 1),
// a frame cap byte, then the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FrameMeta.h"
#include "FuzzFiles.h"
#include "FuzzInput.h"
#include "Packer10Bit.h"
#include "RawFileSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KorvelFuzz::FuzzInput input(data, size);
    const uint32_t width = 1 + input.Take<uint16_t>() % 4096;
    const uint32_t height = 1 + input.Take<uint16_t>() % 4096;
    const uint32_t maxFrames = input.Take<uint8_t>();
    const std::vector<uint8_t> file = input.Rest();
    const std::string path = KorvelFuzz::ScratchPath("clip.raw");
    KorvelFuzz::WriteFile(path, file.data(), file.size());

    KorvelSim::RawFileSource source;
    std::string error;
    if (!source.Open(path, width, height, maxFrames, error)) {
        return 0;
    }
    if (static_cast<uint64_t>(source.FrameCount()) * KorvelSim::PackedFrameBytes(width, height) >
        file.size()) {
        KorvelFuzz::Finding("the clip reader promises more frames than the file holds");
    }
    std::vector<uint8_t> packed(KorvelSim::PackedFrameBytes(width, height));
    KorvelSim::FrameMeta meta = KorvelSim::DefaultFrameMeta(KorvelSim::MetaDefaults{}, 0, width, height);
    for (uint32_t i = 0; i < source.FrameCount(); ++i) {
        if (!source.ReadFrame(i, packed.data(), meta, error)) {
            KorvelFuzz::Finding("a frame the clip reader accepted could not be read");
        }
    }
    return 0;
}
