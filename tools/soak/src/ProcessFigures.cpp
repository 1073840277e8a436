/*
 * Reads the process's own figures from /proc and counts the files of a folder tree. SampleFigures
 * takes one reading through StatusField and CountEntries, and MaxOf folds readings into a peak.
 */
#include "ProcessFigures.h"

#include <dirent.h>

#include <algorithm>
#include <fstream>

namespace KorvelSoak {
namespace {

uint64_t StatusField(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, key.size(), key) == 0) {
            // Conversion skips the blanks after the key and stops at the first non-digit, so a
            // trailing unit such as "kB" does no harm.
            return std::stoull(line.substr(key.size()));
        }
    }
    return 0;
}

// Entries of the folder, the descent into sub-folders counted as their entries, not themselves.
uint64_t CountEntries(const std::string& folder, bool descend) {
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened counts as empty, so a data folder not made yet reads 0.
    if (dir == nullptr) {
        return 0;
    }
    uint64_t count = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        if (descend && entry->d_type == DT_DIR) {
            count += CountEntries(folder + "/" + name, true);
        } else {
            ++count;
        }
    }
    closedir(dir);
    return count;
}

}  // namespace

ProcessFigures SampleFigures(const std::string& dataFolder) {
    ProcessFigures figures;
    figures.residentKiB = StatusField("VmRSS:");
    figures.threads = StatusField("Threads:");
    // The listing's own descriptor is among the entries.
    const uint64_t fdEntries = CountEntries("/proc/self/fd", false);
    // StatusField's stream is closed by now, so one descriptor is all there is to take off. The
    // test keeps a failed listing at 0 instead of wrapping round.
    figures.openFds = fdEntries > 0 ? fdEntries - 1 : 0;
    figures.dataFiles = CountEntries(dataFolder, true);
    return figures;
}

// The fields are compared separately, so a peak may combine figures from different samples.
ProcessFigures MaxOf(const ProcessFigures& a, const ProcessFigures& b) {
    ProcessFigures m;
    m.residentKiB = std::max(a.residentKiB, b.residentKiB);
    m.openFds = std::max(a.openFds, b.openFds);
    m.threads = std::max(a.threads, b.threads);
    m.dataFiles = std::max(a.dataFiles, b.dataFiles);
    return m;
}

}  // namespace KorvelSoak
