// Plot ticks and markers, the progress line and the report page's links.
#include <gtest/gtest.h>

#include "AbCompare.h"
#include "Chart.h"
#include "KorvelBuildInfo.h"
#include "Plots.h"
#include "ProgressBar.h"
#include "Report.h"

namespace KorvelSim {
namespace {

TEST(Plots, TicksAreRoundOneTwoFiveSteps) {
    const struct {
        double low;
        double high;
        // A wish, not an exact count: 0..300 with target 10 gives 7 ticks. The raw step of 30 goes
        // up to 50, the next of the 1, 2, 5 steps.
        int target;
        // Ticks are multiples of the step inside the range, so the ends need not carry one:
        // -0.5..4.5 starts at 0, and 0..9 with step 2 stops at 8.
        std::vector<double> ticks;
    } cases[] = {
        {0.0, 1.0, 6, {0.0, 0.2, 0.4, 0.6, 0.8, 1.0}},  // not thirds or sixths
        {0.0, 3.0, 6, {0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0}},
        {0.8, 2.4, 8, {0.8, 1.0, 1.2, 1.4, 1.6, 1.8, 2.0, 2.2, 2.4}},
        {0.0, 300.0, 10, {0, 50, 100, 150, 200, 250, 300}},
        {0.0, 9.0, 5, {0, 2, 4, 6, 8}},
        {-0.5, 4.5, 5, {0, 1, 2, 3, 4}},
        {0.0, 40000.0, 4, {0, 10000, 20000, 30000, 40000}},
    };
    for (const auto& c : cases) {
        const std::vector<double> ticks = NiceTicks(c.low, c.high, c.target);
        // Fatal, because the loop below indexes the expected ticks by the size of the returned
        // ones.
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.low << ".." << c.high;
        for (size_t i = 0; i < ticks.size(); ++i) {
            // Multiples of steps such as 0.2 are not exact in binary, hence a tolerance instead of
            // equality.
            EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9) << c.low << ".." << c.high << " tick " << i;
        }
    }
}

TEST(Plots, MarkersWhereNetworkPeriodOrExposureChange) {
    std::vector<FrameRecord> records(6);
    for (uint32_t i = 0; i < records.size(); ++i) {
        records[i].frame = i;
        records[i].netIndex = i < 3 ? 0 : 1;
        records[i].period = i < 4 ? 1 : 4;
        // The step from 10004 to 20000 is a hair under a full stop, so a threshold of exactly one
        // stop would miss it.
        records[i].expo = i == 5 ? 20000 : 10000 + i;  // slow drift, then one stop up
    }
    // Frame 3 has to be compared with frame 1, the last one with a network. Comparing direct
    // neighbours would mark both 0 to -1 at frame 2 and -1 to 1 at frame 3.
    records[2].netIndex = -1;  // a refused frame does not count as a change
    const std::vector<ChangeMarker> markers = ChangeMarkers(records);
    // Exactly three also proves that the drift of one unit per frame gives no exposure marker.
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[0].frame, 3u);
    EXPECT_EQ(markers[0].kind, ChangeMarker::NETWORK);
    EXPECT_EQ(markers[0].label, "net1");
    EXPECT_EQ(markers[1].frame, 4u);
    EXPECT_EQ(markers[1].kind, ChangeMarker::PERIOD);
    EXPECT_EQ(markers[2].frame, 5u);
    EXPECT_EQ(markers[2].kind, ChangeMarker::EXPOSURE);
}

TEST(Progress, LineShowsFramesPerSecondAndTimeLeft) {
    // No frames and no elapsed time leave no rate to compute, yet the count must still be shown.
    EXPECT_NE(ProgressBar::Line(0, 300, 0.0).find("0/300 frames"), std::string::npos);
    // 100 frames in 4 s are 25 fps, and the 200 that remain need 8 s.
    const std::string line = ProgressBar::Line(100, 300, 4.0);
    EXPECT_NE(line.find("100/300 frames, 25.0 fps, 0:08 left"), std::string::npos) << line;
    // 10 fps with 7200 frames to go is 720 s, shown as minutes and seconds.
    EXPECT_NE(ProgressBar::Line(10, 7210, 1.0).find("12:00 left"), std::string::npos);
}

