// The debug-dump folder of the tests' device tree: lists, reads and clears what the library wrote
// there, and can take the folder away for a test (it is put back by the destructor).
#ifndef KORVEL_TESTS_SUPPORT_DUMP_FOLDER_H
#define KORVEL_TESTS_SUPPORT_DUMP_FOLDER_H

#include <cstdint>
#include <string>
#include <vector>

namespace KorvelTest {

class DumpFolder {
public:
    DumpFolder();   // empties the folder (creating it when missing)
    ~DumpFolder();  // empties it again and makes sure it exists
    DumpFolder(const DumpFolder&) = delete;
    DumpFolder& operator=(const DumpFolder&) = delete;

    static std::string Path();
    // Names (without the folder) of the files in it, sorted.
    std::vector<std::string> Files() const;
    std::string ReadText(const std::string& name) const;
    std::vector<uint8_t> ReadBytes(const std::string& name) const;
    void Clear() const;
    void Remove() const;  // deletes the folder itself
};

}  // namespace KorvelTest

#endif
