/*
 * Checks how JSON metadata becomes frame records, first in memory and then through a file with one
 * JSON object per frame. The in-memory tests start from a record of defaults, apply a parsed
 * object to it and look at the fields or at the error text. The file tests write text to a scratch
 * path, read it with MetaFile and then apply single lines to records by index. Error texts are
 * matched as substrings, so rewording a message means changing the tables here.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "MetaKeys.h"
#include "MetaReader.h"
#include "ScratchDir.h"

namespace KorvelSim {
namespace {

FrameMeta Defaults() { return DefaultFrameMeta(MetaDefaults{}, 7, 1920, 1080); }

// The values sit near type limits: 4000000000 fits 32 unsigned bits but not 32 signed ones, and
// 255 is the largest 8-bit value. The two rectangles use the two accepted spellings, a list of
// four numbers and an object with named sides.
TEST(MetaKeys, AppliesScalarsArraysAndFaces) {
    FrameMeta meta = Defaults();
    std::string error;
    const auto object = nlohmann::json::parse(
        R"({"expo": 4000000000, "gain": 512, "aeLV": -20, "zoomRatio": 21.5, "MISO": 255, "aiType": 117,
            "awb": [1, 2, 3], "faceRect": [[1, 2, 3, 4], {"left": 5, "top": 6, "width": 7, "height": 8}]})");
    ASSERT_TRUE(ApplyMetaObject(object, meta, error)) << error;
    EXPECT_EQ(meta.input.expo, 4000000000u);
    EXPECT_EQ(meta.input.gain, 512u);
    EXPECT_EQ(meta.ae.aeLV, -20);
    EXPECT_FLOAT_EQ(meta.input.zoomRatio, 21.5f);
    EXPECT_EQ(meta.ae.MISO, 255);
    EXPECT_EQ(meta.ae.aiType, 117);
    EXPECT_EQ(meta.ae.awb[2], 3);
    EXPECT_EQ(meta.faces.faceNum, 2u);  // from the list, as faceNum is absent
    EXPECT_EQ(meta.faces.faceRect[1].height, 8u);
    EXPECT_EQ(meta.ae.frameNum, 7u);  // untouched keys keep their defaults
    EXPECT_EQ(meta.input.cropWidth, 1920u);
}

// The count is taken as given, neither cut to the one rectangle supplied nor to the limit of 10 on
// the list. nlohmann::json sorts object keys, so a plain loop meets faceNum before faceRect
// whatever the text order, and the list length must not overwrite it.
TEST(MetaKeys, ExplicitFaceNumWinsOverTheListLength) {
    FrameMeta meta = Defaults();
    std::string error;
    ASSERT_TRUE(ApplyMetaObject(nlohmann::json::parse(R"({"faceRect": [[1,2,3,4]], "faceNum": 2147483647})"),
                                meta, error));
    EXPECT_EQ(meta.faces.faceNum, 2147483647u);
}

TEST(MetaKeys, BadValuesNameTheKeyAndLeaveTheRecordUnchanged) {
    // Range rows go one past the limit: 4294967296 is 2^32, 2147483648 is 2^31 and 256 is 2^8. The
    // long faceRect row holds 11 rectangles against a limit of 10.
    const struct {
        const char* object;
        const char* expected;
    } cases[] = {
        {R"({"expo": -5})", "key \"expo\": expected an unsigned 32-bit integer, got -5"},
        {R"({"expo": 4294967296})", "key \"expo\""},
        {R"({"expo": 1.5})", "key \"expo\""},
        {R"({"expo": "100"})", "key \"expo\""},
        {R"({"MISO": 256})", "key \"MISO\": expected an unsigned 8-bit integer"},
        {R"({"aeLV": 2147483648})", "key \"aeLV\": expected a signed 32-bit integer"},
        {R"({"zoomRatio": true})", "key \"zoomRatio\": expected a finite number"},
        {R"({"awb": [1, 2]})", "key \"awb\": expected a list of 3 elements"},
        {R"({"awb": [1, 2, "x"]})", "key \"awb\": element 2"},
        {R"({"faceRect": [[1, 2, 3]]})", "key \"faceRect\": rectangle 0"},
        {R"({"faceRect": [{"left": 1, "top": 2, "width": 3}]})", "key \"faceRect\": rectangle 0"},
        {R"({"faceRect": [[0,0,1,1],[0,0,1,1],[0,0,1,1],[0,0,1,1],[0,0,1,1],[0,0,1,1],[0,0,1,1],[0,0,1,1],[0,0,1,1],[0,0,1,1],[0,0,1,1]]})",
         "key \"faceRect\": expected a list of up to 10"},
        {R"({"gain": 300, "exposure": 5})", "key \"exposure\": not a field of the input records"},
        {R"({"reserved0": 1})", "key \"reserved0\": not a field"},
    };
    for (const auto& c : cases) {
        FrameMeta meta = Defaults();
        std::string error;
        EXPECT_FALSE(ApplyMetaObject(nlohmann::json::parse(c.object), meta, error)) << c.object;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.object << " gave: " << error;
        // 256 is the default gain. The row pairing gain 300 with an unknown key is the one that
        // could change it, so a valid key must not survive a failure elsewhere in its object.
        EXPECT_EQ(meta.input.gain, 256u) << c.object;
    }
}

TEST(MetaKeys, JsonOfARecordAppliesBackToTheSameRecord) {
    FrameMeta meta = Defaults();
    // 1.1f and -0.3f have no exact binary form, so the text must carry enough digits to give back
    // the same float bits.
    meta.input.zoomRatio = 1.1f;
    meta.input.atrCurve[6] = 380;
    meta.ae.cam2std[4] = -0.3f;
    meta.faces.faceNum = 1;
    meta.faces.faceRect[0] = KorvelFaceRect{10, 20, 300, 400};
    const std::string line = MetaToJson(meta).dump();
    // Starts from another frame number and size, so equal bytes below must have come from the JSON
    // and not from shared defaults.
    FrameMeta back = DefaultFrameMeta(MetaDefaults{}, 0, 2, 1);
    std::string error;
    ASSERT_TRUE(ApplyMetaObject(nlohmann::json::parse(line), back, error)) << error;
    EXPECT_EQ(0, std::memcmp(&back.input, &meta.input, sizeof(meta.input)));
    EXPECT_EQ(0, std::memcmp(&back.ae, &meta.ae, sizeof(meta.ae)));
    EXPECT_EQ(0, std::memcmp(&back.faces, &meta.faces, sizeof(meta.faces)));
}

class MetaFileTest : public ::testing::Test {
protected:
    std::string Write(const std::string& text) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned. Opening it also truncates, so loops can reuse the
        // one path.
        std::ofstream(mPath) << text;
        return mPath;
    }
    void TearDown() override { std::filesystem::remove_all(std::filesystem::path(mPath).parent_path()); }
    // gtest builds a new fixture for each test, so this initializer runs once per test.
    std::string mPath = (KorvelSimTest::ScratchDir("meta") / "meta.jsonl").string();
};

TEST_F(MetaFileTest, BadLinesNameLineAndKey) {
    // Line numbers in messages count from 1. A blank line is an error here because another record
    // follows it, which would otherwise shift later records to the wrong frames.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{\"expo\": 1}\n{\"expo\": 2}\n{\"dr\": -1}\n", "line 3: key \"dr\""},
        {"{\"expo\": 1}\n{\"expo\": \n", "line 2: not valid JSON"},
        {"{\"expo\": 1}\n\n{\"expo\": 2}\n", "line 2: empty line"},
        {"[1, 2]\n", "line 1: expected a JSON object"},
    };
    for (const auto& c : cases) {
        MetaFile file;
        std::string error;
        EXPECT_FALSE(file.Read(Write(c.text), error)) << c.text;
        EXPECT_NE(error.find(mPath + " " + c.expected), std::string::npos) << error;
    }
}

TEST_F(MetaFileTest, LinesApplyToTheirFramesAndTrailingBlankLinesAreFine) {
    MetaFile file;
    std::string error;
    // Covers a CRLF ending, an empty object that still counts as a frame's line, and two blank
    // lines at the end that do not count.
    ASSERT_TRUE(file.Read(Write("{\"aiType\": 10}\r\n{}\n\n\n"), error)) << error;
    ASSERT_EQ(file.LineCount(), 2u);
    FrameMeta first = Defaults();
    FrameMeta second = Defaults();
    // Apply counts lines from 0, unlike the error messages.
    file.Apply(0, first);
    file.Apply(1, second);
    EXPECT_EQ(first.ae.aiType, 10);
    EXPECT_EQ(second.ae.aiType, 0);
}

TEST_F(MetaFileTest, MissingFileIsAnError) {
    MetaFile file;
    std::string error;
    EXPECT_FALSE(file.Read(mPath + ".absent", error));
    EXPECT_NE(error.find("metadata file " + mPath + ".absent does not exist"), std::string::npos) << error;
}

TEST_F(MetaFileTest, DeeplyNestedLinesAreRefusedWithoutOverflowingTheStack) {
    // Code that recurses once per level would need 200000 stack frames for this text. Each list
    // holds one element, hence "a list of 1", except the empty innermost one.
    constexpr size_t kDepth = 200000;
    const std::string nested = std::string(kDepth, '[') + std::string(kDepth, ']');
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {"{\"expo\": " + nested + "}\n",
         "line 1: key \"expo\": expected an unsigned 32-bit integer, got a list of 1"},
        {"{\"awb\": [1, 2, " + nested + "]}\n", "key \"awb\": element 2: expected"},
        {"{\"faceRect\": [" + nested + "]}\n", "key \"faceRect\": rectangle 0"},
        {nested + "\n", "line 1: expected a JSON object, got a list of 1 elements"},
    };
    for (const auto& c : cases) {
        MetaFile file;
        std::string error;
        EXPECT_FALSE(file.Read(Write(c.text), error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error.substr(0, 200);
        // The nested text alone is 400000 characters, so a message that quoted the value in full
        // would fail here.
        EXPECT_LT(error.size(), 400u);
    }
}

}  // namespace
}  // namespace KorvelSim
