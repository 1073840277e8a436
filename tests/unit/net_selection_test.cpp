/*
 * Checks which network GetNetIndex picks from face, scene, camera and capture mode, and how
 * earlier calls influence later ones. The table tests give each case a fresh KorvelProbe, so only
 * the rules decide. The lock tests reuse one probe across calls, because the countdown, the last
 * index, the period and the first-frame flag carry over and the order of calls matters.
 */
#include <gtest/gtest.h>

#include "KorvelProbe.h"

namespace {

using KorvelTest::KorvelProbe;

// The name becomes part of the GoogleTest case name, so it must be unique and free of spaces and
// punctuation.
struct Choice {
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
    KorvelProbe korvel;
    // No rule yields 99, so a call that left the output unwritten would fail.
    uint8_t netIndex = 99;
    const Frame frame = {480, 640, nullptr};
    EXPECT_EQ(korvel.GetNetIndex(choice.faceFlag, choice.aiType, 1, 0, choice.cameraType, choice.captureMode,
                                 netIndex, frame),
              0u);
    EXPECT_EQ(netIndex, choice.netIndex);
    EXPECT_EQ(korvel.lockFaceNetCount, choice.lockAfter);
    EXPECT_EQ(korvel.lastNetIndex, static_cast<float>(choice.netIndex));
}

// Rows that combine conditions fix the precedence: capture modes 2 and 8, then cameras 4 and 5,
// then face or scene 1, 10 or 117. The lock is set to 30 only when network one wins; a face
// overruled by an earlier rule leaves it at 0.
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
    KorvelProbe korvel;
    korvel.period = 4;
    const Frame frame = {480, 640, nullptr};
    uint8_t netIndex = 99;
    korvel.GetNetIndex(1, 0, 0, 0, 0, 0, netIndex, frame);
    ASSERT_EQ(netIndex, 1);
    for (int choice = 1; choice <= 30; ++choice) {
        korvel.GetNetIndex(0, 0, 0, 0, 0, 0, netIndex, frame);
        ASSERT_EQ(netIndex, 1) << "choice " << choice;
        // The count drops within the call that still returns 1, so call 30 ends at 0 and call 31
        // is the first to fall back to network 0.
        EXPECT_EQ(korvel.lockFaceNetCount, 30 - choice);
    }
    korvel.GetNetIndex(0, 0, 0, 0, 0, 0, netIndex, frame);
    EXPECT_EQ(netIndex, 0);
    // A face during the lock starts the thirty choices again.
    korvel.GetNetIndex(0, 117, 0, 0, 0, 0, netIndex, frame);
    // Scene 117 alone reloaded the count to 30, and this call takes the first step down.
    korvel.GetNetIndex(0, 0, 0, 0, 0, 0, netIndex, frame);
    EXPECT_EQ(korvel.lockFaceNetCount, 29);
}

TEST(NetChoiceLock, ChoiceIsFrozenWhilePeriodIsOneAfterTheFirstFilter) {
    KorvelProbe korvel;
    const Frame frame = {480, 640, nullptr};
    uint8_t netIndex = 99;
    korvel.period = 4;
    korvel.GetNetIndex(0, 0, 0, 0, 0, 0, netIndex, frame);
    ASSERT_EQ(netIndex, 0);

    // Before the first filter run the period does not freeze the choice.
    korvel.period = 1;
    korvel.GetNetIndex(1, 0, 0, 0, 0, 0, netIndex, frame);
    EXPECT_EQ(netIndex, 1);
    // With the last index and lock reset, the 0 expected below can come neither from the countdown
    // nor from netIndex, which still holds 1.
    korvel.lastNetIndex = 0.0F;
    korvel.lockFaceNetCount = 0;

    korvel.firstFrame = false;
    // Capture mode 2 would pick network 4, so the freeze is applied ahead of even the strongest
    // rule.
    korvel.GetNetIndex(1, 117, 0, 0, 4, 2, netIndex, frame);
    EXPECT_EQ(netIndex, 0);
    EXPECT_EQ(korvel.lockFaceNetCount, 0);
    korvel.period = 8;
    korvel.GetNetIndex(1, 0, 0, 0, 0, 0, netIndex, frame);
    EXPECT_EQ(netIndex, 1);
}

}  // namespace
