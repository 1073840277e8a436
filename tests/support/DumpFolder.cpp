/*
 * Works on the dump folder directly through std::filesystem and caches nothing, so each call sees
 * what is on disk at that moment. Names returned by Files can be passed to ReadText and ReadBytes,
 * which add the folder path again.
 */
#include "DumpFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "TestPaths.h"

namespace KorvelTest {

namespace fs = std::filesystem;

DumpFolder::DumpFolder() {
    fs::create_directories(Path());
    Clear();
}

DumpFolder::~DumpFolder() {
    // Remove may have deleted the folder, so it is created again before clearing. The error_code
    // form is used because an exception leaving a destructor ends the program.
    std::error_code ignored;
    fs::create_directories(Path(), ignored);
    Clear();
}

std::string DumpFolder::Path() { return std::string(kTestDeviceRoot) + "/data/vendor/camera/img"; }

std::vector<std::string> DumpFolder::Files() const {
    std::vector<std::string> names;
    // With a missing folder the iterator starts at its end, and the list comes back empty.
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(Path(), error)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::string DumpFolder::ReadText(const std::string& name) const {
    std::ifstream in(Path() + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<uint8_t> DumpFolder::ReadBytes(const std::string& name) const {
    std::ifstream in(Path() + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void DumpFolder::Clear() const {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(Path(), error)) {
        fs::remove_all(entry.path(), error);
    }
}

void DumpFolder::Remove() const {
    std::error_code error;
    fs::remove_all(Path(), error);
}

}  // namespace KorvelTest
