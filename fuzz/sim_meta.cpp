// The simulator's metadata reader: a JSON Lines file checked as a whole, then every line applied
// to a frame's records.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FrameMeta.h"
#include "FuzzFiles.h"
#include "MetaReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = KorvelFuzz::ScratchPath("meta.jsonl");
    KorvelFuzz::WriteFile(path, data, size);
    KorvelSim::MetaFile meta;
    std::string error;
    if (!meta.Read(path, error)) {
        return 0;
    }
    KorvelSim::FrameMeta frame = KorvelSim::DefaultFrameMeta(KorvelSim::MetaDefaults{}, 0, 640, 480);
    for (size_t i = 0; i < meta.LineCount(); ++i) {
        meta.Apply(i, frame);
    }
    return 0;
}
