/*
 * Reads a folder of dump files back into runs, a run being one time text, frame number and camera
 * type with its tensors, info record and problems. ReadDumpFolder sorts the names, takes each
 * apart with ParseDumpName, checks tensor files against the size their name gives and parses info
 * files with ParseDumpInfo. An info file names its camera type only in its content, so info files
 * are collected first and joined to the runs once the whole folder has been seen. A bad file
 * becomes a problem entry and reading goes on; a folder that is missing or cannot be listed fails
 * the call. Image tensors keep only path and size until LoadTensor fetches their bytes.
 */
#include "replay/DumpFolder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

namespace KorvelSim {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefix = "korVel_";
constexpr const char* kInfoSuffix = "_CTmcInfo.yaml";
constexpr const char* kOutCurvesSuffix = "_CTmcOutInfo.yaml";
// An info file has to carry exactly this number; ParseInfoLines refuses any other.
constexpr int32_t kDumpCodeVersion = 20240307;
// Far above the largest tensor a network has (a 50 MP image input is under 100 MB only with an
// odd configuration); a foreign file of that size is not read whole.
constexpr uint64_t kTensorBytesMax = uint64_t{256} << 20;
// An info file above 1 MiB is reported as a problem without being read.
constexpr uint64_t kInfoBytesMax = uint64_t{1} << 20;

// Ties a tensor label to the one extension its files may have; ParseTensorTail refuses a known
// label with another label's extension.
struct DumpKind {
    const char* label;
    const char* extension;
};
constexpr DumpKind kLabels[] = {
    {"Ipu_TmcIn1", ".idat"}, {"Ipu_TmcIn2", ".gdat"}, {"Ipu_TmcOut", ".odat"}, {"Ipu_TmcInFace", ".fdat"}};

// The info file's keys in the order the library writes them, with the length of each list (0 for
// a single value). faceRect is a heading followed by the face blocks.
struct InfoKey {
    const char* key;
    size_t listLength;
};
// This table is also the list of required keys: ParseInfoLines wants each one exactly once and
// refuses a key that is not here. Adding an entry therefore makes info files without that key
// fail. The order in the file is not checked.
constexpr InfoKey kInfoKeys[] = {
    {"faceNum", 0},    {"faceRect", 0},       {"masterAIEnable", 0}, {"aiType", 0},      {"vividType", 0},
    {"sdType", 0},     {"aeLV", 0},           {"manualAERatio", 0},  {"captureMode", 0}, {"cameraType", 0},
    {"expo", 0},       {"gain", 0},           {"shortExpo", 0},      {"shortGain", 0},   {"averLum", 0},
    {"gtmRatio", 0},   {"aeToneDrcGain", 0},  {"touchAE", 0},        {"zoomRatio", 0},   {"distance", 0},
    {"oeRatio", 0},    {"oeGain", 0},         {"gtmCurve", 129},     {"atrCurve", 257},  {"aeCurve", 257},
    {"LastTms", 65},   {"LastCsp", 17},       {"LastCsn", 17},       {"luxIndex", 0},    {"cct", 0},
    {"awb", 3},        {"amsSpecCh8Ori", 10}, {"cam2std", 9},        {"ccm", 18},        {"rawWidth", 0},
    {"rawHeight", 0},  {"cropLeft", 0},       {"cropTop", 0},        {"cropWidth", 0},   {"cropHeight", 0},
    {"ModelName", 0},  {"NnInputNum", 0},     {"NnAccuracy", 0},     {"inputScale1", 0}, {"inputOffset1", 0},
    {"NnHardWare", 0}, {"DumpCodeVersion", 0}};
// The most face blocks an info file lists, even when faceNum is larger.
constexpr uint32_t kFacesListed = 10;

const InfoKey* FindInfoKey(const std::string& key) {
    for (const InfoKey& entry : kInfoKeys) {
        if (key == entry.key) {
            return &entry;
        }
    }
    return nullptr;
}

// rfind with position 0 can match only at the very start, so the rest of the text is not searched.
bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Plain decimal digits only, as the library writes them; false for an empty or too long text.
bool ParseUnsigned(const std::string& text, uint64_t limit, uint64_t& value) {
    // Nineteen digits at most reach 9999999999999999999, which still fits in 64 bits, so the sum
    // below cannot overflow before the limit is checked.
    if (text.empty() || text.size() > 19) {
        return false;
    }
    value = 0;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    // `value` is already overwritten when the limit is exceeded, so callers may use it only after
    // true.
    return value <= limit;
}

// Reads the next "_<tag><digits>" piece of a tensor name; rows and columns may be negative (they
// pass through a signed 16-bit value).
bool TakeNumber(const std::string& name, size_t& at, const std::string& tag, bool allowMinus,
                int64_t& value) {
    // On success `at` ends up behind the last digit, ready for the next piece: with tag "_H",
    // "_H-12_W3" gives -12 and leaves `at` on "_W3". On failure `at` may already have moved past
    // the tag, so the caller has to give up on the name.
    if (name.compare(at, tag.size(), tag) != 0) {
        return false;
    }
    at += tag.size();
    bool negative = allowMinus && at < name.size() && name[at] == '-';
    if (negative) {
        ++at;
    }
    size_t end = at;
    while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end])) != 0) {
        ++end;
    }
    uint64_t magnitude = 0;
    // A tag without digits fails here, as ParseUnsigned refuses an empty text. The 32-bit limit
    // leaves room in int64_t for the negated value.
    if (!ParseUnsigned(name.substr(at, end - at), UINT32_MAX, magnitude)) {
        return false;
    }
    at = end;
    value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

