/*
 * Manages a folder whose files appear under their final names only at the end of a run. Prepare
 * stores the path, Open creates the folder and clears old outputs, Stage hands out temporary
 * paths, and Commit renames them. The staged, committed and created-folder lists carry the state
 * between these calls and tell Discard, which the destructor also runs, what to undo.
 */
#include "OutputFolder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace KorvelSim {
namespace {

constexpr const char* kStagingPrefix = ".partial-";

bool IsOurOutput(const std::string& name) {
    for (const char* fixed :
         {kCurvesCsvName, kToneCurvesName, kToneMapName, kSaturationCurvesName, kPeriodNetworkName,
          kMetadataName, kReportName, kToneVideoName, kIndexName, kAbCurvesName, kAbSummaryName}) {
        if (name == fixed) {
            return true;
        }
    }
    for (const char* prefix : {kPreviewPrefix, kToneFramePrefix, kAbPreviewPrefix}) {
        const std::string text = prefix;
        // At least one character must stand between prefix and extension: "preview_7.png" matches,
        // "preview_.png" does not.
        if (name.rfind(text, 0) == 0 && name.size() > text.size() + 4 &&
            name.compare(name.size() - 4, 4, ".png") == 0) {
            return true;
        }
    }
    // Staging files left by a run that was cut short count as old output too.
    return name.rfind(kStagingPrefix, 0) == 0;
}

}  // namespace

bool OutputFolder::Prepare(const std::string& dir, std::string& error) {
    mDir = dir;
    std::error_code code;
    if (std::filesystem::exists(dir, code) && !std::filesystem::is_directory(dir, code)) {
        error = "cannot create output folder " + dir + " (a file of that name is in the way)";
        return false;
    }
    return true;
}

bool OutputFolder::Open(std::string& error) {
    std::error_code code;
    mMadeFolders.clear();
    // Missing folders must be noted before create_directories makes them. For "out/a/b" with only
    // "out" present the list is "out/a/b", "out/a".
    for (std::filesystem::path folder = mDir; !folder.empty() && !std::filesystem::exists(folder, code);
         folder = folder.parent_path()) {
        mMadeFolders.push_back(folder.string());
        // A root path is its own parent, so without this stop the loop would not end.
        if (folder == folder.parent_path()) {
            break;
        }
    }
    std::filesystem::create_directories(mDir, code);
    if (code || !std::filesystem::is_directory(mDir, code)) {
        error = "cannot create output folder " + mDir;
        return false;
    }
    mOpen = true;
    for (const auto& entry : std::filesystem::directory_iterator(mDir, code)) {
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
    // Forgetting the folders keeps the destructor's Discard from removing them, even when nothing
    // was staged.
    mMadeFolders.clear();
    return true;
}

void OutputFolder::Discard() {
    for (const std::string& name : mStaged) {
        std::remove((mDir + "/" + kStagingPrefix + name).c_str());
    }
    mStaged.clear();
    if (mCommitted.empty()) {
        std::error_code code;
        // Deepest first, so that a parent is already empty when its turn comes.
        for (const std::string& folder : mMadeFolders) {
            std::filesystem::remove(folder, code);  // only if empty: never what someone else put there
        }
    }
    mMadeFolders.clear();
}

}  // namespace KorvelSim
