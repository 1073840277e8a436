// Reads a device's debug-dump folder back: the file names, the run info files and the raw tensors,
// grouped into runs (time text, frame number, camera type) and ordered by time text and frame.
// Nothing here touches the library; every problem becomes one line naming the file.
#ifndef KORVEL_SIM_REPLAY_DUMP_FOLDER_H
#define KORVEL_SIM_REPLAY_DUMP_FOLDER_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace KorvelSim {

enum class DumpFileKind { INFO, OUT_CURVES, TENSOR };
enum class DumpElement { UINT8, FLOAT32, UINT16 };

// What a dump file's name says.
struct DumpName {
    DumpFileKind kind = DumpFileKind::INFO;
    std::string timeText;  // YYYYMMDD_HHMMSS
    uint32_t frame = 0;
    // Tensors only.
    std::string label;  // Ipu_TmcIn1, Ipu_TmcIn2, Ipu_TmcOut, Ipu_TmcInFace
    int32_t rows = 0;
    int32_t columns = 0;
    DumpElement element = DumpElement::UINT8;
    uint32_t cameraType = 0;
};

// False for a name the library does not write; `why` then says what is wrong with it.
bool ParseDumpName(const std::string& fileName, DumpName& name, std::string& why);
size_t DumpElementBytes(DumpElement element);
const char* DumpElementText(DumpElement element);

struct DumpFace {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The run info file: every single value and list by its key, as text, and the face list.
struct DumpInfo {
    std::map<std::string, std::string> values;
    std::map<std::string, std::vector<std::string>> lists;
    std::vector<DumpFace> faces;
    uint32_t faceNum = 0;

    bool Has(const std::string& key) const { return values.count(key) != 0; }
    const std::string& Text(const std::string& key) const;
};

// False with `why` for text that is not a whole info file (torn, foreign or damaged): the first
// missing key or the first line that does not belong.
bool ParseDumpInfo(const std::string& text, DumpInfo& info, std::string& why);

// Checked readers of the info file's values; false when the key is absent or not a number.
bool InfoInteger(const DumpInfo& info, const std::string& key, int64_t& value);
bool InfoFloat(const DumpInfo& info, const std::string& key, float& value);

struct DumpTensor {
    std::string fileName;
    std::string path;
    DumpName name;
    uint64_t size = 0;           // rows x columns elements, in bytes; the file's size when read
    std::vector<uint8_t> bytes;  // as dumped; empty for the image input, read when needed
};

// The tensor's contents: `bytes`, or for the image input the file read now. False when the file
// can no longer be read whole.
bool LoadTensor(const DumpTensor& tensor, std::vector<uint8_t>& bytes);

// One network run of one handle.
struct DumpRun {
    std::string timeText;
    uint32_t frame = 0;
    uint32_t cameraType = 0;
    std::string infoFileName;  // empty when the folder holds none for this run
    bool infoUsable = false;
    DumpInfo info;
    std::map<std::string, DumpTensor> tensors;  // by label
    std::vector<std::string> problems;          // each names its file

    const DumpTensor* Tensor(const std::string& label) const;
};

struct DumpFolder {
    std::vector<DumpRun> runs;          // by time text, then frame, then camera type
    std::vector<std::string> problems;  // files that belong to no run (foreign, unreadable)
};

// False only when the folder cannot be listed; damaged files become problems.
bool ReadDumpFolder(const std::string& folder, DumpFolder& dumps, std::string& error);

}  // namespace KorvelSim

#endif
