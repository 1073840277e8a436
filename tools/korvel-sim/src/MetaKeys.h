// Metadata keys: the field names of the per-frame input records (KorvelInputInfo, KorvelAeInfo,
// KorvelFaceInfo), read from and written to JSON objects. Reserved words of the records are not keys.
#ifndef KORVEL_SIM_META_KEYS_H
#define KORVEL_SIM_META_KEYS_H

#include <nlohmann/json.hpp>
#include <string>

#include "FrameMeta.h"

namespace KorvelSim {

// Applies every key of `object` to `meta`. On a bad key or value returns false and sets `error` to
// a text that starts with the key, e.g. `key "expo": expected an unsigned 32-bit integer, got -5`.
// `faceRect` is a list of up to 10 rectangles, each {"left","top","width","height"} or [l, t, w, h];
// without `faceNum` in the same object, `faceNum` becomes the length of that list.
bool ApplyMetaObject(const nlohmann::json& object, FrameMeta& meta, std::string& error);

// Every key with the value it has in `meta`, so that ApplyMetaObject on defaults gives `meta` back.
nlohmann::json MetaToJson(const FrameMeta& meta);

}  // namespace KorvelSim

#endif
