/*
 * Drives the raw dump writers against real files. A test builds its own DumpFolder, saves typed
 * buffers through DebugPatchSave or SaveBuffer, and compares the names and bytes in the folder
 * with what it handed in. A result of 0 means the file was written and 1 that it was not.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "DumpFolder.h"
#include "LogCapture.h"
#include "base/KorvelLog.h"
#include "diag/DumpRaw.h"

using namespace KorvelSpace;
using KorvelTest::DumpFolder;

namespace {

// Copies the values' memory as it stands, so three floats give 12 bytes in the host's byte order,
// the form the dump is expected to hold.
template <typename T>
std::vector<uint8_t> BytesOf(const std::vector<T>& values) {
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

}  // namespace

TEST(DumpRaw, TensorFileNameAndContentPerElementType) {
    DumpFolder folder;
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6};
    const std::vector<float> floats = {0.5f, -1.0f, 3.0f};
    const std::vector<uint16_t> shorts = {65535, 0, 258};

    EXPECT_EQ(DebugPatchSave<uint8_t>(bytes.data(), 2, 3, 120, 0, "20240307_090503", "Ipu_TmcIn1", ".idat"),
              0u);
    EXPECT_EQ(DebugPatchSave<float>(floats.data(), 3, 1, 0, 999, "T", "Ipu_TmcOut", ".odat"), 0u);
    EXPECT_EQ(DebugPatchSave<uint16_t>(shorts.data(), 3, 1, 7, 4, "T", "Ipu_TmcOut", ".odat"), 0u);

    // An assert, because the reads below index Files() up to 2 and depend on this order.
    ASSERT_EQ(folder.Files(),
              (std::vector<std::string>{"korVel_20240307_090503_f120_Ipu_TmcIn1_H2_W3_uint8_Tp0.idat",
                                        "korVel_T_f0_Ipu_TmcOut_H3_W1_float32_Tp999.odat",
                                        "korVel_T_f7_Ipu_TmcOut_H3_W1_uint16_Tp4.odat"}));
    EXPECT_EQ(folder.ReadBytes(folder.Files()[0]), bytes);
    EXPECT_EQ(folder.ReadBytes(folder.Files()[1]), BytesOf(floats));
    EXPECT_EQ(folder.ReadBytes(folder.Files()[2]), BytesOf(shorts));
}

TEST(DumpRaw, ExistingFileIsTruncated) {
    DumpFolder folder;
    const std::vector<uint8_t> longer(100, 9);
    const std::vector<uint8_t> shorter = {7, 8};
    const std::string path = DumpFolder::Path() + "/raw.bin";
    // Without truncation the second save of 2 bytes would leave 98 old ones behind it.
    ASSERT_EQ(SaveBuffer<uint8_t>(longer.data(), 10, 10, path), 0u);
    ASSERT_EQ(SaveBuffer<uint8_t>(shorter.data(), 1, 2, path), 0u);
    EXPECT_EQ(folder.ReadBytes("raw.bin"), shorter);
}

TEST(DumpRaw, NullDataAndUnopenableFileFailWithTheirLines) {
    DumpFolder folder;
    KorvelTest::LogCapture log;
    EXPECT_EQ(SaveBuffer<float>(nullptr, 1, 1, DumpFolder::Path() + "/x.bin"), 1u);
    EXPECT_TRUE(log.Contains(LOG_ERROR, "Error: saving data is null."));
    // Null is refused before the file is opened, so not even an empty x.bin appears.
    EXPECT_TRUE(folder.Files().empty());

    const uint8_t one = 1;
    // With its folder gone the file cannot be created, so the open fails.
    folder.Remove();
    EXPECT_EQ(DebugPatchSave<uint8_t>(&one, 1, 1, 1, 1, "T", "Ipu_TmcIn2", ".gdat"), 1u);
    EXPECT_TRUE(log.Contains(LOG_ERROR, "Error: failed to save data, can not open raw data file."));
}
