// The configuration check: what the library's reader refuses, in its words, and what it reads in
// silence, each with its line number.
#include <gtest/gtest.h>

#include <fstream>

#include "ConfigCheck.h"
#include "ScratchDir.h"

namespace KorvelSim {
namespace {

namespace fs = std::filesystem;

// Writes short configuration texts to a scratch file, runs CheckConfigFile on it and compares the
// findings with the expected severity, line and wording. A case goes through Check, which returns
// a ConfigReport; Has then searches its findings, and Dump prints the whole report when an
// expectation fails. The second test looks at the report's verdict fields instead of single
// findings. TearDown removes the scratch folder after each test.
class ConfigCheck : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(mDir); }
    ConfigReport Check(const std::string& text) {
        const fs::path path = mDir / "NetConfig.txt";
        // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
        // closed before CheckConfigFile opens the path. Binary mode keeps the line feeds exactly
        // as a case gives them.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return CheckConfigFile(path.string());
    }
    fs::path mDir = KorvelSimTest::ScratchDir("config-check");
};

// Severity and line must be equal, but `text` need only occur somewhere in the finding. Other
// findings in the same report do not matter, so a case may set off more than the one it names.
bool Has(const ConfigReport& report, ConfigFinding::Severity severity, size_t line, const std::string& text) {
    for (const ConfigFinding& finding : report.findings) {
        if (finding.severity == severity && finding.line == line &&
            finding.text.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string Dump(const ConfigReport& report) { return FormatConfigReport("NetConfig.txt", report, true); }

TEST_F(ConfigCheck, EachSilentMisreadingIsWarnedAtItsLine) {
    const struct {
        const char* text;
        ConfigFinding::Severity severity;
        size_t line;
        const char* expected;
    } cases[] = {
        {"netInW = 448\ngainCurve = abc", ConfigFinding::WARNING, 2,
         "gainCurve: 'abc' is not a number; the library reads 0"},
        {"netInW = 44.8", ConfigFinding::ERROR, 1, "'44.8' is not a whole number; the library reads 44"},
        {"aippEnable = 1", ConfigFinding::WARNING, 1, "'1' reads as false"},
        {"DrLevel = 300, 500", ConfigFinding::WARNING, 1, "2 values, the list holds 3"},
        {"TmsClip1 = 1, 2, 3, 4, 5", ConfigFinding::WARNING, 1,
         "5 values, the list holds 4; the library ignores the rest"},
        {"DrLevel = 300,500, 1000", ConfigFinding::WARNING, 1, "value 1 '300,500' is not a number"},
        {"gainCurve = 1\ngainCurve = 2", ConfigFinding::WARNING, 2, "given twice (also line 1)"},
        {"gainCurve = 1 // tuned", ConfigFinding::WARNING, 1, "the library skips all of it"},
        {"ipuIoType = u8u9", ConfigFinding::ERROR, 1, "not u8u8, f16f16, u8f16 or u8u16"},
        {"netInC2 = 7", ConfigFinding::ERROR, 1, "parse netInC2 : <7>"},
        {"yuv10Bit28BitDivW = 0", ConfigFinding::ERROR, 1, "divisor is 0 after atoi"},
        {"netInW = 448\n\ngainCurve = 1", ConfigFinding::ERROR, 2, "blank line: the library fails on it (["},
        {"netInW = 448\n", ConfigFinding::ERROR, 2, "the file ends with a line feed"},
        {"bogus = 1", ConfigFinding::ERROR, 1, "ParseCfgStr error: <bogus = 1>!"},
        {"gainCurve = 1\nnetInW = 448", ConfigFinding::NOTE, 2, "netInW comes after gainCurve"},
        {"netInW = 448", ConfigFinding::NOTE, 0,
         "keys not given (built-in defaults apply): modelFolder, modelName"},
    };
    for (const auto& c : cases) {
        const ConfigReport report = Check(c.text);
        EXPECT_TRUE(Has(report, c.severity, c.line, c.expected)) << c.text << "\n" << Dump(report);
    }
}

TEST_F(ConfigCheck, TheLibrarysOwnVerdictOnTheWholeFile) {
    const ConfigReport good = Check("netInW = 448\ngainCurve = 2.25");
    EXPECT_TRUE(good.libraryAccepts) << good.libraryError;
    // Notes are left out of the sum: two keys alone still leave others to their defaults.
    EXPECT_EQ(good.Count(ConfigFinding::ERROR) + good.Count(ConfigFinding::WARNING), 0u) << Dump(good);

    const ConfigReport finalFeed = Check("netInW = 448\ngainCurve = 2.25\n");
    EXPECT_FALSE(finalFeed.libraryAccepts);
    EXPECT_NE(finalFeed.libraryError.find("ParseCfgStr error: <>!"), std::string::npos)
        << finalFeed.libraryError;
    EXPECT_NE(Dump(finalFeed).find("the library refuses it: "), std::string::npos) << Dump(finalFeed);

    // Bypasses Check, which would create the file.
    const ConfigReport missing = CheckConfigFile((mDir / "none.txt").string());
    EXPECT_FALSE(missing.readable);
}

}  // namespace
}  // namespace KorvelSim