bool IsTimeText(const std::string& text) {
    // Year (at least four digits), month, day, "_", hour, minute, second.
    const size_t underscore = text.find('_');
    // Eight digits, an underscore and six digits make 15 characters: the underscore is at 8, and
    // 15 - 8 - 1 = 6 digits follow. Only this shape is checked, not whether month or hour are in
    // range.
    if (underscore == std::string::npos || underscore < 8 || text.size() - underscore - 1 != 6) {
        return false;
    }
    return std::all_of(
               text.begin(), text.end(),
               [&](char c) { return c == '_' || std::isdigit(static_cast<unsigned char>(c)) != 0; }) &&
           std::count(text.begin(), text.end(), '_') == 1;
}

// Parses a tensor name from its label on; `at` has to stand on the label's first character.
// "Ipu_TmcIn2_H1_W48_float32_Tp0.gdat" yields the label, 1 row, 48 columns, float32 and camera
// type 0, and leaves ".gdat" to compare with the label's extension. `parsed` may be partly filled
// on failure.
bool ParseTensorTail(const std::string& name, size_t at, DumpName& parsed, std::string& why) {
    const DumpKind* kind = nullptr;
    for (const DumpKind& candidate : kLabels) {
        const std::string label = candidate.label;
        // "Ipu_TmcIn1" must not swallow the start of "Ipu_TmcInFace": the label ends at "_H".
        if (name.compare(at, label.size() + 2, label + "_H") == 0) {
            kind = &candidate;
        }
    }
    if (kind == nullptr) {
        why = "unknown tensor label";
        return false;
    }
    parsed.label = kind->label;
    at += parsed.label.size();
    int64_t rows = 0;
    int64_t columns = 0;
    int64_t camera = 0;
    if (!TakeNumber(name, at, "_H", true, rows) || !TakeNumber(name, at, "_W", true, columns)) {
        why = "no _H rows _W columns";
        return false;
    }
    struct ElementType {
        const char* tag;
        DumpElement element;
    };
    constexpr ElementType types[] = {
        {"_uint8", DumpElement::UINT8}, {"_float32", DumpElement::FLOAT32}, {"_uint16", DumpElement::UINT16}};
    bool typed = false;
    for (const ElementType& type : types) {
        // The match includes "_Tp" so that the type name has to be complete, but `at` moves past
        // the type alone, because TakeNumber below expects to find "_Tp" itself.
        const std::string tag = std::string(type.tag) + "_Tp";
        if (name.compare(at, tag.size(), tag) == 0) {
            parsed.element = type.element;
            at += std::string(type.tag).size();
            typed = true;
            break;
        }
    }
    if (!typed || !TakeNumber(name, at, "_Tp", false, camera)) {
        why = "no element type (uint8, float32, uint16) and _Tp camera type";
        return false;
    }
    // Compares all that is left, so nothing may stand between the camera type and the extension or
    // after it.
    if (name.substr(at) != kind->extension) {
        why = std::string("a ") + kind->label + " dump ends in " + kind->extension;
        return false;
    }
    parsed.kind = DumpFileKind::TENSOR;
    parsed.rows = static_cast<int32_t>(rows);
    parsed.columns = static_cast<int32_t>(columns);
    parsed.cameraType = static_cast<uint32_t>(camera);
    return true;
}

