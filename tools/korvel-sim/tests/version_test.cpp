// --version names the version and the commit the program was built from, and runs nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "KorvelBuildInfo.h"

namespace {

// Runs the command through the shell and collects its standard output. The status is the one
// pclose returns, or -1 when no pipe could be opened; 0 means a normal exit with code 0.
std::string RunAndRead(const std::string& command, int& status) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return text;
    }
    char buffer[256];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        text.append(buffer, count);
    }
    status = pclose(pipe);
    return text;
}

TEST(SimVersion, PrintsVersionAndCommitAndExitsZero) {
    int status = 0;
    // The quotes keep a path with spaces whole, and with 2>&1 a stray message on stderr breaks the
    // comparison too.
    const std::string out = RunAndRead(std::string("'") + KORVEL_SIM_EXE + "' --version 2>&1", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out,
              std::string("korvel-sim ") + KORVEL_VERSION_TEXT + " (commit " + KORVEL_COMMIT_TEXT + ")\n");
    EXPECT_STREQ(KORVEL_VERSION_TEXT, KORVEL_SIM_PROJECT_VERSION);
}

}  // namespace
