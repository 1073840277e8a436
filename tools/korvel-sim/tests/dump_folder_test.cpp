// The dump-folder reader: names, info files and folders as the library writes them, and damaged ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ScratchDir.h"
#include "replay/DumpFolder.h"

namespace KorvelSimTest {
namespace {

namespace fs = std::filesystem;
using KorvelSim::DumpElement;
using KorvelSim::DumpFileKind;
using KorvelSim::DumpInfo;
using KorvelSim::DumpName;

// Tests the dump reader at three levels: one file name, the text of one info file, and a whole
// folder grouped into runs. Names go through a table of accepted and refused spellings. InfoText
// builds a valid info file, which the info tests read whole or damage in one place, and which the
// folder test writes beside tensor files of chosen sizes. A refusal has to come with a reason, so
// the tests look at the text as well as at the verdict.
TEST(DumpName, ReadsWhatTheLibraryWritesAndNothingElse) {
    // For a refused name the loop checks only that a reason is given, so the fields after `valid`
    // are not compared.
    struct Case {
        const char* name;
        bool valid;
        DumpFileKind kind = DumpFileKind::INFO;
        const char* label = "";
        int32_t rows = 0;
        int32_t columns = 0;
        DumpElement element = DumpElement::UINT8;
        uint32_t camera = 0;
    };
    // Most refused names differ from an accepted form in one spot: the wrong extension for TmcOut,
    // an element type int8, no Tp part, something after the extension, a date of seven digits, no
    // frame digits, a frame number beyond 32 bits, or a small v in the prefix. As for the wrapped
    // size, 57920 rows would be written as 57920 - 65536 = -7616.
    const Case cases[] = {
        {"korVel_20240307_090503_f120_CTmcInfo.yaml", true, DumpFileKind::INFO, "", 0, 0, DumpElement::UINT8,
         0},
        {"korVel_20240307_090503_f0_CTmcOutInfo.yaml", true, DumpFileKind::OUT_CURVES, "", 0, 0,
         DumpElement::UINT8, 0},
        {"korVel_20240307_090503_f120_Ipu_TmcIn1_H340_W896_uint8_Tp0.idat", true, DumpFileKind::TENSOR,
         "Ipu_TmcIn1", 340, 896, DumpElement::UINT8, 0},
        {"korVel_20240307_090503_f7_Ipu_TmcInFace_H43_W56_float32_Tp999.fdat", true, DumpFileKind::TENSOR,
         "Ipu_TmcInFace", 43, 56, DumpElement::FLOAT32, 999},
        {"korVel_20240307_090503_f7_Ipu_TmcOut_H99_W1_uint16_Tp4.odat", true, DumpFileKind::TENSOR,
         "Ipu_TmcOut", 99, 1, DumpElement::UINT16, 4},
        // A size beyond 32767 wraps through a signed 16-bit value; the reader refuses it later.
        {"korVel_20240307_090503_f7_Ipu_TmcIn1_H-7616_W1_uint8_Tp0.idat", true, DumpFileKind::TENSOR,
         "Ipu_TmcIn1", -7616, 1, DumpElement::UINT8, 0},
        {"korVel_20240307_090503_f7_Ipu_TmcOut_H99_W1_uint16_Tp4.idat", false, DumpFileKind::INFO, "", 0, 0,
         DumpElement::UINT8, 0},
        {"korVel_20240307_090503_f7_Ipu_TmcOut_H99_W1_int8_Tp4.odat", false, DumpFileKind::INFO, "", 0, 0,
         DumpElement::UINT8, 0},
        {"korVel_20240307_090503_f7_Ipu_TmcOut_H99_W1_uint16.odat", false, DumpFileKind::INFO, "", 0, 0,
         DumpElement::UINT8, 0},
        {"korVel_20240307_090503_f7_Ipu_TmcOut_H99_W1_uint16_Tp4.odat.bak", false, DumpFileKind::INFO, "", 0,
         0, DumpElement::UINT8, 0},
        {"korVel_2024030_090503_f7_CTmcInfo.yaml", false, DumpFileKind::INFO, "", 0, 0, DumpElement::UINT8,
         0},
        {"korVel_20240307_090503_f_CTmcInfo.yaml", false, DumpFileKind::INFO, "", 0, 0, DumpElement::UINT8,
         0},
        {"korVel_20240307_090503_f99999999999_CTmcInfo.yaml", false, DumpFileKind::INFO, "", 0, 0,
         DumpElement::UINT8, 0},
        {"korvel_20240307_090503_f7_CTmcInfo.yaml", false, DumpFileKind::INFO, "", 0, 0, DumpElement::UINT8,
         0},
        {"notes.txt", false, DumpFileKind::INFO, "", 0, 0, DumpElement::UINT8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DumpName name;
        std::string why;
        // An ASSERT, since the fields of a name that was judged wrongly are not worth comparing;
        // it ends the whole table at the first wrong verdict.
        ASSERT_EQ(KorvelSim::ParseDumpName(c.name, name, why), c.valid) << why;
        if (!c.valid) {
            EXPECT_FALSE(why.empty());
            continue;
        }
        EXPECT_EQ(name.timeText, "20240307_090503");
        EXPECT_EQ(name.kind, c.kind);
        EXPECT_EQ(name.label, c.label);
        EXPECT_EQ(name.rows, c.rows);
        EXPECT_EQ(name.columns, c.columns);
        EXPECT_EQ(name.element, c.element);
        EXPECT_EQ(name.cameraType, c.camera);
    }
}

// An info file in the library's layout, with two faces and camera type `camera`.
std::string InfoText(uint32_t camera = 0) {
    // Writes `count` values from 0 upwards with a comma and a blank after each, the last one
    // included: a count of 3 gives "[0, 1, 2, ]" on the line below the key.
    auto list = [](const char* key, int count) {
        std::string text = std::string(key) + ": \n [";
        for (int i = 0; i < count; ++i) {
            text += std::to_string(i) + ", ";
        }
        return text + "]\n";
    };
    std::string text = "faceNum:\n  2\nfaceRect:\n";
    // The number of entries has to agree with the faceNum of 2 above; a count of 3 over the same
    // two entries is refused in a later test.
    for (int i = 0; i < 2; ++i) {
        text += "- left: 10\n  top: 20\n  height: 30\n  width: 40\n";
    }
    text +=
        "masterAIEnable: 1\naiType: 115\nvividType: 0\nsdType: 0\naeLV: 35\nmanualAERatio: 0\n"
        "captureMode: 0\ncameraType: " +
        std::to_string(camera) +
        "\nexpo: 10000\ngain: 256\nshortExpo: 2500\nshortGain: 256\naverLum: 0\ngtmRatio: 0\n"
        "aeToneDrcGain: 0\ntouchAE: 0\nzoomRatio: 1\ndistance: 0\noeRatio: 0.0625\noeGain: 0.95\n";
    // The lengths are part of the layout: LastCsp with 16 values instead of 17 is refused below.
    text += list("gtmCurve", 129) + list("atrCurve", 257) + list("aeCurve", 257) + list("LastTms", 65) +
            list("LastCsp", 17) + list("LastCsn", 17);
    text += "luxIndex: 200\ncct: 5000\n";
    text += list("awb", 3) + list("amsSpecCh8Ori", 10) + list("cam2std", 9) + list("ccm", 18);
    // DumpCodeVersion has to stay last. The tests cut the text just before it, or drop its final
    // line feed, to imitate a file that was not written to its end.
    text +=
        "rawWidth: 4000\nrawHeight: 3000\ncropLeft: 0\ncropTop: 0\ncropWidth: 1920\ncropHeight: 1080\n"
        "ModelName:\n  korvel ltm.onnx\nNnInputNum:\n  3\nNnAccuracy:\n  fp16\ninputScale1:\n  1\n"
        "inputOffset1:\n  0\nNnHardWare:\n  npu\nDumpCodeVersion:\n  20240307\n";
    return text;
}

TEST(DumpInfo, ReadsAWholeInfoFile) {
    DumpInfo info;
    std::string why;
    ASSERT_TRUE(KorvelSim::ParseDumpInfo(InfoText(), info, why)) << why;
    EXPECT_EQ(info.faceNum, 2U);
    ASSERT_EQ(info.faces.size(), 2U);
    EXPECT_EQ(info.faces[1].height, 30U);
    EXPECT_EQ(info.faces[1].width, 40U);
    // The value stands on the line after its key and contains a blank, so this also shows that it
    // is not split there.
    EXPECT_EQ(info.Text("ModelName"), "korvel ltm.onnx");
    EXPECT_EQ(info.lists.at("aeCurve").size(), 257U);
    int64_t aeLV = 0;
    float oeGain = 0.0F;
    EXPECT_TRUE(KorvelSim::InfoInteger(info, "aeLV", aeLV));
    EXPECT_EQ(aeLV, 35);
    EXPECT_TRUE(KorvelSim::InfoFloat(info, "oeGain", oeGain));
    // An exact comparison: the reader has to round the text 0.95 to the same float as the literal.
    EXPECT_EQ(oeGain, 0.95F);
}

TEST(DumpInfo, RefusesTornForeignAndInconsistentFiles) {
    const std::string whole = InfoText();
    // Changes only the first match. `from` must occur in the text, because replace throws
    // std::out_of_range when find returns npos.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* what;
        std::string text;
        const char* because;
    };
    // The first cut keeps 20 characters from the start of LastCsp, that is up to "[0, 1, 2," in
    // the middle of the list. The short list loses its leading "0, " and so goes from 17 values to
    // 16. The last line is cut by a single byte, its line feed.
    const Case cases[] = {
        {"cut in a list", whole.substr(0, whole.find("LastCsp") + 20), "cut short (torn?)"},
        {"cut before the version", whole.substr(0, whole.find("DumpCodeVersion")),
         "ends before 'DumpCodeVersion'"},
        {"last line cut", whole.substr(0, whole.size() - 1), "cut short"},
        {"empty", "", "no info file keys"},
        {"foreign yaml", "name: camera\nvalue: 3\n", "unexpected key 'name'"},
        {"key twice", replaced("cct: 5000\n", "cct: 5000\ncct: 5000\n"), "twice"},
        {"short list", replaced("LastCsp: \n [0, ", "LastCsp: \n ["), "holds 16 values"},
        {"more faces counted than listed", replaced("faceNum:\n  2", "faceNum:\n  3"), "but 2 faces listed"},
        {"other version", replaced("20240307\n", "20250101\n"), "DumpCodeVersion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DumpInfo info;
        std::string why;
        EXPECT_FALSE(KorvelSim::ParseDumpInfo(c.text, info, why));
        EXPECT_NE(why.find(c.because), std::string::npos) << why;
    }
    // More than ten faces counted: the list holds ten.
    DumpInfo info;
    std::string why;
    // A count above the number of entries is accepted here because the list is full: 2 faces from
    // InfoText and 8 added below make ten, under a faceNum of 12. In the table above, 3 counted
    // and 2 listed is refused.
    std::string many = replaced("faceNum:\n  2\nfaceRect:\n", "faceNum:\n  12\nfaceRect:\n");
    for (int i = 0; i < 8; ++i) {
        // The position is searched anew each time, since every insertion moves masterAIEnable
        // back; the new entries thus land at the end of the face list.
        many.insert(many.find("masterAIEnable"), "- left: 1\n  top: 2\n  height: 3\n  width: 4\n");
    }
    EXPECT_TRUE(KorvelSim::ParseDumpInfo(many, info, why)) << why;
}

// The stream closes at the end of the statement, so the file is complete when the reader comes to
// it. The folder must already exist, as a stream does not create one.
void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(DumpFolder, GroupsRunsAndNamesEveryDamagedFile) {
    const fs::path dir = ScratchDir("dump-folder") / "dumps";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Rows times columns times element size: H99_W1_uint8 needs 99 * 1 * 1 = 99 bytes.
    const std::string out99(99, '\x80');
    // Whole runs of two handles in the same second and frame: the info file left is camera 4's.
    Write(dir / "korVel_20240307_090503_f8_CTmcInfo.yaml", InfoText(4));
    Write(dir / "korVel_20240307_090503_f8_Ipu_TmcOut_H99_W1_uint8_Tp4.odat", out99);
    Write(dir / "korVel_20240307_090503_f8_Ipu_TmcOut_H99_W1_uint8_Tp0.odat", out99);
    // 2 rows of 6 single bytes, so exactly the 12 letters.
    Write(dir / "korVel_20240307_090503_f8_Ipu_TmcIn1_H2_W6_uint8_Tp4.idat", "abcdefghijkl");
    // An earlier second with a larger frame number still comes first.
    Write(dir / "korVel_20240307_090502_f12_CTmcInfo.yaml", InfoText(0));
    // Keeps 50 of the 99 bytes, to look like a write that broke off.
    Write(dir / "korVel_20240307_090502_f12_Ipu_TmcOut_H99_W1_uint8_Tp0.odat", out99.substr(0, 50));
    // 2 * 1 values of 4 bytes each give the 8 bytes that the name promises.
    Write(dir / "korVel_20240307_090502_f12_Ipu_TmcIn2_H2_W1_float32_Tp0.gdat", std::string(8, '\0'));
    Write(dir / "readme.txt", "hello");
    fs::create_directories(dir / "old");

    KorvelSim::DumpFolder dumps;
    std::string error;
    ASSERT_TRUE(KorvelSim::ReadDumpFolder(dir.string(), dumps, error)) << error;
    // Files are grouped by time, frame and camera type. Here that gives 090502 frame 12 camera 0,
    // then 090503 frame 8 camera 0, then 090503 frame 8 camera 4.
    ASSERT_EQ(dumps.runs.size(), 3U);
    EXPECT_EQ(dumps.runs[0].frame, 12U);
    EXPECT_EQ(dumps.runs[1].cameraType, 0U);
    EXPECT_EQ(dumps.runs[2].cameraType, 4U);

    const KorvelSim::DumpRun& torn = dumps.runs[0];
    EXPECT_TRUE(torn.infoUsable);
    // A torn tensor is left out of the run and named in its problems; the info file and the intact
    // TmcIn2 remain usable.
    EXPECT_EQ(torn.Tensor("Ipu_TmcOut"), nullptr);
    ASSERT_NE(torn.Tensor("Ipu_TmcIn2"), nullptr);
    EXPECT_EQ(torn.Tensor("Ipu_TmcIn2")->bytes.size(), 8U);
    ASSERT_EQ(torn.problems.size(), 1U);
    EXPECT_EQ(
        torn.problems[0],
        "korVel_20240307_090502_f12_Ipu_TmcOut_H99_W1_uint8_Tp0.odat: 50 bytes, the name gives 99 (torn)");

    const KorvelSim::DumpRun& orphan = dumps.runs[1];
    // The name of an info file carries no camera type, so both handles wrote to the same one. Its
    // text says camera 4, which leaves the tensor of camera 0 without an info file.
    EXPECT_FALSE(orphan.infoUsable);
    ASSERT_EQ(orphan.problems.size(), 1U);
    EXPECT_NE(orphan.problems[0].find("korVel_20240307_090503_f8_CTmcInfo.yaml: missing (camera type 0)"),
              std::string::npos);

    const KorvelSim::DumpRun& whole = dumps.runs[2];
    EXPECT_TRUE(whole.infoUsable);
    EXPECT_TRUE(whole.problems.empty());
    EXPECT_EQ(whole.Tensor("Ipu_TmcOut")->bytes, std::vector<uint8_t>(99, 0x80));
    // Image inputs are only checked for their size; their bytes are read when needed.
    const KorvelSim::DumpTensor* image = whole.Tensor("Ipu_TmcIn1");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->bytes.empty());
    std::vector<uint8_t> bytes;
    // The tensor keeps enough to find its file again, so this has to run before the folder is
    // removed below.
    EXPECT_TRUE(KorvelSim::LoadTensor(*image, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcdefghijkl");

    // The subfolder and the text file belong to no run, so they are reported for the folder as a
    // whole. The entries must come in this order.
    ASSERT_EQ(dumps.problems.size(), 2U);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(dumps.problems[0].rfind("old: ", 0), 0U);
    EXPECT_EQ(dumps.problems[1].rfind("readme.txt: not a dump file", 0), 0U);
    fs::remove_all(dir.parent_path());
}

}  // namespace
}  // namespace KorvelSimTest
