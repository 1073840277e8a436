/*
 * Checks the text the log macros produce: the bracketed function and line, the category tag, the
 * formatted message and the filter by level. Helper functions issue the calls, and two of them
 * return the source line of a call so that no line number is written into an expectation. A
 * LogCapture must exist before the helper runs; the tests then read its lines in the order they
 * were logged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "base/KorvelLog.h"

namespace {

// The line number as the prefix shows it: left-aligned in four columns.
std::string LinePadded(int line) {
    std::string text = std::to_string(line);
    // Pads but does not cut, because the size never drops below the text's own: 42 becomes "42"
    // plus two blanks, 12345 stays whole.
    text.resize(text.size() < 4 ? 4 : text.size(), ' ');
    return text;
}

int LogBoth() {
    KORVEL_LOG(LOG_INFO, bare, "plain %d\n", 7);
    KORVEL_LOG(LOG_ERROR, create, "ERROR: %s(), line:%d, value %u\n", KORVEL_HERE, 9u);
    // Gives the line of the error call, and LogBoth's caller subtracts one more for the info call.
    // The three statements must therefore stay on consecutive lines, each unwrapped.
    return __LINE__ - 1;
}

int LogAsEntryPoint() {
    KORVEL_LOG_AS("KorvelCreate", LOG_WARN, create, "WARNING: %s(), line:%d, as %s\n", KORVEL_HERE, "named");
    return __LINE__ - 1;
}

// One line per category, in the order of the table below.
void LogEveryCategory() {
    KORVEL_LOG(LOG_INFO, ai, "x");
    KORVEL_LOG(LOG_INFO, create, "x");
    KORVEL_LOG(LOG_INFO, destroy, "x");
    KORVEL_LOG(LOG_INFO, process, "x");
    KORVEL_LOG(LOG_INFO, libwrapper, "x");
    KORVEL_LOG(LOG_INFO, Logicalcall, "x");
    KORVEL_LOG(LOG_INFO, dark, "x");
    KORVEL_LOG(LOG_INFO, bare, "x");
    KORVEL_LOG(LOG_INFO, untagged, "x");
}

}  // namespace

TEST(KorvelLog, PrefixNamesFunctionAndLineAndRepeatsThemWhereAsked) {
    KorvelTest::LogCapture capture;
    int errorLine = LogBoth();
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[0].level, LOG_INFO);
    EXPECT_EQ(capture.Lines()[0].tag, "KORVEL_V20240307");
    EXPECT_EQ(capture.Lines()[0].message, "[LogBoth." + LinePadded(errorLine - 1) + "] [ltm+] plain 7");
    EXPECT_EQ(capture.Lines()[1].message,
              "[LogBoth." + LinePadded(errorLine) +
                  "] [ltm+ create] ERROR: LogBoth(), line:" + std::to_string(errorLine) + ", value 9");
}

TEST(KorvelLog, NamedFormPutsTheGivenNameInThePrefixAndTheRepeat) {
    KorvelTest::LogCapture capture;
    int line = LogAsEntryPoint();
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].level, LOG_WARN);
    EXPECT_EQ(capture.Lines()[0].message,
              "[KorvelCreate." + LinePadded(line) +
                  "] [ltm+ create] WARNING: KorvelCreate(), line:" + std::to_string(line) + ", as named");
}

// The device texts carry these tags exactly; a changed spelling breaks searches of the device log.
TEST(KorvelLog, EachCategoryWritesItsTag) {
    const std::vector<std::string> tags = {
        "[ltm+ ai] ",
        "[ltm+ create] ",
        "[ltm+ destroy] ",
        "[ltm+ process] ",
        "[ltm+ libwrapper] ",
        "[ltm+ Logicalcall] ",
        "[ltm+ dark] ",
        "[ltm+] ",
        "",
    };
    KorvelTest::LogCapture capture;
    LogEveryCategory();
    ASSERT_EQ(capture.Lines().size(), tags.size());
    for (size_t i = 0; i < tags.size(); ++i) {
        const std::string& message = capture.Lines()[i].message;
        // The first "] " closes the function and line prefix, so what follows it is the tag and
        // the text. For the untagged category only "x" remains.
        size_t close = message.find("] ");
        ASSERT_NE(close, std::string::npos) << message;
        EXPECT_EQ(message.substr(0, 18), "[LogEveryCategory.") << message;
        EXPECT_EQ(message.substr(close + 2), tags[i] + "x") << "category " << i;
    }
}

TEST(KorvelLog, LinesBelowTheMinimumLevelAreDropped) {
    KorvelTest::LogCapture capture(LOG_WARN);
    LogBoth();
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].level, LOG_ERROR);
}
