// A scratch folder per test process inside the build folder, so that test runs of several build
// folders, or of one folder twice, never share files.
#ifndef KORVEL_SIM_TESTS_SCRATCH_DIR_H
#define KORVEL_SIM_TESTS_SCRATCH_DIR_H

#include <unistd.h>

#include <filesystem>
#include <string>

namespace KorvelSimTest {

inline std::filesystem::path ScratchDir(const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::path(KORVEL_SIM_TEST_TMP) / (name + "_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace KorvelSimTest

#endif
