// The face-info and curve files of the tests' device tree: raw access for the tests, and removal
// of both (and of any temporary left beside them) on construction and destruction.
#ifndef KORVEL_TESTS_SUPPORT_PERSISTED_FILES_H
#define KORVEL_TESTS_SUPPORT_PERSISTED_FILES_H

#include <cstdint>
#include <string>
#include <vector>

namespace KorvelTest {

class PersistedFiles {
public:
    PersistedFiles() { RemoveAll(); }
    ~PersistedFiles() { RemoveAll(); }
    PersistedFiles(const PersistedFiles&) = delete;
    PersistedFiles& operator=(const PersistedFiles&) = delete;

    static std::string FacePath();
    static std::string CurvePath();
    static std::vector<uint8_t> Read(const std::string& path);  // empty when missing
    static void Write(const std::string& path, const void* data, size_t size);
    static bool Exists(const std::string& path);
    // Names in the data folder other than the two files and the dump folder.
    static std::vector<std::string> Strays();
    static void RemoveAll();
};

// The data folder moved aside for its lifetime, so that no file can be made there (permissions
// do not stop a test that runs as root).
class DataFolderAway {
public:
    DataFolderAway();
    ~DataFolderAway();
    DataFolderAway(const DataFolderAway&) = delete;
    DataFolderAway& operator=(const DataFolderAway&) = delete;
    bool Moved() const { return moved_; }

private:
    bool moved_;
};

}  // namespace KorvelTest

#endif
