// Reads a metadata file: one JSON object per frame and line (JSON Lines), keys as in MetaKeys.h.
// The whole file is checked when it is read, so that a bad line stops the run before any frame.
#ifndef KORVEL_SIM_META_READER_H
#define KORVEL_SIM_META_READER_H

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "FrameMeta.h"

namespace KorvelSim {

class MetaFile {
public:
    // False with `error` naming the file, the 1-based line and the key.
    bool Read(const std::string& path, std::string& error);

    size_t LineCount() const { return mLines.size(); }
    // Applies line `frameIndex` (0-based) to `meta`; lines were checked by Read.
    void Apply(size_t frameIndex, FrameMeta& meta) const;

private:
    std::vector<nlohmann::json> mLines;
};

}  // namespace KorvelSim

#endif
