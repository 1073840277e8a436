// The configuration check that proves a file works: broken copies of the installed network 1 file,
// each with the message it must give, and the installed files themselves, which must be proven.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ConfigOverride.h"
#include "ConfigProof.h"
#include "ScratchDir.h"
#include "SimRun.h"

namespace KorvelSim {
namespace {

namespace fs = std::filesystem;

// The tests start from an installed configuration, change at most one line with WithLine, write
// the result to a scratch file and have CheckConfigFully judge it inside the test process. Has
// then looks for a finding by severity and a piece of its text, and the formatted report is
// checked as a user would see it. Trailing line feeds are cut before a file is written, because
// the library's reader does not accept them. The folder test is different: it writes two files and
// goes through the built program.
std::string Installed(const char* name) {
    std::ifstream in(std::string(KORVEL_SIM_DEVICE_ROOT) + "/chip_prod/etc/camera/cnnmodel/korvel/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text with the line that starts with `key` replaced (or removed, for an empty `line`).
std::string WithLine(const std::string& text, const std::string& key, const std::string& line) {
    std::istringstream in(text);
    std::string result;
    std::string current;
    bool replaced = false;
    while (std::getline(in, current)) {
        // The key must start the line and be followed by " =", so netInC does not hit the line of
        // netInC2. Only the first match is replaced; later ones stay.
        if (!replaced && current.rfind(key + " =", 0) == 0) {
            replaced = true;
            // Skipping the append removes the line together with its line feed. The flag is
            // already set, so the check at the end still passes.
            if (line.empty()) {
                continue;
            }
            current = line;
        }
        result += current + "\n";
    }
    // A key that is not in the file would leave the text intact, and the test would then examine a
    // good file. EXPECT is needed here, as the ASSERT forms do not compile in a function that
    // returns a value.
    EXPECT_TRUE(replaced) << key;
    // The library's reader fails on a final line feed.
    return result.substr(0, result.size() - 1);
}

class CheckConfig : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(mDir); }
    ConfigReport Check(const std::string& text, const char* name = "NetConfigLtmAiOn.txt") {
        const fs::path path = mDir / name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the check reads it. Truncating matters because a test calls this repeatedly with one
        // name, and a shorter text must not keep the tail of a longer one.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        // Kept after the call so that tests can format the report with the path that was checked.
        mPath = path.string();
        // No network is named, so the check has to find out itself which one the file belongs to;
        // the expected verdicts show whether it did.
        return CheckConfigFully(mPath, kUnknownNetwork, {});
    }
    fs::path mDir = KorvelSimTest::ScratchDir("check-config");
    std::string mPath;
};

bool Has(const ConfigReport& report, ConfigFinding::Severity severity, const std::string& text) {
    for (const ConfigFinding& finding : report.findings) {
        // Severity and text must match in the same finding, so the right message given as a
        // warning does not pass for an error.
        if (finding.severity == severity && finding.text.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST_F(CheckConfig, EveryInstalledFileIsCreatedAndRun) {
    for (uint32_t network = 0; network < kNetworkCount; ++network) {
        const char* name = NetworkConfigName(network);
        std::string text = Installed(name);
        // Keeps everything up to the last character that is not a line feed: "a\n\n" becomes "a".
        // For a text of line feeds alone, npos + 1 wraps to 0 and the result is empty.
        text = text.substr(0, text.find_last_not_of('\n') + 1);
        const ConfigReport report = Check(text, name);
        EXPECT_TRUE(report.proven) << name << "\n" << FormatConfigReport(name, report, false);
        // Notes are left out of the sum, so an installed file may have some and still pass.
        EXPECT_EQ(report.Count(ConfigFinding::ERROR) + report.Count(ConfigFinding::WARNING), 0u)
            << FormatConfigReport(name, report, false);
        EXPECT_EQ(report.verdict,
                  "network " + std::to_string(network) + " created and ran 3 frames: curves in range");
    }
}

TEST_F(CheckConfig, EachFileThatCannotRunIsAnErrorThatSaysWhy) {
    std::string base = Installed("NetConfigLtmAiOn.txt");
    base = base.substr(0, base.find_last_not_of('\n') + 1);
    // `key` picks the line to replace, and `line` may carry another key, as the misspelt gainCurv
    // does. `expected` is a fragment of the message. The integer cases name the value after the
    // field has cut it: 70000 - 65536 = 4464 in 16 bits and 257 - 256 = 1 in 8 bits, while "1e9"
    // reads as 1 because parsing stops at the letter. -1e40 is a valid number but beyond the range
    // of a 32-bit float.
    const struct {
        const char* key;
        const char* line;  // empty: the line is removed
        ConfigFinding::Severity severity;
        const char* expected;
    } cases[] = {
        {"gainCurve", "gainCurve = nan", ConfigFinding::ERROR,
         "gainCurve: 'nan' is not a finite 32-bit number"},
        {"gainCurve", "gainCurve = -1e40", ConfigFinding::ERROR, "'-1e40' is not a finite 32-bit number"},
        {"netInW", "netInW = -224", ConfigFinding::ERROR, "netInW: -224 is not a positive number"},
        {"netInH", "netInH = 400", ConfigFinding::ERROR,
         "but the image input of korvel_ltm_aion.onnx is 1x3x"},
        {"faceMaskInW", "faceMaskInW = 60", ConfigFinding::ERROR,
         "but the face-mask input of korvel_ltm_aion.onnx"},
        {"netInC2", "netInC2 = 3", ConfigFinding::ERROR, "netInC2 = 3, but the statistics input"},
        {"modelName", "modelName = korvel_ltm_aioff.onnx", ConfigFinding::ERROR,
         "korvel_ltm_aioff.onnx is the model of network 0 (AiOff); network 1 uses korvel_ltm_aion.onnx"},
        {"modelName", "modelName = korvel_ltm_gone.onnx", ConfigFinding::ERROR, "there is no model file"},
        {"modelName", "", ConfigFinding::ERROR, "modelName is not given"},
        {"ipuIoType", "", ConfigFinding::ERROR, "ipuIoType is not given"},
        {"aippEnable", "aippEnable = ture", ConfigFinding::ERROR,
         "aippEnable reads false, but network 0 (" KORVEL_SIM_DEVICE_ROOT},
        {"netInW", "netInW = 1e9", ConfigFinding::ERROR,
         "netInW: '1e9' is not a whole number; the library reads 1"},
        {"netInW", "netInW = wide", ConfigFinding::ERROR,
         "'wide' is not a whole number; the library reads 0"},
        {"netInW", "netInW = 70000", ConfigFinding::ERROR,
         "does not fit the library's 16-bit field: it reads 4464"},
        {"yuv10Bit28BitDivW", "yuv10Bit28BitDivW = 257", ConfigFinding::ERROR,
         "does not fit the library's 8-bit field: it reads 1"},
        {"MainAELVThd", "MainAELVThd = 100, 20, 40, 60, 80, 100, 130, 160, 200, 250", ConfigFinding::ERROR,
         "MainAELVThd: value 2 (20) is below value 1 (100): thresholds must rise"},
        {"gainCurve", "gainCurv = 3", ConfigFinding::ERROR, "(did you mean gainCurve?)"},
        {"gainCurve", "gainCurve = 40", ConfigFinding::WARNING,
         "the cooked curves leave the output's range, at aeLV"},
    };
    for (const auto& c : cases) {
        // Every case starts again from the intact base, so its one changed line is the only cause
        // of what is found.
        const ConfigReport report = Check(WithLine(base, c.key, c.line));
        const std::string printed = FormatConfigReport(mPath, report, false);
        EXPECT_TRUE(Has(report, c.severity, c.expected)) << c.line << "\n" << printed;
        // A gain of 40 does not stop the network from being created and run; the verdict has to
        // say that it ran and that its curves left the range.
        if (c.severity == ConfigFinding::WARNING) {
            EXPECT_NE(printed.find("network 1 created and ran 3 frames: curves out of range"),
                      std::string::npos)
                << printed;
        }
    }
}

TEST_F(CheckConfig, BinaryInputIsCappedAndNotesAreHiddenUnlessAsked) {
    std::string binary(4096, '\0');
    // As 251 is prime, each stretch of 251 bytes holds every value from 0 to 250 once, zero bytes
    // and line feeds included.
    for (size_t i = 0; i < binary.size(); ++i) {
        binary[i] = static_cast<char>((i * 37) % 251);
    }
    const ConfigReport junk = Check(binary);
    // The 4096 bytes contain at least 16 line feeds, so reporting each junk line on its own would
    // go far beyond this limit.
    EXPECT_LE(junk.findings.size(), 4u);
    EXPECT_TRUE(Has(junk, ConfigFinding::ERROR, "binary bytes: it is no configuration file"));

    std::string base = Installed("NetConfigLtmAiOn.txt");
    const ConfigReport good = Check(base.substr(0, base.find_last_not_of('\n') + 1));
    // Without at least one note in the report, the check that notes are hidden would pass for no
    // reason.
    ASSERT_GT(good.Count(ConfigFinding::NOTE), 0u);
    // The same report is formatted twice and only the flag differs, so notes are dropped in
    // printing and not in the check.
    EXPECT_EQ(FormatConfigReport(mPath, good, false).find(": note: "), std::string::npos);
    EXPECT_NE(FormatConfigReport(mPath, good, true).find(": note: "), std::string::npos);
    const std::string json = ConfigReportJson(mPath, good);
    EXPECT_NE(json.find("\"proven\":true"), std::string::npos) << json;
    EXPECT_NE(json.find("\"verdict\":\"network 1 created and ran 3 frames: curves in range\""),
              std::string::npos)
        << json;
}

TEST_F(CheckConfig, AFolderIsCheckedAsTheSetOneHandleReads) {
    const fs::path set = mDir / "set";
    fs::create_directories(set);
    for (const char* name : {"NetConfigLtmAiOff.txt", "NetConfigLtmAiOn.txt"}) {
        std::string text = Installed(name);
        text = text.substr(0, text.find_last_not_of('\n') + 1);
        // Only the network 1 file is changed. It stays valid taken alone and is wrong only beside
        // the other file, whose aippEnable reads true.
        if (std::string(name) == "NetConfigLtmAiOn.txt") {
            text = WithLine(text, "aippEnable", "aippEnable = false");
        }
        std::ofstream(set / name, std::ios::binary) << text;
    }
    // The captured streams go to a sibling folder, so the checked set holds nothing but the two
    // configurations.
    const KorvelSimTest::SimResult result =
        KorvelSimTest::RunSim({"--check-config", set.string()}, mDir / "run");
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_NE(result.out.find((set / "NetConfigLtmAiOff.txt").string() + ": 0 errors, 0 warnings"),
              std::string::npos)
        << result.out;
    // The message must name the network 0 file of this folder as the one compared with, whereas a
    // file checked alone is compared with the installed one.
    EXPECT_NE(result.out.find((set / "NetConfigLtmAiOn.txt").string() +
                              ": error: aippEnable reads false, but network 0 (" +
                              (set / "NetConfigLtmAiOff.txt").string() + ") reads true"),
              std::string::npos)
        << result.out;
}

}  // namespace
}  // namespace KorvelSim
