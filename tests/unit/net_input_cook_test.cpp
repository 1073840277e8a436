/*
 * Checks the values cooked for the network's extra inputs: up to four statistics and a face mask
 * of 43 rows by 56 columns, as bytes and as floats. A test fills an Inputs object, and Cook passes
 * it to CookInputBuffer together with buffers holding known old content, so that elements left
 * alone can be told from written ones. Mask results are reduced to runs of set columns and
 * compared with the runs of an expected block. Log captures check which messages appear and which
 * function they name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FaceMaskCases.h"
#include "LogCapture.h"
#include "StatisticsCases.h"
#include "aitmc/NetInputCook.h"
#include "base/KorvelLog.h"

using namespace KorvelSpace;

namespace {

// The reference size is 1792 by 1360, so one mask column spans 1792 / 56 = 32 reference columns
// and one mask row about 31.6 reference rows.
constexpr uint32_t kRefW = 4 * 448;
constexpr uint32_t kRefH = 4 * 340;
constexpr uint8_t kUnwritten = KorvelTest::kUnwrittenStatistic;

struct Inputs {
    Inputs() : param("/nonexistent"), input(new KorvelInputInfo()) {}
    AiTmcParam param;
    AiTmcInfo info;
    Frame frame{340, 448, nullptr};
    std::unique_ptr<KorvelInputInfo> input;
};

// Starts all four statistics at the unwritten mark, so a channel that is not cooked keeps it. The
// mask is changed in place, and a return value other than 0 fails the calling test.
template <typename T>
std::vector<T> Cook(Inputs& in, std::vector<T>& mask) {
    std::vector<T> statistics(4, static_cast<T>(kUnwritten));
    EXPECT_EQ(CookInputBuffer<T>(statistics.data(), mask.data(), in.param, in.info, in.frame, kRefW, kRefH,
                                 in.input.get()),
              0u);
    return statistics;
}

template <typename T>
std::vector<T> CookStatistics(Inputs& in) {
    // The mask has no storage here, so the face rectangle input must be off before the cook. The
    // flag stays off in the caller's Inputs afterwards.
    std::vector<T> mask;
    in.param.useFaceRect = false;
    return Cook<T>(in, mask);
}

// Mask elements set, as (row, first column, end column) runs.
struct MaskRun {
    int row;
    int first;
    // One past the last set column, so a full row is 0..56.
    int end;
};

// Walks the mask row by row and lengthens the last run while the next set element touches it in
// the same row. Columns 3 and 4 of row 0 give first (0: 3..4), then (0: 3..5). Comparing the row
// keeps a run from continuing across a row end. Any nonzero element counts, so the mark's value
// needs its own test.
template <typename T>
std::vector<MaskRun> Runs(const std::vector<T>& mask, int columns) {
    std::vector<MaskRun> runs;
    for (int index = 0; index < static_cast<int>(mask.size()); ++index) {
        if (mask[index] == T{}) {
            continue;
        }
        int row = index / columns;
        int column = index % columns;
        if (!runs.empty() && runs.back().row == row && runs.back().end == column) {
            ++runs.back().end;
        } else {
            runs.push_back(MaskRun{row, column, column + 1});
        }
    }
    return runs;
}

// Lists one run per row from firstRow up to but not including endRow, in the order Runs finds
// them, so the two vectors compare directly.
std::vector<MaskRun> Block(int firstRow, int endRow, int first, int end) {
    std::vector<MaskRun> runs;
    for (int row = firstRow; row < endRow; ++row) {
        runs.push_back(MaskRun{row, first, end});
    }
    return runs;
}

// Comparing vectors of runs needs this operator, and the one below lets a failed expectation print
// the runs. Both sit in MaskRun's own namespace so that argument-dependent lookup finds them from
// inside the library templates.
bool operator==(const MaskRun& a, const MaskRun& b) {
    return a.row == b.row && a.first == b.first && a.end == b.end;
}

std::ostream& operator<<(std::ostream& out, const MaskRun& run) {
    return out << "(" << run.row << ": " << run.first << ".." << run.end << ")";
}

}  // namespace

TEST(SceneIndex, ByAiTypeFaceAndMasterSwitch) {
    struct Case {
        uint32_t aiType;
        uint32_t master;
        bool face;
        uint8_t index;
        float divisor;
    };
    // The divisor is 3 in the rows with a face and 4 in the others. A face outranks the scene
    // type: type 7 gives index 3 alone but 1 with a face. For type 0 a face raises the index only
    // when the master switch is 1.
    const Case cases[] = {
        {0, 0, true, 0, 3.0F},  {0, 1, true, 1, 3.0F},  {0, 1, false, 0, 4.0F},   {5, 0, true, 1, 3.0F},
        {2, 0, false, 1, 4.0F}, {8, 0, false, 1, 4.0F}, {118, 0, false, 1, 4.0F}, {7, 0, false, 3, 4.0F},
        {7, 0, true, 1, 3.0F},  {1, 1, false, 0, 4.0F}, {117, 1, false, 0, 4.0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "aiType " << c.aiType << " master " << c.master << " face " << c.face);
        AiTmcInfo info;
        info.aiType = c.aiType;
        info.masterAIEnable = c.master;
        info.haveFace = c.face;
        SceneIndex scene = GetSceneIndex(info);
        EXPECT_EQ(scene.index, c.index);
        EXPECT_EQ(scene.divisor, c.divisor);
    }
}

TEST(StatisticsInput, ByteVariantScalesTheSceneIndex) {
    for (const KorvelTest::ByteStatisticsCase& c : KorvelTest::kByteStatisticsCases) {
        SCOPED_TRACE(::testing::Message() << "aiType " << c.aiType << " channels " << c.channels << " offset "
                                          << c.offset << " scale " << c.scale);
        Inputs in;
        in.info.masterAIEnable = 1;
        in.info.aiType = c.aiType;
        in.info.haveFace = c.face;
        in.param.netInC2 = c.channels;
        in.param.inputScale1 = c.scale;
        in.param.inputOffset1 = c.offset;
        KorvelTest::LogCapture log;
        EXPECT_EQ(CookStatistics<uint8_t>(in), c.expected);
        // The byte form must log nothing, while the float form writes at least its evDiff line.
        EXPECT_TRUE(log.Lines().empty());
    }
}

TEST(StatisticsInput, FloatVariantLightLevelGridAndExposureDifference) {
    struct Case {
        uint32_t camera;
        int16_t netInW;
        int16_t netInH;
        uint32_t atr6;
        int16_t channels;
        float expected1;
        float expected2;
    };
    const float unwritten = static_cast<float>(kUnwritten);
    // For cameras 4 and 5 element 1 is the grid flag: 449x341 gives 1, but 896x340 gives 0 because
    // the height is not above 340. Camera 0 gets the scene index over its divisor instead, 1 / 4 =
    // 0.25. Element 2 fits atr6 / 760 held between 0.125 and 1: 380 gives 0.5, 0 gives 0.125 and
    // 5000 gives 1. Two channels leave element 2 unwritten, one channel leaves element 1 as well.
    const Case cases[] = {
        {4, 896, 680, 0, 3, 1.0F, 0.125F},      {5, 448, 340, 760, 3, 0.0F, 1.0F},
        {4, 449, 341, 380, 3, 1.0F, 0.5F},      {4, 896, 340, 5000, 3, 0.0F, 1.0F},
        {0, 896, 680, 95, 3, 0.25F, 0.125F},    {0, 896, 680, 190, 4, 0.25F, 0.25F},
        {4, 896, 680, 760, 2, 1.0F, unwritten}, {0, 448, 340, 760, 1, unwritten, unwritten},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "camera " << c.camera << " " << c.netInW << "x" << c.netInH
                                          << " atr " << c.atr6 << " channels " << c.channels);
        Inputs in;
        in.info.cameraType = c.camera;
        in.info.aeLV = 70;
        in.info.aiType = 2;  // scene index 1 of 4
        in.param.netInW = c.netInW;
        in.param.netInH = c.netInH;
        in.param.netInC2 = c.channels;
        in.input->atrCurve[6] = c.atr6;
        KorvelTest::LogCapture log;
        std::vector<float> statistics = CookStatistics<float>(in);
        EXPECT_EQ(statistics[0], 0.5F);
        EXPECT_EQ(statistics[1], c.expected1);
        EXPECT_EQ(statistics[2], c.expected2);
        EXPECT_EQ(statistics[3], unwritten);
        bool grid = (c.camera == 4 || c.camera == 5) && c.channels > 1;
        EXPECT_EQ(log.Contains(LOG_DEBUG, "ipu buffer cook vgrid_gear="), grid);
        // Expected in every case, even where too few channels leave element 2 unwritten.
        EXPECT_TRUE(log.Contains(LOG_DEBUG, "ipu buffer cook evDiff="));
    }
}

TEST(StatisticsInput, GridUsesTheHorizontalDivisorForBothSizes) {
    Inputs in;
    in.info.cameraType = 4;
    in.param.netInC2 = 2;
    in.param.netInW = 448;
    in.param.netInH = 340;
    // A horizontal divisor of 2 turns 448x340 into 896x680 and sets the flag, although the
    // vertical divisor is 1. With the two swapped, the size stays 448x340 and the flag is 0.
    in.param.yuv10Bit28BitDivW = 2;
    in.param.yuv10Bit28BitDivH = 1;
    EXPECT_EQ(CookStatistics<float>(in)[1], 1.0F);
    in.param.yuv10Bit28BitDivW = 1;
    in.param.yuv10Bit28BitDivH = 2;
    EXPECT_EQ(CookStatistics<float>(in)[1], 0.0F);
}

// The function named in the "[function.line]" prefix of the first line holding the fragment.
std::string LoggedBy(const KorvelTest::LogCapture& log, const std::string& fragment) {
    for (const KorvelTest::LogLine& line : log.Lines()) {
        if (line.text().find(fragment) != std::string::npos) {
            // Skips the opening bracket and stops before the first dot. In "[FillFaceRect.", the
            // dot is at index 13, which leaves the 12 letters of the name.
            return line.message.substr(1, line.message.find('.') - 1);
        }
    }
    return "(not logged)";
}

// Device-log searches look for these lines under the functions that own them, not their helpers.
TEST(InputCookLog, LinesNameTheOwningFunction) {
    Inputs in;
    in.info.cameraType = 4;
    // Camera 4 and three channels make the cook write both the grid line and the evDiff line.
    in.param.netInC2 = 3;
    {
        KorvelTest::LogCapture log;
        CookStatistics<float>(in);
        EXPECT_EQ(LoggedBy(log, "ipu buffer cook vgrid_gear="), "CookInputBuffer");
        EXPECT_EQ(LoggedBy(log, "ipu buffer cook evDiff="), "CookInputBuffer");
    }
    // A mask the bounded fill refuses (no storage): the first row of a face in the corner.
    in.info.faceRect[0] = AiTmcFaceRect{0, 0, kRefW / 2, kRefH / 2};
    KorvelTest::LogCapture log;
    EXPECT_EQ(FillFaceRect<uint8_t>(nullptr, in.param, in.info, kRefW, kRefH), 1u);
    EXPECT_TRUE(log.Contains(LOG_ERROR, "FillFaceRect FAILED! ret = "));
    EXPECT_EQ(LoggedBy(log, "FillFaceRect FAILED!"), "FillFaceRect");
}

class FaceMask : public ::testing::Test {
protected:
    void SetUp() override {
        in.param.useFaceRect = true;
        in.info.haveFace = true;
    }
    void Face(uint32_t slot, uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
        in.info.faceRect[slot] = AiTmcFaceRect{left, top, width, height};
    }
    template <typename T>
    std::vector<MaskRun> Mask() {
        // Since every element starts nonzero, one that the cook neither clears nor draws would
        // show up as an extra run.
        std::vector<T> mask(56 * 43, static_cast<T>(7));  // stale content from an earlier frame
        Cook<T>(in, mask);
        return Runs(mask, 56);
    }
    // The face of the case alone marks its block, in both element types.
    void ExpectCase(const KorvelTest::FaceMaskCase& c) {
        in.param.faceRoiRatioHigh = c.faceRoiRatioHigh;
        Face(0, c.left, c.top, c.width, c.height);
        EXPECT_EQ(Mask<uint8_t>(), Block(c.firstRow, c.endRow, c.firstColumn, c.endColumn));
        EXPECT_EQ(Mask<float>(), Block(c.firstRow, c.endRow, c.firstColumn, c.endColumn));
    }
    Inputs in;
};

TEST_F(FaceMask, WholeFrameFaceShrinksAboutItsCentre) { ExpectCase(KorvelTest::kWholeFrameFace); }

TEST_F(FaceMask, ByteAndFloatMarks) {
    Face(0, 0, 0, kRefW / 2, kRefH / 2);
    std::vector<uint8_t> bytes(56 * 43, 7);
    Cook<uint8_t>(in, bytes);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[56 * 43 - 1], 0);
    std::vector<float> floats(56 * 43, 7.0F);
    Cook<float>(in, floats);
    EXPECT_EQ(floats[0], 1.0F);
    EXPECT_EQ(floats[56 * 43 - 1], 0.0F);
}

TEST_F(FaceMask, RectanglePastTheRightEdgeEndsAtTheLastColumn) {
    ExpectCase(KorvelTest::kFacePastTheRightEdge);
}

TEST_F(FaceMask, RoundingPastTheCornerStaysInsideTheMask) {
    // l and w both round up: L 2 + N 55 would pass the row end; the same below the last row.
    Face(0, 80, 80, kRefW - 80, kRefH - 80);
    std::vector<MaskRun> runs = Mask<uint8_t>();
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back().row, 42);
    for (const MaskRun& run : runs) {
        EXPECT_LE(run.end, 56);
    }
}

TEST_F(FaceMask, EverySlotIsDrawnAndOnlyWithAFace) {
    Face(0, 0, 0, kRefW / 4, kRefH / 4);
    Face(9, kRefW / 2, kRefH / 2, kRefW / 4, kRefH / 4);
    // A quarter of the width is 448 / 32 = 14 columns, and a quarter of the height is 340 * 43 /
    // 1360 = 10.75, drawn as 11 rows. The two faces share no mask row, so appending the second
    // block keeps the row order Runs produces.
    std::vector<MaskRun> expected = Block(0, 11, 0, 14);
    std::vector<MaskRun> second = Block(22, 33, 28, 42);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(Mask<uint8_t>(), expected);

    in.info.haveFace = false;  // cleared, not drawn
    EXPECT_TRUE(Mask<uint8_t>().empty());
}

TEST_F(FaceMask, UntouchedWithoutTheFaceRectangleInput) {
    in.param.useFaceRect = false;
    Face(0, 0, 0, kRefW, kRefH);
    std::vector<uint8_t> mask(56 * 43, 7);
    Cook<uint8_t>(in, mask);
    // With the input off the mask is not even cleared, unlike the case of no face, where it ends
    // up all zero.
    EXPECT_EQ(mask, std::vector<uint8_t>(56 * 43, 7));
}

TEST_F(FaceMask, SliverNarrowerThanOneColumnDrawsNothingAndSucceeds) {
    // 10 / 32 is about 0.3 of a column, which comes to no columns. Cook still expects a return of
    // 0, so an empty face is not an error.
    Face(0, 0, 0, 10, kRefH / 2);
    EXPECT_TRUE(Mask<uint8_t>().empty());
}