// Reads a whole file unless it is larger than `limit`, in which case nothing is read and
// `tooLarge` is set. `ok` is true only if as many bytes arrived as the size query announced, so a
// file that shrinks in between counts as failed. If the size query itself fails, both flags are
// false.
std::string ReadText(const fs::path& path, uint64_t limit, bool& tooLarge, bool& ok) {
    std::error_code code;
    const uint64_t size = fs::file_size(path, code);
    tooLarge = !code && size > limit;
    ok = false;
    if (code || tooLarge) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<size_t>(size), '\0');
    in.read(&text[0], static_cast<std::streamsize>(size));
    ok = static_cast<uint64_t>(in.gcount()) == size;
    return text;
}

// Splits a list line " [a, b, c, ]" into its elements.
bool SplitList(const std::string& line, std::vector<std::string>& items) {
    if (!StartsWith(line, " [") || !EndsWith(line, "]")) {
        return false;
    }
    // Drops the leading " [" and the closing "]". " [1, 2, ]" has 9 characters, so 6 remain, "1,
    // 2, ", which split into "1" and "2". " []" gives no items and still succeeds; the caller
    // checks the count.
    std::string body = line.substr(2, line.size() - 3);
    items.clear();
    size_t start = 0;
    while (start < body.size()) {
        const size_t comma = body.find(", ", start);
        if (comma == std::string::npos) {
            return false;  // every element is followed by ", "
        }
        items.push_back(body.substr(start, comma - start));
        start = comma + 2;
    }
    return true;
}

// Declared ahead because ParseDumpInfo calls it before its definition, which stands in a second
// unnamed namespace block; within one source file both blocks are the same namespace.
bool ParseInfoLines(const std::string& text, DumpInfo& info, std::string& why);

}  // namespace

// ReadDumpFolder multiplies this by rows and columns to get the file size a name promises; uint8
// takes the default branch.
size_t DumpElementBytes(DumpElement element) {
    switch (element) {
        case DumpElement::FLOAT32:
            return 4;
        case DumpElement::UINT16:
            return 2;
        default:
            return 1;
    }
}

const char* DumpElementText(DumpElement element) {
    switch (element) {
        case DumpElement::FLOAT32:
            return "float32";
        case DumpElement::UINT16:
            return "uint16";
        default:
            return "uint8";
    }
}

// Takes a file name apart without opening the file. It expects the prefix, the time text and the
// frame number, followed by one of the two info endings or a tensor description. `name` is reset
// first and may be partly filled on failure, when `why` tells what did not fit.
bool ParseDumpName(const std::string& fileName, DumpName& name, std::string& why) {
    name = DumpName{};
    if (!StartsWith(fileName, kPrefix)) {
        why = "the name does not start with korVel_";
        return false;
    }
    size_t at = std::string(kPrefix).size();
    // The first "_f" has to be the frame mark. "_float32" starts with the same two characters but
    // comes later in a proper name; if the mark is missing, the text before "_float32" holds
    // letters and IsTimeText refuses it.
    const size_t frameMark = fileName.find("_f", at);
    if (frameMark == std::string::npos || !IsTimeText(fileName.substr(at, frameMark - at))) {
        why = "no time text YYYYMMDD_HHMMSS and _f frame number";
        return false;
    }
    name.timeText = fileName.substr(at, frameMark - at);
    at = frameMark;
    int64_t frame = 0;
    if (!TakeNumber(fileName, at, "_f", false, frame)) {
        why = "no frame number after _f";
        return false;
    }
    name.frame = static_cast<uint32_t>(frame);
    const std::string rest = fileName.substr(at);
    if (rest == kInfoSuffix) {
        name.kind = DumpFileKind::INFO;
        return true;
    }
    if (rest == kOutCurvesSuffix) {
        name.kind = DumpFileKind::OUT_CURVES;
        return true;
    }
    if (!StartsWith(rest, "_")) {
        why = "nothing the library writes follows the frame number";
        return false;
    }
    // The "_" just checked is skipped, because the labels in kLabels start without one.
    return ParseTensorTail(fileName, at + 1, name, why);
}