TEST(Report, PageLinksEveryFileAndQuotesTheCommandLine) {
    ReportContent content;
    content.title = "run <1>";
    // Only the argument with a space gets quotes, and the program name is put in front.
    content.commandLine = CommandLineText({"--input", "my clip.mp4", "--out", "o"});
    EXPECT_EQ(content.commandLine, "korvel-sim --input 'my clip.mp4' --out o");
    content.summary = "a & b";
    content.files = {"curves.csv",          "tone_map.png",   "preview_0001.png",
                     "tonemapped_0000.png", "tonemapped.avi", "report.html"};
    content.subpages = {{"a/report.html", "run A"}};
    const std::string html = ReportHtml(content);
    // Charts and previews are embedded as images with src, while tables, tone-mapped frames, the
    // clip and subpages are plain links with href.
    for (const char* reference :
         {"href=\"curves.csv\"", "src=\"tone_map.png\"", "src=\"preview_0001.png\"",
          "href=\"tonemapped_0000.png\"", "href=\"tonemapped.avi\"", "href=\"a/report.html\""}) {
        EXPECT_NE(html.find(reference), std::string::npos) << reference;
    }
    EXPECT_NE(html.find("run &lt;1&gt;"), std::string::npos);
    EXPECT_NE(html.find("a &amp; b"), std::string::npos);
    EXPECT_NE(
        html.find(std::string("korvel-sim ") + KORVEL_VERSION_TEXT + " (commit " + KORVEL_COMMIT_TEXT + ")"),
        std::string::npos)
        << "the page names the version and commit of the program that made it";
    // Searches for the bare text, so even an address in an attribute or a namespace would fail.
    EXPECT_EQ(html.find("http"), std::string::npos) << "the page must not fetch anything";
}

TEST(AbCompare, FindsWhereAndHowMuchTheRunsDiffer) {
    std::vector<FrameRecord> a(4);
    for (uint32_t i = 0; i < a.size(); ++i) {
        a[i].frame = i;
        a[i].netIndex = 0;
        // 4096 is a gain of 1 and 384 a saturation of 1.5, the neutral curves.
        for (uint32_t& value : a[i].curves.Tms) value = 4096;
        for (uint32_t& value : a[i].curves.Csp) value = 384;
        for (uint32_t& value : a[i].curves.Csn) value = 384;
    }
    // Copied after the fill, so the runs differ only by the edits that follow.
    std::vector<FrameRecord> b = a;
    b[2].curves.Tms[32] = 4096 + 2048;  // +0.5 gain at mid level
    b[3].result = 1;                    // refused in B: not compared
    b[3].netIndex = -1;
    const std::vector<AbFrameDifference> differences = CompareRuns(a, b);
    // The refused frame keeps its entry, so differences[i] still belongs to frame i.
    ASSERT_EQ(differences.size(), 4u);
    EXPECT_FALSE(differences[3].compared);
    // The divisor is 4095.875, not 4096: the result is about 0.500015, and the tolerance is tight
    // enough to tell it from 0.5.
    EXPECT_NEAR(differences[2].tms, 2048 / 4095.875, 1e-9);
    EXPECT_EQ(differences[2].tmsPoint, 32);
    const std::string summary = FormatAbSummary(a, b, differences);
    EXPECT_NE(summary.find("4 frames, 3 with curves in both runs, 1 differ (first at frame 2)"),
              std::string::npos)
        << summary;
    // Point 32 of 0..64 is level 32 / 64 = 0.5.
    EXPECT_NE(summary.find("at frame 2, point 32 (input level 0.500)"), std::string::npos) << summary;
    // Frame 3 counts here, with network 0 against -1, although its curves are not compared.
    EXPECT_NE(summary.find("different networks: 1"), std::string::npos) << summary;
}

}  // namespace
}  // namespace KorvelSim
