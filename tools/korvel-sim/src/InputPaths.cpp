/*
 * Looks at each path with stat first and opens it only once its kind fits, read-only and just long
 * enough to prove that this user can read it. CheckInputPaths sends the single-path options
 * through that check in table order, skipping empty ones, and then the per-network configuration
 * files of both sets. The first path that fails ends the whole check, so `error` describes one
 * path even when several are bad.
 */
#include "InputPaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace KorvelSim {
namespace {

const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

// Opened without blocking and closed again: proves the file can be read by this user.
bool CanRead(const std::string& path, std::string& why) {
    // O_NONBLOCK keeps this from waiting for a writer if the path has become a FIFO since the
    // stat.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    close(fd);
    return true;
}

}  // namespace

bool CheckInputPath(const std::string& path, const std::string& what, PathWant want, std::string& error) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        // A `what` ending in "=" is joined without a space: "--config 2=" gives "--config
        // 2=a.json", while "--meta" gives "--meta m.jsonl". It must not be empty, since back()
        // needs a last character.
        const std::string named = what.back() == '=' ? what + path : what + " " + path;
        // ENOTDIR means that a parent in the path is a file, so it is worded like a missing path.
        error = named + (errno == ENOENT || errno == ENOTDIR ? " does not exist"
                                                             : ": " + std::string(std::strerror(errno)));
        return false;
    }
    const std::string named = what.back() == '=' ? what + path : what + " " + path;
    // stat follows symbolic links, so a link counts as whatever it points to.
    const bool folder = S_ISDIR(status.st_mode);
    if (folder && want == PathWant::FILE) {
        error = named + " is a folder, not a file";
        return false;
    }
    if (!folder && want == PathWant::FOLDER) {
        error = named + " is a file, not a folder";
        return false;
    }
    if (!folder && !S_ISREG(status.st_mode)) {
        error = named + " is " + KindOf(status.st_mode) + ", not a regular file";
        return false;
    }
    std::string why;
    if (!CanRead(path, why)) {
        error = "cannot read " + named + ": " + why;
        return false;
    }
    return true;
}

bool CheckInputPaths(const SimOptions& options, std::string& error) {
    struct Item {
        const std::string& path;
        const char* what;
        PathWant want;
    };
    // Only RAW input is tied to a single file; the other kinds may also name a folder.
    const PathWant inputWant =
        InputKindOf(options.input) == InputKind::RAW ? PathWant::FILE : PathWant::FILE_OR_FOLDER;
    const Item items[] = {
        {options.input, "--input", inputWant},
        {options.meta, "--meta", PathWant::FILE},
        {options.image, "--image", PathWant::FILE},
        {options.checkConfig, "--check-config", PathWant::FILE_OR_FOLDER},
        {options.configDir, "--config-dir", PathWant::FOLDER},
        {options.configDirB, "--b-config-dir", PathWant::FOLDER},
        {options.batch, "--batch", PathWant::FOLDER},
        {options.replay, "--replay", PathWant::FOLDER},
    };
    for (const Item& item : items) {
        if (!item.path.empty() && !CheckInputPath(item.path, item.what, item.want, error)) {
            return false;
        }
    }
    for (const auto* set : {&options.configs, &options.configsB}) {
        for (const ConfigChoice& choice : *set) {
            // Comparing addresses tells which set is being walked, and so which option name the
            // error line shows.
            const std::string what = (set == &options.configs ? "--config " : "--b-config ") +
                                     std::to_string(choice.network) + "=";
            if (!CheckInputPath(choice.file, what, PathWant::FILE, error)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace KorvelSim
