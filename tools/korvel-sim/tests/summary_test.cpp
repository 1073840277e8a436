/*
 * Checks the text reported about a run: the percentile rule, the summary and the CSV rows. No
 * simulation takes place, since SampleRun builds six records by hand whose networks, times and
 * failures give the figures that the summary test looks for. The CSV test takes the first of these
 * records, fills in single cells and compares the text, then does the same with a record of a
 * refused frame.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "CurvesCsv.h"
#include "RunSummary.h"

namespace KorvelSim {
namespace {

TEST(Summary, PercentileIsTheNearestRank) {
    // The rank is the percentage of the count, rounded up: 95 % of 20 values is rank 19, while of
    // 21 values it is 19.95 and so rank 20. The input may be unsorted, and no values give 0.
    const struct {
        std::vector<double> values;
        double percent;
        double expected;
    } cases[] = {
        {{}, 50.0, 0.0},
        {{7.0}, 95.0, 7.0},
        {{4.0, 1.0, 3.0, 2.0}, 50.0, 2.0},
        {{4.0, 1.0, 3.0, 2.0}, 95.0, 4.0},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 95.0, 19.0},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, 95.0, 20.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Percentile(c.values, c.percent), c.expected) << c.values.size() << " values";
    }
}

std::vector<FrameRecord> SampleRun() {
    // Frames 0, 2 and 4 ran, in 10, 12 and 14 ms, the first two on network 0 and the last on
    // network 1. The others took 0.5 ms each.
    std::vector<FrameRecord> records(6);
    for (uint32_t i = 0; i < records.size(); ++i) {
        records[i].frame = i;
        records[i].netIndex = i < 3 ? 0 : 1;
        records[i].period = 4;
        records[i].weight = 0.25f;
        records[i].networkRan = i % 2 == 0;
        records[i].milliseconds = i % 2 == 0 ? 10.0 + i : 0.5;
    }
    records[3].result = 1;
    records[3].networkRan = false;
    // Frame 3 fails with a message and frame 5 without one, so the summary is checked both with
    // the text in brackets and with the line ending after the frame number.
    records[3].error = "[Process.12  ] [ltm+ process] Korvel::process cameraType=3";
    records[5].result = 7;
    return records;
}

TEST(Summary, CountsRunsPerNetworkTimesAndFailuresByCode) {
    const std::string text = FormatSummary(SampleRun(), "test clip", "out", {"curves.csv"});
    EXPECT_NE(text.find("6 frames from test clip"), std::string::npos) << text;
    EXPECT_NE(text.find("network runs: net0 2 net1 1 (3 of 6 frames)"), std::string::npos) << text;
    EXPECT_NE(text.find("run frames    median 12.000 ms, p95 14.000 ms (3 frames)"), std::string::npos)
        << text;
    EXPECT_NE(text.find("other frames  median 0.500 ms, p95 0.500 ms (3 frames)"), std::string::npos) << text;
    EXPECT_NE(
        text.find("result 1: 1 frames, first 3 ([Process.12  ] [ltm+ process] Korvel::process cameraType=3)"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("result 7: 1 frames, first 5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("outputs in out/: curves.csv"), std::string::npos) << text;
}

TEST(Summary, CsvRowsHaveEveryColumnAndBlanksWhereTheLibraryStopped) {
    const size_t columns = 6 + 65 + 17 + 17 + 1;  // ... csn16, ms
    const size_t handedColumns = 16;              // picture and 15 fields handed in
    // Counting commas is enough only while no cell holds a quoted comma, so the name with a comma
    // is checked by its text instead.
    auto count = [](const std::string& row) {
        return static_cast<size_t>(std::count(row.begin(), row.end(), ',')) + 1;
    };
    EXPECT_EQ(count(CurvesCsvHeader()), columns);
    EXPECT_EQ(count(HandedCsvHeader()), handedColumns);

    FrameRecord good = SampleRun()[0];
    good.curves.Tms[64] = 4096;
    good.curves.Csn[16] = 256;
    good.milliseconds = 3.25;
    const std::string goodRow = CurvesCsvRow(good);
    EXPECT_EQ(count(goodRow), columns);
    EXPECT_EQ(goodRow.rfind("0,0,0,1,4,0.25,", 0), 0u) << goodRow;
    EXPECT_NE(goodRow.find(",4096,"), std::string::npos);
    EXPECT_EQ(goodRow.substr(goodRow.size() - 10), ",256,3.250");

    // The handed metadata and the picture's name, quoted where it holds a comma, follow in the file.
    good.name = "shot \"7\", dusk.png";
    good.expo = 20000;
    good.aeLV = 35;
    good.handed.gain = 512;
    good.handed.frameNum = 41;
    const std::string text = CurvesCsvText({good});
    EXPECT_EQ(text.substr(0, text.find('\n')), CurvesCsvHeader() + "," + HandedCsvHeader());
    // A quote inside a quoted cell is doubled.
    EXPECT_NE(text.find(",256,3.250,\"shot \"\"7\"\", dusk.png\",20000,512,"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 4), ",41\n");

    FrameRecord refused;
    refused.frame = 9;
    refused.result = 1;
    const std::string refusedRow = CurvesCsvRow(refused);
    EXPECT_EQ(count(refusedRow), columns);
    // Five commas, 99 for the curve cells and one before the time make 105, which is 106 columns:
    // a refused frame keeps the row's full width.
    EXPECT_EQ(refusedRow, "9,1,,0,," + std::string(99, ',') + ",0.000");
    EXPECT_EQ(count(HandedCsvFields(refused)), handedColumns);
}

}  // namespace
}  // namespace KorvelSim
