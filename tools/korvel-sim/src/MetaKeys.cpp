/*
 * Converts between JSON objects and the metadata records through one table, kFields, which gives
 * each key its record, byte offset, element type and length. ApplyMetaObject looks keys up in it
 * and writes checked values into a copy of the metadata, which replaces the caller's only when
 * every key was accepted. Keys that are absent keep their earlier values, so an object can be laid
 * over defaults. MetaToJson walks the same table to read the fields back. The face count and
 * rectangles live in a record outside the table and are handled by name in both directions.
 */
#include "MetaKeys.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace KorvelSim {
namespace {

enum class Record { Input, Ae };
enum class FieldType { U8, U16, U32, I32, F32 };

// `offset` counts from the start of the struct that `record` selects, so the two belong together.
// `type` and `count` decide how many bytes are written there, so they must match the member's real
// declaration.
struct FieldSpec {
    const char* name;
    Record record;
    size_t offset;
    FieldType type;
    uint32_t count;  // 1 for a scalar, else the array length the value must have
};

// The one argument `field` gives both the JSON key and the offset, so these cannot drift apart,
// and a misspelled member does not compile. A wrong type or count is not caught that way.
#define KORVEL_SIM_IN(field, type, count) \
    { #field, Record::Input, offsetof(KorvelInputInfo, field), FieldType::type, count }
#define KORVEL_SIM_AE(field, type, count) \
    { #field, Record::Ae, offsetof(KorvelAeInfo, field), FieldType::type, count }

// A row here makes a field both readable and writable as JSON. Keys match exactly, case included.
// An array needs its full length: aeCurve takes 257 elements of 4 bytes, 1028 bytes in all.
const FieldSpec kFields[] = {
    KORVEL_SIM_IN(cropLeft, U32, 1),       KORVEL_SIM_IN(cropTop, U32, 1),
    KORVEL_SIM_IN(cropWidth, U32, 1),      KORVEL_SIM_IN(cropHeight, U32, 1),
    KORVEL_SIM_IN(motion, I32, 1),         KORVEL_SIM_IN(stable, I32, 1),
    KORVEL_SIM_IN(expo, U32, 1),           KORVEL_SIM_IN(gain, U32, 1),
    KORVEL_SIM_IN(shortExpo, U32, 1),      KORVEL_SIM_IN(shortGain, U32, 1),
    KORVEL_SIM_IN(averLum, U32, 1),        KORVEL_SIM_IN(aeCurve, I32, 257),
    KORVEL_SIM_IN(gtmRatio, I32, 1),       KORVEL_SIM_IN(aeToneDrcGain, U32, 1),
    KORVEL_SIM_IN(touchAE, I32, 1),        KORVEL_SIM_IN(zoomRatio, F32, 1),
    KORVEL_SIM_IN(gtmCurve, U16, 129),     KORVEL_SIM_IN(atrCurve, U32, 257),
    KORVEL_SIM_IN(ccm, I32, 18),           KORVEL_SIM_IN(distance, I32, 1),
    KORVEL_SIM_IN(LastTms, U32, 65),       KORVEL_SIM_IN(LastCsp, U32, 17),
    KORVEL_SIM_IN(LastCsn, U32, 17),       KORVEL_SIM_IN(cameraType, U32, 1),
    KORVEL_SIM_AE(masterAIEnable, U32, 1), KORVEL_SIM_AE(aiType, I32, 1),
    KORVEL_SIM_AE(vividType, U32, 1),      KORVEL_SIM_AE(sdType, I32, 1),
    KORVEL_SIM_AE(aeLV, I32, 1),           KORVEL_SIM_AE(awb, I32, 3),
    KORVEL_SIM_AE(amsSpecCh8Ori, I32, 10), KORVEL_SIM_AE(cam2std, F32, 9),
    KORVEL_SIM_AE(luxIndex, F32, 1),       KORVEL_SIM_AE(cct, I32, 1),
    KORVEL_SIM_AE(manualAERatio, I32, 1),  KORVEL_SIM_AE(captureMode, I32, 1),
    KORVEL_SIM_AE(frameNum, U32, 1),       KORVEL_SIM_AE(MISO, U8, 1),
    KORVEL_SIM_AE(MShutter, U8, 1),        KORVEL_SIM_AE(dr, U32, 1),
    KORVEL_SIM_AE(singleFrame, U8, 1),
};

#undef KORVEL_SIM_IN
#undef KORVEL_SIM_AE

const char* TypeText(FieldType type) {
    switch (type) {
        case FieldType::U8:
            return "an unsigned 8-bit integer";
        case FieldType::U16:
            return "an unsigned 16-bit integer";
        case FieldType::U32:
            return "an unsigned 32-bit integer";
        case FieldType::I32:
            return "a signed 32-bit integer";
        case FieldType::F32:
            return "a finite number";
    }
    return "a number";
}

// Accepts integers only: 5.0 is refused although it is whole. The unsigned branch does not look at
// `low`, which works because the callers pass a `low` of zero or less.
bool InRange(const nlohmann::json& value, int64_t low, uint64_t high) {
    if (value.is_number_unsigned()) {
        return value.get<uint64_t>() <= high;
    }
    // is_number_integer is also true for unsigned values, so these have to be dealt with first;
    // one above the int64_t maximum would not survive the conversion here.
    if (value.is_number_integer()) {
        const int64_t number = value.get<int64_t>();
        // The cast is reached only for non-negative numbers. Without the `number < 0` test, -5
        // would turn into a huge unsigned value and be refused for a signed field.
        return number >= low && (number < 0 || static_cast<uint64_t>(number) <= high);
    }
    return false;
}

// Checks one element and stores it at `target`; false if it does not fit the field's type.
bool StoreElement(const nlohmann::json& value, FieldType type, uint8_t* target) {
    switch (type) {
        case FieldType::U8:
        case FieldType::U16:
        case FieldType::U32: {
            // The limit follows the field's width: 255 fits a U8, while 256 is refused instead of
            // wrapping to 0.
            const uint64_t high = type == FieldType::U8    ? std::numeric_limits<uint8_t>::max()
                                  : type == FieldType::U16 ? std::numeric_limits<uint16_t>::max()
                                                           : std::numeric_limits<uint32_t>::max();
            if (!InRange(value, 0, high)) {
                return false;
            }
            const uint64_t number = value.get<uint64_t>();
            if (type == FieldType::U8) {
                *target = static_cast<uint8_t>(number);
            } else if (type == FieldType::U16) {
                // Narrowing before the copy takes the right bytes on any byte order, and memcpy
                // needs no aligned target.
                const uint16_t narrow = static_cast<uint16_t>(number);
                std::memcpy(target, &narrow, sizeof(narrow));
            } else {
                const uint32_t narrow = static_cast<uint32_t>(number);
                std::memcpy(target, &narrow, sizeof(narrow));
            }
            return true;
        }
        case FieldType::I32: {
            // The bounds are the whole int32_t range, so -2147483648 passes and 2147483648 is
            // refused.
            if (!InRange(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())) {
                return false;
            }
            const int32_t number = static_cast<int32_t>(value.get<int64_t>());
            std::memcpy(target, &number, sizeof(number));
            return true;
        }
        case FieldType::F32: {
            // Integers are welcome here too: a zoomRatio of 2 is stored as 2.0f.
            if (!value.is_number()) {
                return false;
            }
            const double number = value.get<double>();
            // The range test alone would let NaN through, since comparisons with it are false. A
            // value such as 1e39 is finite as a double but too large for a float.
            if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
                return false;
            }
            const float narrow = static_cast<float>(number);
            std::memcpy(target, &narrow, sizeof(narrow));
            return true;
        }
    }
    return false;
}

// The reverse of StoreElement. A float is widened to double, so a stored 0.1 comes back as about
// 0.100000001, which narrows to the same float when it is applied again.
nlohmann::json LoadElement(FieldType type, const uint8_t* source) {
    switch (type) {
        case FieldType::U8:
            return *source;
        case FieldType::U16: {
            uint16_t number;
            std::memcpy(&number, source, sizeof(number));
            return number;
        }
        case FieldType::U32: {
            uint32_t number;
            std::memcpy(&number, source, sizeof(number));
            return number;
        }
        case FieldType::I32: {
            int32_t number;
            std::memcpy(&number, source, sizeof(number));
            return number;
        }
        case FieldType::F32: {
            float number;
            std::memcpy(&number, source, sizeof(number));
            return number;
        }
    }
    return nullptr;
}

size_t ElementSize(FieldType type) {
    switch (type) {
        case FieldType::U8:
            return 1;
        case FieldType::U16:
            return 2;
        // U32, I32 and F32 all take 4 bytes.
        default:
            return 4;
    }
}

// Works on bytes because the offsets are in bytes. The result is only meaningful together with the
// type and count of the same `field`.
uint8_t* FieldAddress(FrameMeta& meta, const FieldSpec& field) {
    uint8_t* base = field.record == Record::Input ? reinterpret_cast<uint8_t*>(&meta.input)
                                                  : reinterpret_cast<uint8_t*>(&meta.ae);
    return base + field.offset;
}

// A value as an error line shows it: scalars as written, lists and objects by their size only.
// Their text could be as long as the line, and printing it recurses once per level of nesting,
// which a line of a hundred thousand brackets turns into a stack overflow.
std::string Shown(const nlohmann::json& value) {
    if (value.is_array()) {
        return "a list of " + std::to_string(value.size()) + " elements";
    }
    if (value.is_object()) {
        return "an object of " + std::to_string(value.size()) + " keys";
    }
    constexpr size_t kLongest = 60;
    // The replace handler puts a substitute character where a string holds invalid UTF-8; the
    // default handler would throw while the error line is being built.
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return text.size() <= kLongest ? text : text.substr(0, kLongest) + "...";
}

// Returns null for an unknown name. faceNum and faceRect are not in the table, so ApplyMetaObject
// has to test for them before it calls this.
const FieldSpec* FindField(const std::string& name) {
    for (const FieldSpec& field : kFields) {
        if (name == field.name) {
            return &field;
        }
    }
    return nullptr;
}

// Elements are stored as they are checked, so a bad element 5 leaves elements 0 to 4 already
// written. The caller therefore passes its working copy and drops it on failure.
bool ApplyField(const FieldSpec& field, const nlohmann::json& value, FrameMeta& meta, std::string& error) {
    uint8_t* target = FieldAddress(meta, field);
    if (field.count == 1) {
        if (!StoreElement(value, field.type, target)) {
            error = std::string("expected ") + TypeText(field.type) + ", got " + Shown(value);
            return false;
        }
        return true;
    }
    // A list must have exactly the array's length; a shorter one is not padded.
    if (!value.is_array() || value.size() != field.count) {
        error =
            "expected a list of " + std::to_string(field.count) + " elements, each " + TypeText(field.type);
        return false;
    }
    for (uint32_t i = 0; i < field.count; ++i) {
        // The step is the element size in bytes: element 3 of gtmCurve, a U16 array, lies 6 bytes
        // in.
        if (!StoreElement(value[i], field.type, target + i * ElementSize(field.type))) {
            error = "element " + std::to_string(i) + ": expected " + TypeText(field.type) + ", got " +
                    Shown(value[i]);
            return false;
        }
    }
    return true;
}

bool ApplyFaceRect(const nlohmann::json& value, FrameMeta& meta, std::string& error) {
    if (!value.is_array() || value.size() > KORVEL_MAX_FACES) {
        error = "expected a list of up to 10 rectangles";
        return false;
    }
    static const char* const kSides[] = {"left", "top", "width", "height"};
    // Starts zeroed and is copied as a whole at the end, so a list of two rectangles also clears
    // the remaining slots instead of leaving older faces in them.
    KorvelFaceRect rects[KORVEL_MAX_FACES] = {};
    for (size_t i = 0; i < value.size(); ++i) {
        const nlohmann::json& rect = value[i];
        uint32_t sides[4] = {};
        for (int side = 0; side < 4; ++side) {
            const nlohmann::json* element = nullptr;
            // Both forms need exactly four entries. In a list the position decides the side; in an
            // object the name does, and since all four names must be found, there is no room for
            // an extra key.
            if (rect.is_array() && rect.size() == 4) {
                element = &rect[side];
            } else if (rect.is_object() && rect.size() == 4 && rect.contains(kSides[side])) {
                element = &rect[kSides[side]];
            }
            // A null element means a wrong shape or a missing name, and shares its message with a
            // side that is not an unsigned 32-bit integer.
            if (element == nullptr ||
                !StoreElement(*element, FieldType::U32, reinterpret_cast<uint8_t*>(&sides[side]))) {
                error = "rectangle " + std::to_string(i) +
                        ": expected {\"left\",\"top\",\"width\",\"height\"} or [left, top, width, height] "
                        "of unsigned 32-bit integers, got " +
                        Shown(rect);
                return false;
            }
        }
        rects[i] = KorvelFaceRect{sides[0], sides[1], sides[2], sides[3]};
    }
    std::memcpy(meta.faces.faceRect, rects, sizeof(rects));
    return true;
}

}  // namespace

bool ApplyMetaObject(const nlohmann::json& object, FrameMeta& meta, std::string& error) {
    if (!object.is_object()) {
        error = "expected a JSON object, got " + Shown(object);
        return false;
    }
    // If gain is bad after expo was stored, both changes are lost with this copy.
    FrameMeta result = meta;
    bool hasFaceNum = false;
    for (auto item = object.begin(); item != object.end(); ++item) {
        const std::string& key = item.key();
        std::string detail;
        bool ok = true;
        if (key == "faceNum") {
            hasFaceNum = true;
            // The count is checked only as a U32, not against KORVEL_MAX_FACES, so code that loops
            // over faceRect has to bound it itself, as NoteHandedMeta does.
            ok =
                StoreElement(item.value(), FieldType::U32, reinterpret_cast<uint8_t*>(&result.faces.faceNum));
            if (!ok) {
                detail = std::string("expected ") + TypeText(FieldType::U32) + ", got " + Shown(item.value());
            }
        } else if (key == "faceRect") {
            ok = ApplyFaceRect(item.value(), result, detail);
        } else if (const FieldSpec* field = FindField(key)) {
            ok = ApplyField(*field, item.value(), result, detail);
        } else {
            error = "key \"" + key + "\": not a field of the input records";
            return false;
        }
        if (!ok) {
            // The parts join into lines such as: key "awb": element 1: expected a signed 32-bit
            // integer, got "x".
            error = "key \"" + key + "\": " + detail;
            return false;
        }
    }
    // A given faceNum wins over the length of the list: faceNum 1 with three rectangles stays 1.
    // Without it, three rectangles set 3 and an empty list sets 0. Deciding after the loop keeps
    // this independent of the order of the keys.
    if (!hasFaceNum && object.contains("faceRect")) {
        result.faces.faceNum = static_cast<uint32_t>(object["faceRect"].size());
    }
    meta = result;
    return true;
}

nlohmann::json MetaToJson(const FrameMeta& meta) {
    nlohmann::json object = nlohmann::json::object();
    // FieldAddress takes a non-const FrameMeta, so the table fields are read from a copy.
    FrameMeta copy = meta;
    for (const FieldSpec& field : kFields) {
        const uint8_t* source = FieldAddress(copy, field);
        if (field.count == 1) {
            object[field.name] = LoadElement(field.type, source);
            continue;
        }
        nlohmann::json list = nlohmann::json::array();
        for (uint32_t i = 0; i < field.count; ++i) {
            list.push_back(LoadElement(field.type, source + i * ElementSize(field.type)));
        }
        object[field.name] = list;
    }
    // Written out explicitly because the list below holds every slot, used or not; without this
    // key, ApplyMetaObject would take the full list length as the face count.
    object["faceNum"] = meta.faces.faceNum;
    nlohmann::json rects = nlohmann::json::array();
    for (const KorvelFaceRect& rect : meta.faces.faceRect) {
        // Four numbers in braces become a list, the [left, top, width, height] form that
        // ApplyFaceRect reads back.
        rects.push_back({rect.left, rect.top, rect.width, rect.height});
    }
    object["faceRect"] = rects;
    return object;
}

}  // namespace KorvelSim
