/*
 * Checks which network is chosen for a frame, how long network 1 is held once chosen, and which
 * frames a plan runs. The table-driven cases each use a new NetSelection, so no earlier choice
 * affects them. The lock tests make several calls on one object, because the lock count and the
 * last index carry over from call to call.
 */
#include <gtest/gtest.h>

#include "core/FramePlan.h"
#include "core/NetSelection.h"

namespace {

using KorvelSpace::NetSelection;

struct Choice {
    // Becomes part of the test's name, so it must be unique and hold only characters GoogleTest
    // accepts there.
    const char* name;
    uint32_t faceFlag;
    uint32_t aiType;
    uint32_t cameraType;
    uint32_t captureMode;
    uint8_t netIndex;
    uint16_t lockAfter;
};

class NetChoice : public ::testing::TestWithParam<Choice> {};

TEST_P(NetChoice, FirstMatchingRuleWins) {
    const Choice& choice = GetParam();
    NetSelection selection;
    // No rule gives 99, so an output that was never set fails the comparison.
    uint8_t netIndex = 99;
    EXPECT_EQ(selection.GetNetIndex(false, choice.faceFlag, choice.aiType, choice.cameraType,
                                    choice.captureMode, netIndex),
              0u);
    EXPECT_EQ(netIndex, choice.netIndex);
    EXPECT_EQ(selection.GetLockFaceNetCount(), choice.lockAfter);
    EXPECT_EQ(selection.GetLastNetIndex(), choice.netIndex);
}

// The rows with "Beats" in their name also meet the conditions of lower rules, so changing the
// order of the rules changes their result. The lock starts at 30 only in the rows that end on
// network 1.
const Choice kChoices[] = {
    {"ProfessionalBeatsFrontAndFace", 1, 117, 4, 2, 4, 0},
    {"CaptureModeEightBeatsFrontAndFace", 1, 1, 5, 8, 0, 0},
    {"FrontCameraBeatsFace", 1, 10, 4, 0, 3, 0},
    {"FrontCameraFive", 0, 0, 5, 0, 3, 0},
    {"FaceSelectsNetworkOneAndLocks", 1, 0, 0, 0, 1, 30},
    {"SceneOneSelectsNetworkOne", 0, 1, 0, 0, 1, 30},
    {"SceneTenSelectsNetworkOne", 0, 10, 0, 0, 1, 30},
    {"SceneHundredSeventeenSelectsNetworkOne", 0, 117, 0, 47, 1, 30},
    {"OtherScenesStayOnNetworkZero", 0, 2, 1, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Rules, NetChoice, ::testing::ValuesIn(kChoices),
                         [](const ::testing::TestParamInfo<Choice>& param) { return param.param.name; });

TEST(NetChoiceLock, NetworkOneStaysForThirtyChoicesAfterTheLastFace) {
    NetSelection selection;
    uint8_t netIndex = 99;
    selection.GetNetIndex(false, 1, 0, 0, 0, netIndex);
    ASSERT_EQ(netIndex, 1);
    // Each choice without a face uses up one of the thirty. The thirtieth brings the count to 0
    // and still returns network 1; the next one falls back to 0.
    for (int choice = 1; choice <= 30; ++choice) {
        selection.GetNetIndex(false, 0, 0, 0, 0, netIndex);
        ASSERT_EQ(netIndex, 1) << "choice " << choice;
        EXPECT_EQ(selection.GetLockFaceNetCount(), 30 - choice);
    }
    selection.GetNetIndex(false, 0, 0, 0, 0, netIndex);
    EXPECT_EQ(netIndex, 0);
    // A face during the lock starts the thirty choices again.
    selection.GetNetIndex(false, 0, 117, 0, 0, netIndex);
    selection.GetNetIndex(false, 0, 0, 0, 0, netIndex);
    EXPECT_EQ(selection.GetLockFaceNetCount(), 29);
}

TEST(NetChoiceLock, AFrozenChoiceKeepsTheLastNetworkAndTheLock) {
    NetSelection selection;
    uint8_t netIndex = 99;
    selection.GetNetIndex(false, 0, 0, 0, 0, netIndex);
    ASSERT_EQ(netIndex, 0);
    // Professional mode, a front camera and a face would each choose another network.
    selection.GetNetIndex(true, 1, 117, 4, 2, netIndex);
    EXPECT_EQ(netIndex, 0);
    EXPECT_EQ(selection.GetLockFaceNetCount(), 0);
    EXPECT_EQ(selection.GetLastNetIndex(), 0);
    selection.GetNetIndex(false, 1, 0, 0, 0, netIndex);
    EXPECT_EQ(netIndex, 1);
    // Unfrozen, capture mode 2 would choose network 4. Frozen, the call keeps network 1 and does
    // not count the lock down, so 30 remains.
    selection.GetNetIndex(true, 0, 0, 0, 2, netIndex);
    EXPECT_EQ(netIndex, 1);
    EXPECT_EQ(selection.GetLockFaceNetCount(), 30);
}

struct PlanCase {
    uint32_t callTimes;
    uint16_t period;
    bool firstFrame;
    bool runFrame;
    bool frozen;
};

TEST(FramePlan, RunFramesAndFrozenChoices) {
    // Before the first filtered curves every frame runs and the period does not freeze the choice.
    const PlanCase cases[] = {
        {0, 4, true, true, false},    {3, 4, true, true, false},   {5, 1, true, true, false},
        {5, 1, false, true, true},    {8, 4, false, true, false},  {9, 4, false, false, false},
        {12, 8, false, false, false}, {16, 8, false, true, false},
    };
    // After the first curves, a frame runs when callTimes is a multiple of the period: 16 / 8
    // runs, 12 / 8 leaves 4 and does not. The choice is frozen only in the case with period 1.
    for (const PlanCase& c : cases) {
        const KorvelSpace::FramePlan plan =
            KorvelSpace::MakeFramePlan(c.callTimes, c.period, 0.25F, c.firstFrame);
        EXPECT_EQ(plan.runFrame, c.runFrame) << c.callTimes << " / " << c.period << " / " << c.firstFrame;
        EXPECT_EQ(plan.netChoiceFrozen, c.frozen)
            << c.callTimes << " / " << c.period << " / " << c.firstFrame;
        EXPECT_EQ(plan.period, c.period);
        EXPECT_EQ(plan.iirAlpha, 0.25F);
    }
}

}  // namespace