// A missing key gives a reference to a static empty string, so the result can be held as a
// reference either way. A missing key and an empty value look the same to the caller.
const std::string& DumpInfo::Text(const std::string& key) const {
    static const std::string empty;
    auto found = values.find(key);
    return found == values.end() ? empty : found->second;
}

// Wraps ParseInfoLines only to mark the reason when the text does not end in a newline. `info` may
// be partly filled after a failure.
bool ParseDumpInfo(const std::string& text, DumpInfo& info, std::string& why) {
    if (!ParseInfoLines(text, info, why)) {
        // A file cut short by a full disk or a copy breaks off inside its last line.
        if (!text.empty() && text.back() != '\n') {
            why = "cut short (torn?): " + why;
        }
        return false;
    }
    return true;
}

namespace {

// Walks the lines once, telling apart face lines, which start with "- " or two blanks, and "key:"
// lines. A value or list on a line of its own is consumed together with its key. Checks that need
// the whole file follow the loop: all keys present, a final newline, the face count and the
// version.
bool ParseInfoLines(const std::string& text, DumpInfo& info, std::string& why) {
    info = DumpInfo{};
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    std::vector<std::string> seen;
    // Records a key and refuses unknown or repeated ones. It sets `why` without the line number,
    // which the caller puts in front.
    auto keyLine = [&](const std::string& key) -> bool {
        if (FindInfoKey(key) == nullptr) {
            why = "unexpected key '" + key + "'";
            return false;
        }
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
            why = "key '" + key + "' twice";
            return false;
        }
        seen.push_back(key);
        return true;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string lineTag = "line " + std::to_string(i + 1) + ": ";
        // "- left: " opens a new face, and the top, height and width lines after it go to the face
        // opened last. The prefix has 8 characters, hence the substr.
        if (StartsWith(line, "- left: ")) {
            info.faces.emplace_back();
            uint64_t value = 0;
            if (!ParseUnsigned(line.substr(8), UINT32_MAX, value)) {
                why = lineTag + "face left is not a number";
                return false;
            }
            info.faces.back().left = static_cast<uint32_t>(value);
            continue;
        }
        bool faceField = false;
        for (const char* field : {"  top: ", "  height: ", "  width: "}) {
            if (!StartsWith(line, field)) {
                continue;
            }
            uint64_t value = 0;
            // Without an open face there is no element for back() to return, so a field line
            // before any "- left: " has to be refused first.
            if (info.faces.empty() ||
                !ParseUnsigned(line.substr(std::string(field).size()), UINT32_MAX, value)) {
                why = lineTag + "face field outside a face or not a number";
                return false;
            }
            DumpFace& face = info.faces.back();
            // The conditional below yields the member itself, not a copy, so the assignment stores
            // into the face field whose prefix matched.
            const std::string name = field;
            (name == "  top: "      ? face.top
             : name == "  height: " ? face.height
                                    : face.width) = static_cast<uint32_t>(value);
            faceField = true;
        }
        if (faceField) {
            continue;
        }
        // Only the first colon splits the line, so a value may contain further colons.
        const size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) {
            why = lineTag + "not 'key: value'";
            return false;
        }
        const std::string key = line.substr(0, colon);
        const std::string after = line.substr(colon + 1);
        if (!keyLine(key)) {
            why = lineTag + why;
            return false;
        }
        const InfoKey* infoKey = FindInfoKey(key);
        if (infoKey->listLength > 0) {
            std::vector<std::string> items;
            // A list key stands as "key: " with one trailing blank, and its elements are on the
            // next line.
            if (after != " " || i + 1 >= lines.size() || !SplitList(lines[i + 1], items)) {
                why = lineTag + "'" + key + "' is not followed by a list line";
                return false;
            }
            if (items.size() != infoKey->listLength) {
                why = lineTag + "'" + key + "' holds " + std::to_string(items.size()) + " values, not " +
                      std::to_string(infoKey->listLength);
                return false;
            }
            info.lists[key] = items;
            // Skips the list line, which would otherwise be read as a key line and refused.
            ++i;
            continue;
        }
        // The heading only has to be empty; keyLine has already counted it as seen, and the face
        // blocks are handled by the branches above.
        if (key == "faceRect") {
            if (!after.empty()) {
                why = lineTag + "'faceRect:' stands alone";
                return false;
            }
            continue;
        }
        if (after.empty()) {
            // "key:" and the value on the next line after two blanks.
            if (i + 1 >= lines.size() || !StartsWith(lines[i + 1], "  ")) {
                why = lineTag + "'" + key + "' has no value";
                return false;
            }
            info.values[key] = lines[i + 1].substr(2);
            ++i;
            continue;
        }
        // A value on the key's own line needs one blank and at least one character after it.
        if (after.size() < 2 || after[0] != ' ') {
            why = lineTag + "'" + key + "' has no value";
            return false;
        }
        info.values[key] = after.substr(1);
    }
    // Names the first missing key in table order. As the library writes the keys in that order,
    // this shows where a shortened file breaks off.
    for (const InfoKey& entry : kInfoKeys) {
        if (std::find(seen.begin(), seen.end(), entry.key) == seen.end()) {
            why = seen.empty() ? "no info file keys" : std::string("ends before '") + entry.key + "' (torn?)";
            return false;
        }
    }
    // A file cut inside its very last value still has every key, and the shortened value could
    // pass as a number; the missing newline gives it away.
    if (text.empty() || text.back() != '\n') {
        why = "the last line is cut short";
        return false;
    }
    int64_t faceNum = 0;
    if (!InfoInteger(info, "faceNum", faceNum) || faceNum < 0) {
        why = "faceNum is not a count";
        return false;
    }
    info.faceNum = static_cast<uint32_t>(faceNum);
    // With faceNum 3 there must be 3 blocks; with faceNum 12 there must be min(12, 10) = 10.
    if (info.faces.size() != std::min<uint64_t>(info.faceNum, kFacesListed)) {
        why = "faceNum " + std::to_string(faceNum) + " but " + std::to_string(info.faces.size()) +
              " faces listed";
        return false;
    }
    int64_t version = 0;
    if (!InfoInteger(info, "DumpCodeVersion", version) || version != kDumpCodeVersion) {
        why = "DumpCodeVersion '" + info.Text("DumpCodeVersion") + "' is not " +
              std::to_string(kDumpCodeVersion);
        return false;
    }
    return true;
}

}  // namespace

