/*
 * Checks that RawFileSource cuts a file of packed frames into whole frames and refuses one that
 * ends in the middle of a frame. The fixture writes files of a chosen byte count whose content
 * tells frames apart. Open() does the size check up front, and ReadFrame() then copies one frame
 * by its index.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "Packer10Bit.h"
#include "RawFileSource.h"
#include "ScratchDir.h"

namespace KorvelSim {
namespace {

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 2;

class RawSourceTest : public ::testing::Test {
protected:
    void WriteBytes(size_t count) {
        std::ofstream out(mPath, std::ios::binary | std::ios::trunc);
        for (size_t i = 0; i < count; ++i) {
            // Puts 7 * n at the start of frame n: byte 1024 starts frame 2 and holds 1024 * 7 /
            // 512 = 14.
            out.put(static_cast<char>(i * 7 / PackedFrameBytes(kWidth, kHeight)));
        }
    }
    void TearDown() override { std::filesystem::remove_all(mDir); }
    std::string mDir = KorvelSimTest::ScratchDir("raw").string();
    // Built from mDir, so mDir has to be declared before it.
    std::string mPath = mDir + "/clip.raw";
    size_t mFrame = PackedFrameBytes(kWidth, kHeight);
};

TEST_F(RawSourceTest, ShortFileNamesTheShortFrame) {
    const struct {
        size_t bytes;
        // Zero means no cap. A cap of 5 does not help a file with two whole frames, as the short
        // third one still lies within it.
        uint32_t maxFrames;
        const char* expected;
    } cases[] = {
        {0, 0, "frame 0 is short: it holds 0 of 512 bytes"},
        {100, 0, "frame 0 is short: it holds 100 of 512 bytes"},
        {2 * 512 + 17, 0, "frame 2 is short: it holds 17 of 512 bytes"},
        {2 * 512 + 17, 5, "frame 2 is short"},
    };
    for (const auto& c : cases) {
        WriteBytes(c.bytes);
        RawFileSource source;
        std::string error;
        EXPECT_FALSE(source.Open(mPath, kWidth, kHeight, c.maxFrames, error)) << c.bytes;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST_F(RawSourceTest, WholeFramesAreReadInOrderAndFramesCapsTheCount) {
    ASSERT_EQ(mFrame, 512u);  // stride 256 (160 rounded up) times 2 lines
    // The 9 extra bytes would be an error without a cap; with a cap of 2 they do not matter.
    WriteBytes(3 * mFrame + 9);
    RawFileSource capped;
    std::string error;
    ASSERT_TRUE(capped.Open(mPath, kWidth, kHeight, 2, error))
        << error;  // the partial frame 3 is never reached
    EXPECT_EQ(capped.FrameCount(), 2u);

    WriteBytes(3 * mFrame);
    RawFileSource source;
    ASSERT_TRUE(source.Open(mPath, kWidth, kHeight, 0, error)) << error;
    ASSERT_EQ(source.FrameCount(), 3u);
    std::vector<uint8_t> frame(mFrame);
    FrameMeta meta{};
    for (uint32_t index = 0; index < 3; ++index) {
        ASSERT_TRUE(source.ReadFrame(index, frame.data(), meta, error)) << error;
        // The first bytes are 0, 7 and 14, so a wrong offset or a repeated frame shows at once.
        EXPECT_EQ(frame[0], static_cast<uint8_t>(index * 7)) << index;
    }
}

TEST_F(RawSourceTest, MissingFileAndFolderAreRefused) {
    RawFileSource source;
    std::string error;
    EXPECT_FALSE(source.Open(mPath + ".absent", kWidth, kHeight, 0, error));
    // A folder exists and can have a path like a file, yet it gets the same refusal as a missing
    // one.
    EXPECT_FALSE(source.Open(mDir, kWidth, kHeight, 0, error));
    EXPECT_NE(error.find("cannot read input file"), std::string::npos) << error;
}

}  // namespace
}  // namespace KorvelSim
