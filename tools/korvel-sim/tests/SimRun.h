// Starts the built korvel-sim program and collects what it wrote, for the run tests.
#ifndef KORVEL_SIM_TESTS_SIM_RUN_H
#define KORVEL_SIM_TESTS_SIM_RUN_H

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace KorvelSimTest {

struct SimResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The library keeps its face information and stored curves in the device tree's data folder from
// one handle to the next; each run here leaves them as it found them, so that tests do not depend
// on each other's order.
class DeviceDataSnapshot {
public:
    DeviceDataSnapshot() {
        for (const char* name : {"korvel_face_info.txt", "korvel_curves.txt"}) {
            const std::filesystem::path path =
                std::filesystem::path(KORVEL_SIM_DEVICE_ROOT) / "data/vendor/camera" / name;
            mSaved.push_back({path, std::filesystem::exists(path), ReadText(path)});
        }
    }
    ~DeviceDataSnapshot() {
        for (const Saved& saved : mSaved) {
            if (saved.existed) {
                std::ofstream(saved.path, std::ios::binary | std::ios::trunc) << saved.content;
            } else {
                std::filesystem::remove(saved.path);
            }
        }
    }

private:
    struct Saved {
        std::filesystem::path path;
        bool existed;
        std::string content;
    };
    std::vector<Saved> mSaved;
};

// A device build (empty device root) has no host device tree to run the program on.
#define KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE()                                                     \
    if (KORVEL_SIM_DEVICE_ROOT[0] == '\0')                                                        \
    GTEST_SKIP() << "needs the host device tree, and this is a device build (KORVEL_DEVICE_ROOT " \
                    "is empty)"

// Runs the program with `args`; stdout and stderr go to files next to `scratch`.
inline SimResult RunSim(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
    const DeviceDataSnapshot keepDeviceData;
    std::filesystem::create_directories(scratch);
    const std::filesystem::path out = scratch / "stdout.txt";
    const std::filesystem::path err = scratch / "stderr.txt";
    // A run that blocks (on a FIFO, say) fails the test instead of hanging it.
    std::string command = "timeout 300 " + Quote(KORVEL_SIM_EXE);
    for (const std::string& arg : args) {
        command += " " + Quote(arg);
    }
    command += " >" + Quote(out.string()) + " 2>" + Quote(err.string()) + " </dev/null";
    const int status = std::system(command.c_str());
    SimResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadText(out);
    result.err = ReadText(err);
    return result;
}

// Lines of `text` that the program itself wrote (the runtime adds its own "nnx:" lines on stderr).
inline std::vector<std::string> SimLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        if (line.rfind("korvel-sim", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// curves.csv as rows of fields.
inline std::vector<std::vector<std::string>> ReadCsv(const std::filesystem::path& path) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream stream(ReadText(path));
    std::string line;
    while (std::getline(stream, line)) {
        std::vector<std::string> fields;
        std::string field;
        std::istringstream cells(line);
        while (std::getline(cells, field, ',')) {
            fields.push_back(field);
        }
        if (!line.empty() && line.back() == ',') {
            fields.emplace_back();
        }
        rows.push_back(fields);
    }
    return rows;
}

}  // namespace KorvelSimTest

#endif
