/*
 * Runs formatted log lines through LibraryLog::OnLine, which takes a level, a tag and the text,
 * then checks what Facts() has gathered. The facts build up over several calls, as one line gives
 * the period and filter weight, another the network index and a third shows that the network ran.
 * Reset() clears them, so it comes before a new group of lines.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "LibraryLog.h"

namespace KorvelSim {
namespace {

// The lines as the library formats them (function name and line filled in).
TEST(LibraryLog, PicksNetworkPeriodWeightAndRunFromTheirLines) {
    LibraryLog log(false);
    char line[512];
    log.Reset();
    // The weight 0.0625 is 1/16, so "%f" prints it as 0.062500 and reading that text back gives
    // exactly the same float.
    std::snprintf(
        line, sizeof(line),
        "[%s.%-4d] [ltm+] expo %d, iso %d, shortexpo %d, shortiso %d, motion %d, stable %d, period %d, "
        "iir_alpha last%f, zoomRatio %f, lastZoomRatio %f",
        "StabilityMeasure", 88, 10000, 256, 2500, 256, 0, 1, 8, 0.0625, 1.0, 1.0);
    log.OnLine(3, "KORVEL_V20240307", line);
    std::snprintf(line, sizeof(line), "[%s.%-4d] [ltm+]  faceNum = %u, aeLV=%d, netIndex = %d", "Process",
                  120, 1u, -20, 1);
    log.OnLine(3, "KORVEL_V20240307", line);
    std::snprintf(line, sizeof(line),
                  "[%s.%-4d] [ltm+ ai] out of LTMNpuProcess ! callTimes = %d, result = %d", "LTMNpuProcess",
                  200, 16, 0);
    log.OnLine(3, "KORVEL_V20240307", line);
    EXPECT_EQ(log.Facts().period, 8);
    EXPECT_FLOAT_EQ(log.Facts().iirAlpha, 0.0625f);
    EXPECT_EQ(log.Facts().netIndex, 1);
    EXPECT_TRUE(log.Facts().networkRan);
    EXPECT_TRUE(log.Facts().firstError.empty());

    log.Reset();
    // After Reset() an index or period of -1 means not seen, which keeps network 0 a real value.
    EXPECT_EQ(log.Facts().netIndex, -1);
    EXPECT_EQ(log.Facts().period, -1);
    EXPECT_FALSE(log.Facts().networkRan);
}

TEST(LibraryLog, KeepsTheFirstErrorLineAndIgnoresLookalikesAtOtherLevels) {
    LibraryLog log(false);
    log.Reset();
    log.OnLine(4, "KORVEL_V20240307", "[Process.10  ] [ltm+] ... netIndex = 3");  // INFO, not the choice line
    log.OnLine(6, "KORVEL_V20240307", "[ParseCfgStr.300 ] [ltm+] ParseCfgStr error: <bogus = 1>!");
    // A second level 6 line must not replace the first.
    log.OnLine(6, "KORVEL_V20240307", "[AiTmcCreate.90  ] [ltm+ create] later line");
    EXPECT_EQ(log.Facts().netIndex, -1);
    EXPECT_EQ(log.Facts().firstError, "[ParseCfgStr.300 ] [ltm+] ParseCfgStr error: <bogus = 1>!");
}

}  // namespace
}  // namespace KorvelSim
