/*
 * Checks the prefix that the log macros add and the filter by level, by logging two fixed lines
 * into a capture and comparing what was recorded.
 */
#include <gtest/gtest.h>

#include <string>

#include "LogCapture.h"
#include "base/KorvelLog.h"

namespace {

// The line number as the prefix shows it: left-aligned in four columns.
std::string LinePadded(int line) {
    std::string text = std::to_string(line);
    text.resize(text.size() < 4 ? 4 : text.size(), ' ');
    return text;
}

// The macros supply function and line themselves, KORVEL_LOG_AT twice. The returned number is the
// line of the second call, and the first is taken as one less, so both calls and the return must
// stay on adjacent lines.
int LogBoth() {
    KORVEL_LOG(LOG_INFO, "[%s.%-4d] [ltm+] plain %d\n", 7);
    KORVEL_LOG_AT(LOG_ERROR, "[%s.%-4d] [ltm+ create] ERROR: %s(), line:%d, value %u\n", 9u);
    return __LINE__ - 1;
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

TEST(KorvelLog, LinesBelowTheMinimumLevelAreDropped) {
    KorvelTest::LogCapture capture(LOG_WARN);
    LogBoth();
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].level, LOG_ERROR);
}
