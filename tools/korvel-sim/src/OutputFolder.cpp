#include "OutputFolder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace KorvelSim {
namespace {

constexpr const char* kStagingPrefix = ".partial-";

bool IsOurOutput(const std::string& name) {
    for (const char* fixed :
         {kCurvesCsvName, kToneCurvesName, kToneMapName, kSaturationCurvesName, kPeriodNetworkName}) {
        if (name == fixed) {
            return true;
        }
    }
    const std::string prefix = kPreviewPrefix;
    const bool preview = name.rfind(prefix, 0) == 0 && name.size() > prefix.size() + 4 &&
                         name.compare(name.size() - 4, 4, ".png") == 0;
    return preview || name.rfind(kStagingPrefix, 0) == 0;
}

}  // namespace

bool OutputFolder::Prepare(const std::string& dir, std::string& error) {
    mDir = dir;
    std::error_code code;
    std::filesystem::create_directories(dir, code);
    if (code || !std::filesystem::is_directory(dir, code)) {
        error = "cannot create output folder " + dir;
        return false;
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir, code)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(code) && IsOurOutput(name)) {
            std::filesystem::remove(entry.path(), code);
        }
    }
    return true;
}

std::string OutputFolder::Stage(const std::string& name) {
    mStaged.push_back(name);
    return mDir + "/" + kStagingPrefix + name;
}

bool OutputFolder::Commit(std::string& error) {
    for (const std::string& name : mStaged) {
        const std::string staged = mDir + "/" + kStagingPrefix + name;
        if (std::rename(staged.c_str(), (mDir + "/" + name).c_str()) != 0) {
            error = "cannot write " + mDir + "/" + name;
            Discard();
            for (const std::string& done : mCommitted) {
                std::remove((mDir + "/" + done).c_str());
            }
            mCommitted.clear();
            return false;
        }
        mCommitted.push_back(name);
    }
    mStaged.clear();
    return true;
}

void OutputFolder::Discard() {
    for (const std::string& name : mStaged) {
        std::remove((mDir + "/" + kStagingPrefix + name).c_str());
    }
    mStaged.clear();
}

}  // namespace KorvelSim
