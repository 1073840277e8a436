// The network configuration reader: line parsing, conversions, lists, range checks, the line
// limit and the path checks of the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "AiTmcProbe.h"
#include "LogCapture.h"
#include "TestPaths.h"
#include "aitmc/ConfigText.h"

namespace {

using KorvelSpace::AiTmcParam;
using KorvelTest::AiTmcProbe;
using KorvelTest::LogCapture;

// Level expected of a rejection's log line. The key lines and the success line are looked up at
// level 3 instead.
constexpr int kError = 6;

// The path built here has to be canonical: GetNetConfig compares the real path of the file with
// the text it was given, so a symbolic link anywhere in the test root would make the file cases
// below fail on the path check instead of on their content.
std::string TestDir() {
    return std::string(KorvelTest::kTestDeviceRoot) + "/chip_prod/etc/camera/cnnmodel/korvel";
}

// One configuration file of this test program, removed again at the end.
class ConfigFile {
public:
    // Builds the path only; the file comes into being with Write. The name is part of the file
    // name, so two live objects of the same name would share one file and the first destructor
    // would delete it for both.
    explicit ConfigFile(const std::string& name) : path_(TestDir() + "/parser_" + name + ".txt") {}
    ~ConfigFile() { (void)std::remove(path_.c_str()); }
    void Write(const std::string& text) const {
        // The unnamed stream is closed at the end of the statement, so the text is in the file
        // before a reader opens it. Binary mode keeps carriage returns and a missing final line
        // feed exactly as the case gives them, and truncation drops what an aborted run left
        // behind.
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Joins count copies of a line with line feeds. With finalLineFeed the last copy is terminated
// too, so that text can be appended as one more line: Lines(254, comment, true) + set is a file of
// 255 lines whose last has no line feed.
std::string Lines(size_t count, const std::string& line, bool finalLineFeed) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += line;
        if (i + 1 < count || finalLineFeed) {
            text += "\n";
        }
    }
    return text;
}

// One line given to a fresh probe. Fields the line does not set therefore still hold their
// built-in values, which is why so many checks expect 448 for netInW.
struct LineCase {
    const char* name;
    std::string line;
    KorvelResult result;
    // Runs for rejected lines too, where it shows that the old value survived the failure.
    std::function<void(const AiTmcParam&)> check;
    const char* errorText;  // fragment of the ERROR line, or null when none is expected
};

// The parameterised cases register as Cases/ParseLine, so the plain TEST entries further down can
// carry the same suite name without using this fixture.
class ParseLine : public testing::TestWithParam<LineCase> {};

TEST_P(ParseLine, StoresOrRejects) {
    const LineCase& c = GetParam();
    AiTmcProbe net("unused");
    LogCapture log;
    EXPECT_EQ(net.ParseCfgStr(c.line), c.result);
    c.check(net.aiTmcParam);
    // A rejected line must log its error text, and an accepted one must log nothing at the error
    // level, so a case that stores the right value but complains about it still fails.
    if (c.errorText != nullptr) {
        EXPECT_TRUE(log.Contains(kError, c.errorText)) << c.errorText;
    } else {
        for (const auto& line : log.Lines()) {
            EXPECT_NE(line.level, kError) << line.message;
        }
    }
}

// Reference for fields whose built-in value is not spelled out in a check. Having static storage,
// it can be read from the lambdas in the case table without a capture.
const AiTmcParam kDefaults("unused");

std::vector<LineCase> LineCases() {
    return {
        {"TextBeforeKeyAndBlanksAfter", "  set netInW = 512 \t ", 0,
         [](const AiTmcParam& p) { EXPECT_EQ(p.netInW, 512); }, nullptr},
        {"CarriageReturnTrimmed", "netInH = 170\r", 0, [](const AiTmcParam& p) { EXPECT_EQ(p.netInH, 170); },
         nullptr},
        {"CommentAtStart", "// netInW = 1", 0, [](const AiTmcParam& p) { EXPECT_EQ(p.netInW, 448); },
         nullptr},
        {"DoubledSlashInPathIsComment", "modelFolder = /chip_prod//models", 0,
         [](const AiTmcParam& p) { EXPECT_EQ(p.modelFolder, ""); }, nullptr},
        {"CommentAfterValue", "netInW = 5 // five", 0, [](const AiTmcParam& p) { EXPECT_EQ(p.netInW, 448); },
         nullptr},
        {"KeyWithoutBlanksFails", "netInW=5", 1, [](const AiTmcParam& p) { EXPECT_EQ(p.netInW, 448); },
         "ParseCfgStr error: <netInW=5>!"},
        {"EmptyLineFails", "", 1, [](const AiTmcParam&) {}, "ParseCfgStr error: <>!"},
        {"UnknownKeyFails", "netInX = 3", 1, [](const AiTmcParam&) {}, "ParseCfgStr error: <netInX = 3>!"},
        {"TextKeepsInnerBlanks", "modelName = my model.om  ", 0,
         [](const AiTmcParam& p) { EXPECT_EQ(p.modelName, "my model.om"); }, nullptr},
        {"FirstKeyInOrderDecides", "netInW = 7 modelName = m", 0,
         [](const AiTmcParam& p) {
             EXPECT_EQ(p.modelName, "m");
             EXPECT_EQ(p.netInW, 448);
         },
         nullptr},
        {"FlagTitleCase", "sigmoidOnC = True", 0, [](const AiTmcParam& p) { EXPECT_TRUE(p.sigmoidOnC); },
         nullptr},
        {"FlagLowerCase", "useFaceRect = true", 0, [](const AiTmcParam& p) { EXPECT_TRUE(p.useFaceRect); },
         nullptr},
        {"FlagUpperCase", "aippEnable = TRUE", 0, [](const AiTmcParam& p) { EXPECT_TRUE(p.aippEnable); },
         nullptr},
        {"FlagOneIsFalse", "sigmoidOnC = 1", 0, [](const AiTmcParam& p) { EXPECT_FALSE(p.sigmoidOnC); },
         nullptr},
        {"FlagOtherSpellingIsFalse", "dumpEnable = tRue", 0,
         [](const AiTmcParam& p) { EXPECT_FALSE(p.dumpEnable); }, nullptr},
        {"IntegerNumericPrefix", "netInW = 12abc", 0, [](const AiTmcParam& p) { EXPECT_EQ(p.netInW, 12); },
         nullptr},
        {"IntegerNoNumberIsZero", "faceMaskInW = abc", 0,
         [](const AiTmcParam& p) { EXPECT_EQ(p.faceMaskInW, 0); }, nullptr},
        {"IntegerTruncatedToWidth", "netInW = 70000", 0,
         [](const AiTmcParam& p) { EXPECT_EQ(p.netInW, 4464); }, nullptr},
        {"RealNumericPrefix", "inputScale1 = 2.5xyz", 0,
         [](const AiTmcParam& p) { EXPECT_FLOAT_EQ(p.inputScale1, 2.5F); }, nullptr},
        {"RealNegative", "biasCurve = -0.125", 0,
         [](const AiTmcParam& p) { EXPECT_FLOAT_EQ(p.biasCurve, -0.125F); }, nullptr},
        {"RealToIntegerTruncates", "OeGainGear1 = 150.9", 0,
         [](const AiTmcParam& p) { EXPECT_EQ(p.OeGainGear1, 150); }, nullptr},
        {"RealToIntegerTowardZero", "OeGainGear2 = -3.7", 0,
         [](const AiTmcParam& p) { EXPECT_EQ(p.OeGainGear2, -3); }, nullptr},
        {"RealToIntegerSaturates", "OeGainGear2 = 1e30", 0,
         [](const AiTmcParam& p) { EXPECT_EQ(p.OeGainGear2, INT32_MAX); }, nullptr},
        {"RealToIntegerNotANumberIsZero", "OeGainGear2 = nan", 0,
         [](const AiTmcParam& p) { EXPECT_EQ(p.OeGainGear2, 0); }, nullptr},
        {"ListOfOne", "DrLevel = 700", 0,
         [](const AiTmcParam& p) {
             EXPECT_FLOAT_EQ(p.DrLevel[0], 700.0F);
             EXPECT_FLOAT_EQ(p.DrLevel[1], 500.0F);
             EXPECT_FLOAT_EQ(p.DrLevel[2], 1000.0F);
         },
         nullptr},
        {"ListOfTwo", "DrLevel = 700, 800", 0,
         [](const AiTmcParam& p) {
             EXPECT_FLOAT_EQ(p.DrLevel[0], 700.0F);
             EXPECT_FLOAT_EQ(p.DrLevel[1], 800.0F);
             EXPECT_FLOAT_EQ(p.DrLevel[2], 1000.0F);
         },
         nullptr},
        {"ListTooLongIgnoresSurplus", "DrLevel = 1, 2, 3, 4, 5, 6", 0,
         [](const AiTmcParam& p) {
             EXPECT_FLOAT_EQ(p.DrLevel[2], 3.0F);
             for (int i = 0; i < 4; ++i) {
                 EXPECT_FLOAT_EQ(p.TmsClip1[i], kDefaults.TmsClip1[i]) << i;
             }
         },
         nullptr},
        {"CommaWithoutBlankIsOneElement", "TmsClip2 = 2,3", 0,
         [](const AiTmcParam& p) {
             EXPECT_FLOAT_EQ(p.TmsClip2[0], 2.0F);
             EXPECT_FLOAT_EQ(p.TmsClip2[1], 2.0F);
         },
         nullptr},
        {"NnInputNumThree", "nnInputNum = 3", 0, [](const AiTmcParam& p) { EXPECT_EQ(p.nnInputNum, 3); },
         nullptr},
        {"NnInputNumZeroFails", "nnInputNum = 0", 1, [](const AiTmcParam& p) { EXPECT_EQ(p.nnInputNum, 1); },
         "parse nnInputNum : <0>\t, not 1 / 2 after atoi !"},
        {"NnInputNumNegativeFails", "nnInputNum = -1", 1,
         [](const AiTmcParam& p) { EXPECT_EQ(p.nnInputNum, 1); }, "parse nnInputNum : <-1>"},
        // The run gets at most three inputs, from a three-element list.
        {"NnInputNumFourFails", "nnInputNum = 4", 1, [](const AiTmcParam& p) { EXPECT_EQ(p.nnInputNum, 1); },
         "parse nnInputNum : <4>"},
        {"NetInC2Four", "netInC2 = 4", 0, [](const AiTmcParam& p) { EXPECT_EQ(p.netInC2, 4); }, nullptr},
        {"NetInC2FiveFails", "netInC2 = 5", 1, [](const AiTmcParam& p) { EXPECT_EQ(p.netInC2, 1); },
         "parse netInC2 : <5>\t, not 1 to 4 after atoi !"},
        {"NetInC2ZeroFails", "netInC2 = 0", 1, [](const AiTmcParam& p) { EXPECT_EQ(p.netInC2, 1); },
         "parse netInC2"},
        {"DivisorTwo", "yuv10Bit28BitDivW = 2", 0,
         [](const AiTmcParam& p) { EXPECT_EQ(p.yuv10Bit28BitDivW, 2); }, nullptr},
        {"DivisorTruncatedToZeroFails", "yuv10Bit28BitDivW = 256", 1,
         [](const AiTmcParam& p) { EXPECT_EQ(p.yuv10Bit28BitDivW, 1); }, "yuv10Bit28BitDivW"},
        {"DivisorZeroFails", "yuv10Bit28BitDivH = 0", 1,
         [](const AiTmcParam& p) { EXPECT_EQ(p.yuv10Bit28BitDivH, 1); }, "yuv10Bit28BitDivH"},
        {"DivisorTruncatedToWidth", "yuv10Bit28BitDivH = 258", 0,
         [](const AiTmcParam& p) { EXPECT_EQ(p.yuv10Bit28BitDivH, 2); }, nullptr},
    };
}

// The case name becomes the last part of the test name, so names must be unique and consist of
// letters, digits and underscores; googletest refuses others.
INSTANTIATE_TEST_SUITE_P(Cases, ParseLine, testing::ValuesIn(LineCases()),
                         [](const testing::TestParamInfo<LineCase>& p) { return std::string(p.param.name); });

TEST(ParseLine, LogsKeyAndValueOfAFoundKey) {
    AiTmcProbe net("unused");
    LogCapture log;
    // The blank and the carriage return after the value are gone from the logged text, so the
    // value is trimmed before it is logged. The key is logged with its equals sign and blanks, in
    // the form it was searched for.
    ASSERT_EQ(net.ParseCfgStr("ipuIoType = u8u8 \r"), 0U);
    EXPECT_TRUE(log.Contains(3, "cfg :   <ipuIoType = ><u8u8>"));
}

// Every key reaches its own field: each line sets a distinct value, and no other field moves.
TEST(ParseLine, EveryKeyStoresIntoItsField) {
    using Real = float AiTmcParam::*;
    using Ten = float(AiTmcParam::*)[KorvelSpace::kDarkenTableLen];
    // Pairs each key with a pointer to the member it must set, so that one loop can write by key
    // and another can read by member. A new key for a single real number needs a row here to be
    // covered.
    const std::vector<std::pair<const char*, Real>> reals = {
        {"inputScale1", &AiTmcParam::inputScale1},
        {"inputOffset1", &AiTmcParam::inputOffset1},
        {"gainLceCsn", &AiTmcParam::gainLceCsn},
        {"biasLceCsn", &AiTmcParam::biasLceCsn},
        {"gainLceCsp", &AiTmcParam::gainLceCsp},
        {"biasLceCsp", &AiTmcParam::biasLceCsp},
        {"gainScale", &AiTmcParam::gainScale},
        {"biasScale", &AiTmcParam::biasScale},
        {"gainCurve", &AiTmcParam::gainCurve},
        {"biasCurve", &AiTmcParam::biasCurve},
        {"OeRatioThd", &AiTmcParam::OeRatioThd},
        {"OeGainTarget", &AiTmcParam::OeGainTarget},
        {"OeGainStep", &AiTmcParam::OeGainStep},
        {"OeGainMin", &AiTmcParam::OeGainMin},
        {"OeGainMid", &AiTmcParam::OeGainMid},
        {"TeleMoonSwitchThd", &AiTmcParam::TeleMoonSwitchThd},
        {"faceRoiRatioHigh", &AiTmcParam::faceRoiRatioHigh},
    };
    // The pointer type includes the array length, so a table of a different length would not
    // compile in this list.
    const std::vector<std::pair<const char*, Ten>> tables = {
        {"MainAELVThd", &AiTmcParam::MainAELVThd},
        {"MaindarkRatio", &AiTmcParam::MaindarkRatio},
        {"MaincspAmp", &AiTmcParam::MaincspAmp},
        {"MaincsnAmp", &AiTmcParam::MaincsnAmp},
        {"WideAELVThd", &AiTmcParam::WideAELVThd},
        {"WidedarkRatio", &AiTmcParam::WidedarkRatio},
        {"WidecspAmp", &AiTmcParam::WidecspAmp},
        {"WidecsnAmp", &AiTmcParam::WidecsnAmp},
        {"WideMacroAELVThd", &AiTmcParam::WideMacroAELVThd},
        {"WideMacrodarkRatio", &AiTmcParam::WideMacrodarkRatio},
        {"WideMacrocspAmp", &AiTmcParam::WideMacrocspAmp},
        {"WideMacrocsnAmp", &AiTmcParam::WideMacrocsnAmp},
        {"TeleAELVThd", &AiTmcParam::TeleAELVThd},
        {"TeledarkRatio", &AiTmcParam::TeledarkRatio},
        {"TelecspAmp", &AiTmcParam::TelecspAmp},
        {"TelecsnAmp", &AiTmcParam::TelecsnAmp},
        {"TeleMacroAELVThd", &AiTmcParam::TeleMacroAELVThd},
        {"TeleMacrodarkRatio", &AiTmcParam::TeleMacrodarkRatio},
        {"TeleMacrocspAmp", &AiTmcParam::TeleMacrocspAmp},
        {"TeleMacrocsnAmp", &AiTmcParam::TeleMacrocsnAmp},
        {"TeleMoonAELVThd0", &AiTmcParam::TeleMoonAELVThd0},
        {"TeleMoondarkRatio0", &AiTmcParam::TeleMoondarkRatio0},
        {"TeleMooncspAmp0", &AiTmcParam::TeleMooncspAmp0},
        {"TeleMooncsnAmp0", &AiTmcParam::TeleMooncsnAmp0},
        {"TeleMoonAELVThd1", &AiTmcParam::TeleMoonAELVThd1},
        {"TeleMoondarkRatio1", &AiTmcParam::TeleMoondarkRatio1},
        {"TeleMooncspAmp1", &AiTmcParam::TeleMooncspAmp1},
        {"TeleMooncsnAmp1", &AiTmcParam::TeleMooncsnAmp1},
        {"TeleMoontmsKnee", &AiTmcParam::TeleMoontmsKnee},
        {"FrontAELVThd", &AiTmcParam::FrontAELVThd},
        {"FrontdarkRatio", &AiTmcParam::FrontdarkRatio},
        {"FrontcspAmp", &AiTmcParam::FrontcspAmp},
        {"FrontcsnAmp", &AiTmcParam::FrontcsnAmp},
        {"MainPetAELVThd", &AiTmcParam::MainPetAELVThd},
        {"MainPetdarkRatio", &AiTmcParam::MainPetdarkRatio},
        {"MainPetcspAmp", &AiTmcParam::MainPetcspAmp},
        {"MainPetcsnAmp", &AiTmcParam::MainPetcsnAmp},
    };
    // One probe takes all the lines, and the fields are read after the last of them. A key that
    // wrote into another key's field would leave a wrong number there, which a new probe for each
    // line could not show.
    AiTmcProbe net("unused");
    // Counts up by one for each value written, so no two of these values are equal: the 17 single
    // reals get 1001 to 1017 and the first table starts at 1018. Whole numbers of this size are
    // exact in a float.
    float next = 1000.0F;
    for (const auto& [key, field] : reals) {
        next += 1.0F;
        ASSERT_EQ(net.ParseCfgStr(std::string(key) + " = " + std::to_string(next)), 0U) << key;
    }
    for (const auto& [key, field] : tables) {
        std::string values;
        for (uint32_t i = 0; i < KorvelSpace::kDarkenTableLen; ++i) {
            next += 1.0F;
            // The blank after the comma matters; without it the whole row would be read as one
            // element.
            values += (i == 0 ? "" : ", ") + std::to_string(next);
        }
        ASSERT_EQ(net.ParseCfgStr(std::string(key) + " = " + values), 0U) << key;
    }
    // Keys of other types and the short lists, checked by hand below. netInC = 15 together with
    // aippEnable is accepted here, because that combination is checked by GetNetConfig once a
    // whole file has been read, not by the line parser.
    const std::vector<std::string> others = {
        "modelFolder = folder",
        "modelName = name",
        "nnInputNum = 2",
        "netInW = 11",
        "netInH = 12",
        "faceMaskInW = 13",
        "faceMaskInH = 14",
        "netInC = 15",
        "netInC2 = 3",
        "ipuIoType = u8f16",
        "nnHardWare = HTP",
        "nnAccuracy = float16",
        "sigmoidOnC = true",
        "useFaceRect = true",
        "aippEnable = true",
        "dumpEnable = true",
        "yuv10Bit28BitDivW = 4",
        "yuv10Bit28BitDivH = 5",
        "OeGainGear1 = 16.5",
        "OeGainGear2 = 17.5",
        "DrLevel = 18, 19, 20",
        "TmsClip1 = 21, 22, 23, 24",
        "TmsClip2 = 25, 26, 27, 28",
    };
    for (const std::string& line : others) {
        ASSERT_EQ(net.ParseCfgStr(line), 0U) << line;
    }

    const AiTmcParam& p = net.aiTmcParam;
    // Replays the counter of the writing loops. Both passes must walk reals and then tables in the
    // same order, or the expected numbers no longer belong to their keys.
    float expected = 1000.0F;
    for (const auto& [key, field] : reals) {
        expected += 1.0F;
        EXPECT_FLOAT_EQ(p.*field, expected) << key;
    }
    for (const auto& [key, field] : tables) {
        for (uint32_t i = 0; i < KorvelSpace::kDarkenTableLen; ++i) {
            expected += 1.0F;
            EXPECT_FLOAT_EQ((p.*field)[i], expected) << key << "[" << i << "]";
        }
    }
    EXPECT_EQ(p.modelFolder, "folder");
    EXPECT_EQ(p.modelName, "name");
    EXPECT_EQ(p.nnInputNum, 2);
    EXPECT_EQ(p.netInW, 11);
    EXPECT_EQ(p.netInH, 12);
    EXPECT_EQ(p.faceMaskInW, 13);
    EXPECT_EQ(p.faceMaskInH, 14);
    EXPECT_EQ(p.netInC, 15);
    EXPECT_EQ(p.netInC2, 3);
    EXPECT_EQ(p.ipuIoType, "u8f16");
    EXPECT_EQ(p.nnHardWare, "HTP");
    EXPECT_EQ(p.nnAccuracy, "float16");
    // The four flags start as false, so this holds only if each of the four lines was stored.
    EXPECT_TRUE(p.sigmoidOnC && p.useFaceRect && p.aippEnable && p.dumpEnable);
    EXPECT_EQ(p.yuv10Bit28BitDivW, 4);
    EXPECT_EQ(p.yuv10Bit28BitDivH, 5);
    // Written as 16.5 and 17.5; the fraction is dropped, not rounded.
    EXPECT_EQ(p.OeGainGear1, 16);
    EXPECT_EQ(p.OeGainGear2, 17);
    EXPECT_FLOAT_EQ(p.DrLevel[2], 20.0F);
    EXPECT_FLOAT_EQ(p.TmsClip1[3], 24.0F);
    EXPECT_FLOAT_EQ(p.TmsClip2[0], 25.0F);
    EXPECT_EQ(p.netOutLen, 99);  // no key sets it
}

TEST(ParamDefaults, BuiltInValues) {
    const AiTmcParam& p = kDefaults;
    EXPECT_EQ(p.netInW, 448);
    EXPECT_EQ(p.netInH, 340);
    EXPECT_EQ(p.netInC, 2);
    EXPECT_EQ(p.netInC2, 1);
    EXPECT_EQ(p.netOutLen, 99);
    EXPECT_EQ(p.faceMaskInW, 56);
    EXPECT_EQ(p.faceMaskInH, 43);
    EXPECT_STREQ(p.configTxt, "unused");
    EXPECT_EQ(p.nnAccuracy, "8a8w");
    // Tests the sign bit because a negative zero compares equal to a positive one, so a check by
    // value could not tell them apart.
    EXPECT_TRUE(std::signbit(p.biasScale));
    EXPECT_FLOAT_EQ(p.gainScale, 8.0F);
    EXPECT_EQ(p.OeGainGear1, 200);
    EXPECT_FLOAT_EQ(p.TeleMoonSwitchThd, 20.0F);
    // The ratio table is reached by stepping one table length past the thresholds, which relies on
    // the two arrays lying next to each other in AiTmcParam. The next test checks that layout for
    // TeleMoonAELVThd1.
    const float* tableStarts[] = {p.MainAELVThd, p.WideMacroAELVThd, p.TeleMoonAELVThd1, p.MainPetAELVThd};
    for (const float* thresholds : tableStarts) {
        const float* ratios = thresholds + KorvelSpace::kDarkenTableLen;
        EXPECT_FLOAT_EQ(thresholds[0], 200.0F);
        EXPECT_FLOAT_EQ(ratios[0], 1.0F);
        for (uint32_t i = 1; i < KorvelSpace::kDarkenTableLen; ++i) {
            // Compared exactly: the first column holds 200 with ratio 1, and the remaining columns
            // are plain zeros.
            EXPECT_EQ(thresholds[i], 0.0F);
            EXPECT_EQ(ratios[i], 0.0F);
        }
    }
    EXPECT_EQ(p.TmsClip2[3], 4.5F);
    EXPECT_EQ(p.yuv10Bit28BitDivW, 1);
    EXPECT_FALSE(p.aippEnable || p.dumpEnable || p.sigmoidOnC || p.useFaceRect);
}

// Moon mode 1 takes its four arrays and the knee table as one block of five.
TEST(ParamDefaults, MoonTableAndKneeAreContiguous) {
    const AiTmcParam& p = kDefaults;
    // Addresses are compared as integers because subtracting pointers into different arrays is
    // undefined in C++.
    const auto address = [](const float* f) { return reinterpret_cast<uintptr_t>(f); };
    // Size of one table in bytes. With ten floats of four bytes a row is 40 bytes, so the knee
    // table must start 160 bytes after the thresholds. Inserting or reordering a member inside the
    // block breaks these checks.
    const uintptr_t row = sizeof(float) * KorvelSpace::kDarkenTableLen;
    EXPECT_EQ(address(p.TeleMoondarkRatio1), address(p.TeleMoonAELVThd1) + row);
    EXPECT_EQ(address(p.TeleMooncspAmp1), address(p.TeleMoonAELVThd1) + 2 * row);
    EXPECT_EQ(address(p.TeleMooncsnAmp1), address(p.TeleMoonAELVThd1) + 3 * row);
    EXPECT_EQ(address(p.TeleMoontmsKnee), address(p.TeleMoonAELVThd1) + 4 * row);
    // Checking the last of the four arrays is enough to notice a member slipped in between, since
    // that would push it beyond three rows.
    EXPECT_EQ(address(p.MainPetcsnAmp), address(p.MainPetAELVThd) + 3 * row);
}

// Leading blanks stay. Text made only of white space, and empty text, both come back empty.
TEST(ConfigText, TrimRemovesOnlyTrailingWhiteSpace) {
    EXPECT_EQ(KorvelSpace::trim("  a b \t\r\n "), "  a b");
    EXPECT_EQ(KorvelSpace::trim(" \t\r\n"), "");
    EXPECT_EQ(KorvelSpace::trim(""), "");
}

// Without a match the output argument keeps its old content, so a caller has to look at the
// returned flag. With a match it receives what follows the key, trimmed at the end.
TEST(ConfigText, FindElementLeavesValueAloneWithoutKey) {
    std::string value = "kept";
    EXPECT_FALSE(KorvelSpace::FindElement("netInW = 3", "netInH = ", value));
    EXPECT_EQ(value, "kept");
    EXPECT_TRUE(KorvelSpace::FindElement("x netInW = 3 \t", "netInW = ", value));
    EXPECT_EQ(value, "3");
}

TEST(ConfigText, StringSplitWritesAtMostTheGivenCount) {
    struct Case {
        std::string text;
        // No case parses to -1, so the marker cannot be mistaken for a stored value.
        std::vector<float> expected;  // the five elements afterwards; -1 marks untouched
    };
    // An element without a number is stored as 0 rather than skipped, as "abc" shows. In "1,2,
    // 3\r" the first element is "1,2", which reads as 1, and the carriage return is trimmed,
    // leaving 1 and 3.
    const Case cases[] = {
        {"", {-1, -1, -1, -1, -1}},
        {" \t", {-1, -1, -1, -1, -1}},
        {"4", {4, -1, -1, -1, -1}},
        {"4, 5.5, abc", {4, 5.5F, 0, -1, -1}},
        {"1, 2, 3, 4, 5, 6, 7", {1, 2, 3, -1, -1}},  // room for three
        {"7, ", {7, -1, -1, -1, -1}},                // trimmed to "7,": one element
        {"1,2, 3\r", {1, 3, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        // Two elements longer than the count of three passed below, so a write past the limit
        // lands in elements 3 or 4 and is seen there instead of damaging the stack.
        float values[5] = {-1, -1, -1, -1, -1};
        std::string text = c.text;
        KorvelSpace::StringSplit(text, ", ", values, 3);
        // The split also trims the text it is given, in place, which is why it works on a copy of
        // the constant case.
        EXPECT_EQ(text, KorvelSpace::trim(c.text));
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_FLOAT_EQ(values[i], c.expected[i]) << "'" << c.text << "' element " << i;
        }
    }
}

struct FileCase {
    const char* name;
    std::string text;
    KorvelResult result;
    const char* errorText;
    // Shows how far the reader got: 448 means that no netInW line was stored, another value names
    // the last one that was.
    int16_t netInW;  // afterwards
};

class ReadConfigFile : public testing::TestWithParam<FileCase> {};

TEST_P(ReadConfigFile, ReadsOrFails) {
    const FileCase& c = GetParam();
    // Declared before the probe and so destroyed after it: the path text and the file exist for as
    // long as the probe does.
    ConfigFile file(c.name);
    file.Write(c.text);
    AiTmcProbe net(file.Path().c_str());
    LogCapture log;
    EXPECT_EQ(net.GetNetConfig(), c.result);
    EXPECT_EQ(net.aiTmcParam.netInW, c.netInW);
    if (c.errorText != nullptr) {
        EXPECT_TRUE(log.Contains(kError, c.errorText)) << c.errorText;
    } else {
        EXPECT_TRUE(log.Contains(3, "SUCCESS GetNetConfig @ " + file.Path() + "!"));
    }
}

// At most 255 lines are accepted. A line feed at the very end opens one more, empty line, which
// fails as such, and an empty file fails for the same reason. The 256th line is still parsed
// before the limit is reported, hence the 999. Lines stored before a failure are not undone:
// StopsAtFirstBadLine keeps 100 and never gets to 200.
std::vector<FileCase> FileCases() {
    const std::string set = "netInW = 300";
    const std::string comment = "// comment";
    // The length of the key is subtracted below so that the whole line, not just its value, meets
    // the bound: 14 bytes of key and 4082 letters make 4096. In AippThreeChannelsFail netInW is
    // stored although it follows the bad netInC, so that check runs after the last line.
    const std::string folder = "modelFolder = ";
    return {
        {"Lines255", Lines(254, comment, true) + set, 0, nullptr, 300},
        {"Lines255FinalLineFeed", Lines(254, comment, true) + set + "\n", 1, "ParseCfgStr error: <>!", 300},
        {"Lines256", Lines(255, comment, true) + "netInW = 999", 1, "GetNetConfig reached line limit @ ",
         999},
        {"OnlyComments", Lines(3, comment, false), 0, nullptr, 448},
        {"Empty", "", 1, "ParseCfgStr error: <>!", 448},
        {"StopsAtFirstBadLine", "netInW = 100\nnetInC2 = 9\nnetInW = 200", 1, "parse netInC2 : <9>", 100},
        {"CrLfLines", "netInW = 120\r\nnetInH = 20\r", 0, nullptr, 120},
        {"AippLumaOnly", "aippEnable = true\nnetInC = 1\nnetInW = 130", 0, nullptr, 130},
        {"AippThreeChannelsFail", "aippEnable = true\nnetInC = 3\nnetInW = 130", 1,
         "netInC 3 with aippEnable, not 1 / 2 @ ", 130},
        {"ThreeChannelsWithoutAipp", "netInC = 3\nnetInW = 130", 0, nullptr, 130},
        // Lines of up to 4096 bytes are read; a longer one fails the read where it stands.
        {"LineAtBound", "netInW = 140\n" + folder + std::string(4096 - folder.size(), 'a'), 0, nullptr, 140},
        {"LineOverBound",
         "netInW = 140\n" + folder + std::string(4097 - folder.size(), 'a') + "\nnetInW = 150", 1,
         "GetNetConfig line longer than 4096 bytes @ ", 140},
    };
}

// The name also goes into the file name, so cases with unique names can run in parallel without
// touching each other's file.
INSTANTIATE_TEST_SUITE_P(Cases, ReadConfigFile, testing::ValuesIn(FileCases()),
                         [](const testing::TestParamInfo<FileCase>& p) { return std::string(p.param.name); });

TEST(ReadConfigPath, NonCanonicalPathsFailBeforeOpening) {
    ConfigFile file("canonical");
    file.Write("netInW = 5");
    // The link is removed before it is made, because symlink fails when the name already exists,
    // for example after an aborted run.
    const std::string link = TestDir() + "/parser_link.txt";
    (void)std::remove(link.c_str());
    ASSERT_EQ(symlink(file.Path().c_str(), link.c_str()), 0);
    // The first four spellings lead to the same readable file, so the text of the path alone must
    // cause the rejection. The last one names no file at all.
    const std::string relative = std::filesystem::relative(file.Path()).string();
    const std::string dotted = TestDir() + "/./parser_canonical.txt";
    const std::string doubled = TestDir() + "//parser_canonical.txt";
    const std::string missing = TestDir() + "/parser_missing.txt";

    struct Case {
        std::string path;
        std::string message;
    };
    // The message quotes the resolved path first and the given one second. For a missing file
    // there is no resolved path to compare, so that case has its own message.
    const Case cases[] = {
        {link,
         "Unexpected configTxt's realpath '" + file.Path() + "' is not the same as configTxt '" + link + "'"},
        {relative, "Unexpected configTxt's realpath '" + file.Path() + "'"},
        {dotted, "is not the same as configTxt '" + dotted + "'"},
        {doubled, "is not the same as configTxt '" + doubled + "'"},
        {missing, "invalid configTxt '" + missing + "' to gen realpath"},
    };
    for (const Case& c : cases) {
        AiTmcProbe net(c.path.c_str());
        LogCapture log;
        EXPECT_EQ(net.GetNetConfig(), 1U) << c.path;
        EXPECT_TRUE(log.Contains(kError, c.message)) << c.path;
        // The file would have set 5; the unchanged 448 shows that nothing was read from it.
        EXPECT_EQ(net.aiTmcParam.netInW, 448) << c.path;
    }
    // Counterpart to the cases above: the same file under its canonical path is read, so the
    // failures were not due to its content.
    AiTmcProbe net(file.Path().c_str());
    EXPECT_EQ(net.GetNetConfig(), 0U);
    EXPECT_EQ(net.aiTmcParam.netInW, 5);
    (void)std::remove(link.c_str());
}

// The folder's own path is canonical, so the path comparison lets it through and a later step has
// to fail. The test pins the failure but no particular message.
TEST(ReadConfigPath, FolderInsteadOfFileFails) {
    const std::string folder = TestDir();
    AiTmcProbe net(folder.c_str());
    LogCapture log;
    EXPECT_NE(net.GetNetConfig(), 0U);
}

}  // namespace
