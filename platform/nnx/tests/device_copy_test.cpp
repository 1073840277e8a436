// The library's loader refuses symbolic links, so the device tree must hold a real copy of the
// runtime, identical to the one just built.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string Contents(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(DeviceCopy, IsARegularFileEqualToTheBuiltLibrary) {
    if (std::string(NNX_DEVICE_COPY).empty()) {
        GTEST_SKIP() << "no device tree in this build";
    }
    struct stat copy {};
    ASSERT_EQ(lstat(NNX_DEVICE_COPY, &copy), 0) << NNX_DEVICE_COPY;
    EXPECT_TRUE(S_ISREG(copy.st_mode));
    const std::string built = Contents(NNX_BUILT_LIBRARY);
    ASSERT_FALSE(built.empty());
    EXPECT_TRUE(Contents(NNX_DEVICE_COPY) == built);
}

}  // namespace