// Reads a value as a whole number with an optional minus: "-5" is parsed as 5 and then negated.
// Missing keys, a plus sign, blanks and magnitudes above 2^32 give false and leave `value`
// untouched.
bool InfoInteger(const DumpInfo& info, const std::string& key, int64_t& value) {
    const std::string& text = info.Text(key);
    if (text.empty()) {
        return false;
    }
    const bool negative = text[0] == '-';
    uint64_t magnitude = 0;
    if (!ParseUnsigned(negative ? text.substr(1) : text, uint64_t{1} << 32, magnitude)) {
        return false;
    }
    value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

bool InfoFloat(const DumpInfo& info, const std::string& key, float& value) {
    const std::string& text = info.Text(key);
    // strtof would skip leading white space by itself, so it is refused here to keep the format
    // strict.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) != 0) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(text.c_str(), &end);
    // The number has to use up the whole text: "1.5" passes, "1.5x" does not. Texts such as "inf"
    // and "nan" pass too, as strtof accepts them.
    if (end != text.c_str() + text.size()) {
        return false;
    }
    value = parsed;
    return true;
}

// Copies the bytes if the tensor already holds them and otherwise reads its file, as for images.
// The file's size is checked again, since it may have changed after the folder was read: a longer
// file is refused by ReadText's limit, a shorter one by the final comparison. `bytes` is of use
// only after true.
bool LoadTensor(const DumpTensor& tensor, std::vector<uint8_t>& bytes) {
    if (tensor.bytes.size() == tensor.size) {
        bytes = tensor.bytes;
        return true;
    }
    bool tooLarge = false;
    bool ok = false;
    const std::string text = ReadText(tensor.path, tensor.size, tooLarge, ok);
    bytes.assign(text.begin(), text.end());
    return ok && bytes.size() == tensor.size;
}

// Null if the run has no usable dump of that label. The pointer goes into the run's own map, so it
// must not outlive the run.
const DumpTensor* DumpRun::Tensor(const std::string& label) const {
    auto found = tensors.find(label);
    return found == tensors.end() ? nullptr : &found->second;
}

bool ReadDumpFolder(const std::string& folder, DumpFolder& dumps, std::string& error) {
    dumps = DumpFolder{};
    std::error_code code;
    if (!fs::is_directory(folder, code)) {
        error = "dump folder " + folder + (fs::exists(folder, code) ? " is not a folder" : " does not exist");
        return false;
    }
    std::vector<std::string> names;
    // Stepped by hand with increment(code), because the ++ of a range-for throws on an error. A
    // failed step ends the loop and is reported below.
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        names.push_back(it->path().filename().string());
    }
    if (code) {
        error = "cannot list dump folder " + folder + ": " + code.message();
        return false;
    }
    // Makes the result independent of the directory's order and settles which of two dumps with
    // the same label is used: the first by name.
    std::sort(names.begin(), names.end());

    using RunKey = std::tuple<std::string, uint32_t, uint32_t>;  // time text, frame, camera type
    std::map<RunKey, DumpRun> runs;
    struct InfoFile {
        std::string fileName;
        bool usable = false;
        DumpInfo info;
        std::string why;
    };
    // Keyed without the camera type, which the file name does not carry.
    std::map<std::pair<std::string, uint32_t>, InfoFile> infos;
    for (const std::string& fileName : names) {
        const fs::path path = fs::path(folder) / fileName;
        DumpName name;
        std::string why;
        if (!fs::is_regular_file(path, code)) {
            dumps.problems.push_back(fileName + ": not a regular file, skipped");
            continue;
        }
        if (!ParseDumpName(fileName, name, why)) {
            dumps.problems.push_back(fileName + ": not a dump file (" + why + "), skipped");
            continue;
        }
        if (name.kind == DumpFileKind::OUT_CURVES) {
            continue;  // written by no step of a frame; the replay does not need it
        }
        bool tooLarge = false;
        bool ok = false;
        if (name.kind == DumpFileKind::INFO) {
            // The entry is made before the file is read, so an unreadable info file still reaches
            // its run, with the reason in `why`.
            InfoFile& entry = infos[{name.timeText, name.frame}];
            entry.fileName = fileName;
            const std::string text = ReadText(path, kInfoBytesMax, tooLarge, ok);
            if (!ok) {
                entry.why = tooLarge ? "larger than any info file" : "cannot be read";
            } else {
                entry.usable = ParseDumpInfo(text, entry.info, entry.why);
            }
            continue;
        }
        // The run is created before its tensor is checked, so that a refused file still has a run
        // to report its problem under.
        DumpRun& run = runs[RunKey{name.timeText, name.frame, name.cameraType}];
        run.timeText = name.timeText;
        run.frame = name.frame;
        run.cameraType = name.cameraType;
        // Two names can share run and label and differ in size or element type. Only accepted
        // tensors are in the map, so a dump refused earlier does not block a later good one.
        if (run.tensors.count(name.label) != 0) {
            run.problems.push_back(fileName + ": a second " + name.label + " dump of this run (" +
                                   run.tensors[name.label].fileName + " is used)");
            continue;
        }
        if (name.rows < 0 || name.columns < 0) {
            run.problems.push_back(fileName + ": negative size in the name (a size beyond 32767 wrapped)");
            continue;
        }
        // Computed in 64 bits, as rows times columns can exceed 32. A float32 tensor of 1 x 129
        // gives 1 * 129 * 4 = 516 bytes.
        const uint64_t expected = static_cast<uint64_t>(name.rows) * static_cast<uint64_t>(name.columns) *
                                  DumpElementBytes(name.element);
        // A folder holds many image dumps of a frame's size each: those are read when needed.
        const bool image = name.label == "Ipu_TmcIn1";
        std::error_code sizeCode;
        const uint64_t fileSize = fs::file_size(path, sizeCode);
        std::string bytes;
        if (!image) {
            // The limit is the expected size, so a file longer than its name promises is refused
            // without being read. A shorter one is read and caught by the size comparison below.
            bytes = ReadText(path, std::min(expected, kTensorBytesMax), tooLarge, ok);
        } else {
            // For an image the size on disk is compared instead, which needs no reading.
            ok = !sizeCode && fileSize == expected;
        }
        if (!ok || (!image && bytes.size() != expected)) {
            // Only a file shorter than promised is called torn; if its size cannot be found, it
            // counts as 0 bytes.
            const uint64_t actual = sizeCode ? 0 : fileSize;
            run.problems.push_back(fileName + ": " + std::to_string(actual) + " bytes, the name gives " +
                                   std::to_string(expected) + (actual < expected ? " (torn)" : ""));
            continue;
        }
        DumpTensor& tensor = run.tensors[name.label];
        tensor.fileName = fileName;
        tensor.path = path.string();
        tensor.name = name;
        tensor.size = expected;
        // Stays empty for an image, which is how LoadTensor knows that it has to read the file.
        tensor.bytes.assign(bytes.begin(), bytes.end());
    }

    // Each info file belongs to the run of its second and frame whose camera type it names; two
    // handles dumping in the same second and frame leave one info file, the last one written.
    for (auto& [key, entry] : infos) {
        int64_t camera = -1;
        // True only if the info file parsed and gives a camera type that is not negative;
        // otherwise the file cannot say which run it belongs to.
        const bool named = entry.usable && InfoInteger(entry.info, "cameraType", camera) && camera >= 0;
        std::vector<DumpRun*> candidates;
        for (auto& [runKey, run] : runs) {
            if (std::get<0>(runKey) == key.first && std::get<1>(runKey) == key.second) {
                candidates.push_back(&run);
            }
        }
        DumpRun* owner = nullptr;
        for (DumpRun* run : candidates) {
            // A named camera type has to match the run's. Without one, the info file goes to a run
            // only if there is a single candidate, since any choice among several would be a
            // guess.
            if (named ? run->cameraType == static_cast<uint32_t>(camera) : candidates.size() == 1) {
                owner = run;
            }
        }
        if (owner == nullptr) {
            const uint32_t cameraType = named ? static_cast<uint32_t>(camera) : 0;
            // With no owner found, the info file is filed under its own camera type, or 0 if it
            // names none. operator[] creates the run if there is none with that key, so an info
            // file without tensors still shows up in the result.
            owner = &runs[RunKey{key.first, key.second, cameraType}];
            owner->timeText = key.first;
            owner->frame = key.second;
            owner->cameraType = cameraType;
        }
        owner->infoFileName = entry.fileName;
        // The info is handed over even if parsing failed and may then be incomplete, so infoUsable
        // has to be checked before its values are used.
        owner->infoUsable = entry.usable;
        owner->info = std::move(entry.info);
        if (!entry.usable) {
            owner->problems.push_back(entry.fileName + ": " + entry.why);
        }
    }
    for (auto& [key, run] : runs) {
        // The run is kept despite the missing info file; its tensors can still be looked at.
        if (run.infoFileName.empty()) {
            run.problems.push_back("korVel_" + run.timeText + "_f" + std::to_string(run.frame) + kInfoSuffix +
                                   ": missing (camera type " + std::to_string(run.cameraType) +
                                   "), so this run's records are unknown");
        }
        // The map's order carries over: runs come out by time text, then frame, then camera type,
        // with numbers compared as numbers, so frame 2 precedes frame 10.
        dumps.runs.push_back(std::move(run));
    }
    return true;
}

}  // namespace KorvelSim
