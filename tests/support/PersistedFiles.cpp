/*
 * Gives tests raw access to the two persisted files and clears them away, along with temporaries
 * sharing their prefix. DataFolderAway renames the whole folder and back; while it is gone, reads
 * come back empty and Strays finds nothing.
 */
#include "PersistedFiles.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "TestPaths.h"

namespace KorvelTest {
namespace {

std::string DataDir() { return std::string(kTestDeviceRoot) + "/data/vendor/camera"; }

}  // namespace

std::string PersistedFiles::FacePath() { return DataDir() + "/korvel_face_info.txt"; }

std::string PersistedFiles::CurvePath() { return DataDir() + "/korvel_curves.txt"; }

std::vector<uint8_t> PersistedFiles::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that failed to open yields no characters, hence the empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PersistedFiles::Write(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

bool PersistedFiles::Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::vector<std::string> PersistedFiles::Strays() {
    std::vector<std::string> names;
    DIR* dir = opendir(DataDir().c_str());
    if (dir == nullptr) {
        return names;
    }
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != ".." && name != "img" && name != "korvel_face_info.txt" &&
            name != "korvel_curves.txt") {
            names.push_back(name);
        }
    }
    closedir(dir);
    return names;
}

void PersistedFiles::RemoveAll() {
    for (const std::string& path : {FacePath(), CurvePath()}) {
        // A test may leave an empty directory at one of these paths. rmdir takes that case and
        // fails on a regular file, which remove then deletes.
        if (rmdir(path.c_str()) != 0) {
            std::remove(path.c_str());
        }
    }
    for (const std::string& name : Strays()) {
        // Other stray names are left in place, so Strays keeps reporting them.
        if (name.rfind("korvel_", 0) == 0) {
            std::remove((DataDir() + "/" + name).c_str());
        }
    }
}

DataFolderAway::DataFolderAway()
    : moved_(std::rename(DataDir().c_str(), (DataDir() + ".away").c_str()) == 0) {}

DataFolderAway::~DataFolderAway() {
    if (moved_) {
        std::rename((DataDir() + ".away").c_str(), DataDir().c_str());
    }
}

}  // namespace KorvelTest
