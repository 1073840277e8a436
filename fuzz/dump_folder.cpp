// The replay's dump-folder reader: the first line of the input is a file name, the rest that
// file's contents. The name and the text are parsed on their own, then the file is read back as
// the only one of a dump folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzFiles.h"
#include "replay/DumpFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::string name = input.substr(0, newline);
    const std::string contents = newline == std::string::npos ? std::string() : input.substr(newline + 1);

    KorvelSim::DumpName parsed;
    std::string why;
    KorvelSim::ParseDumpName(name, parsed, why);
    KorvelSim::DumpInfo info;
    if (KorvelSim::ParseDumpInfo(contents, info, why) && info.faces.size() > info.faceNum) {
        KorvelFuzz::Finding("more faces read than the file counts");
    }

    // Only names a file system takes as one entry of the folder.
    if (name.empty() || name.size() > 200 || name == "." || name == ".." ||
        name.find_first_of(std::string("/\0", 2)) != std::string::npos) {
        return 0;
    }
    const std::filesystem::path folder = KorvelFuzz::ScratchPath("dumps");
    std::error_code code;
    std::filesystem::remove_all(folder, code);
    std::filesystem::create_directories(folder, code);
    KorvelFuzz::WriteFile((folder / name).string(), contents);
    KorvelSim::DumpFolder dumps;
    std::string error;
    if (!KorvelSim::ReadDumpFolder(folder.string(), dumps, error)) {
        KorvelFuzz::Finding("a folder that exists could not be read");
    }
    for (const KorvelSim::DumpRun& run : dumps.runs) {
        for (const auto& [label, tensor] : run.tensors) {
            const size_t expected = static_cast<size_t>(tensor.name.rows) *
                                    static_cast<size_t>(tensor.name.columns) *
                                    KorvelSim::DumpElementBytes(tensor.name.element);
            std::vector<uint8_t> bytes;
            if (tensor.size != expected || !KorvelSim::LoadTensor(tensor, bytes) ||
                bytes.size() != expected) {
                KorvelFuzz::Finding("a tensor of another size than its name gives was kept");
            }
        }
    }
    return 0;
}
