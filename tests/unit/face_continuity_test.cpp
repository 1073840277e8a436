/*
 * Checks how the face bridge covers frames on which the detector reports no result. RunFrame()
 * places a detector list in the input, and the bridge rewrites that list in place, so the tests
 * read its answer from the fixture's faces member. Before frame 5 stored faces may stand in; later
 * the last real list is repeated for up to eight frames, after which the count becomes zero. The
 * bridge keeps its previous list and pause counter between calls, so the order of frames within a
 * test matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "LogCapture.h"
#include "diag/FaceBridge.h"
#include "hilog/log.h"

namespace {

using KorvelSpace::FaceBridge;
using KorvelTest::LogCapture;

constexpr uint32_t kNoResult = KORVEL_FACE_NUM_NO_RESULT;

KorvelFaceInfo FaceList(uint32_t count, uint32_t seed) {
    KorvelFaceInfo faces = {};
    faces.faceNum = count;
    // Fills all slots whatever the count, so that a test can tell a replaced list from one whose
    // count alone was changed.
    for (uint32_t k = 0; k < KORVEL_MAX_FACES; ++k) {
        faces.faceRect[k] = KorvelFaceRect{seed + k, seed + 10 * k, 100 + k, 200 + k};
    }
    return faces;
}

bool SameList(const KorvelFaceInfo& a, const KorvelFaceInfo& b) {
    // Compares the slots beyond faceNum as well, so a bridge that copied just the counted faces
    // would fail.
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

class FaceContinuity : public ::testing::Test {
protected:
    FaceContinuity() : input(new KorvelInputInfo()) {
        input->faceInfo = &faces;
        input->aeInfo = &ae;
    }

    KorvelResult RunFrame(uint32_t frameNum, const KorvelFaceInfo& detector) {
        // The bridge writes into this copy, leaving the caller's list intact for later comparison.
        faces = detector;
        ae.frameNum = frameNum;
        return bridge.ProcessFaceInfo(input.get());
    }

    FaceBridge bridge;
    KorvelFaceInfo faces = {};
    KorvelAeInfo ae = {};
    std::unique_ptr<KorvelInputInfo> input;
};

TEST_F(FaceContinuity, StoredFacesStandInUntilTheDetectorsFirstResultBeforeFrameFive) {
    const KorvelFaceInfo stored = FaceList(3, 7);
    bridge.UseStoredFaces(stored);
    LogCapture log;
    for (uint32_t frameNum = 0; frameNum <= 3; ++frameNum) {
        ASSERT_EQ(RunFrame(frameNum, FaceList(kNoResult, 0)), 0u);
        EXPECT_TRUE(SameList(faces, stored)) << frameNum;
        EXPECT_TRUE(SameList(bridge.GetPreviousFaces(), stored));
    }
    EXPECT_TRUE(log.Contains(LOG_DEBUG, "frameNum=3 face detection algo not started yet, use txt face info"));

    // A real result, even an empty one, retires the stored faces for good.
    ASSERT_EQ(RunFrame(3, FaceList(0, 0)), 0u);
    // An empty list is a real result: frame 3 used the stored faces a moment ago, but after this
    // they are gone although frame 5 has not been reached.
    EXPECT_FALSE(bridge.HasStoredFaces());
    ASSERT_EQ(RunFrame(4, FaceList(kNoResult, 5)), 0u);
    EXPECT_EQ(faces.faceNum, 0u);
    EXPECT_EQ(faces.faceRect[0].left, 5u);  // only the count is cleared
    EXPECT_TRUE(log.Contains(LOG_DEBUG, "frameNum=4 face detection algo not started yet, see as no face"));
}

TEST_F(FaceContinuity, PausedDetectorIsBridgedForEightFramesThenSeenAsNoFace) {
    const KorvelFaceInfo last = FaceList(2, 40);
    ASSERT_EQ(RunFrame(10, last), 0u);
    LogCapture log;
    for (uint32_t frameNum = 11; frameNum <= 18; ++frameNum) {
        ASSERT_EQ(RunFrame(frameNum, FaceList(kNoResult, 0)), 0u);
        EXPECT_TRUE(SameList(faces, last)) << frameNum;
        // The counter drops from 8 before it is logged: frame 11 reports 7 and frame 18 reports 0.
        // Frame 19 is the ninth pause frame and gets no faces.
        std::string expected = "frameNum=" + std::to_string(frameNum) +
                               " face detection algo closed, use pre face info, maxFramePreFaceInfo=" +
                               std::to_string(18 - frameNum);
        EXPECT_TRUE(log.Contains(LOG_DEBUG, expected)) << expected;
    }
    ASSERT_EQ(RunFrame(19, FaceList(kNoResult, 0)), 0u);
    EXPECT_EQ(faces.faceNum, 0u);
    EXPECT_TRUE(log.Contains(LOG_DEBUG, "frameNum=19 face detection algo closed so long, see as no face"));

    // Any real result re-arms the bridge.
    ASSERT_EQ(RunFrame(20, FaceList(0, 0)), 0u);
    EXPECT_EQ(bridge.GetPauseFramesLeft(), 8);
}

TEST_F(FaceContinuity, NoResultAtFrameFiveRightAfterCreationGivesTheEmptyList) {
    bridge.UseStoredFaces(FaceList(3, 7));
    ASSERT_EQ(RunFrame(5, FaceList(kNoResult, 9)), 0u);
    EXPECT_EQ(faces.faceNum, 0u);
    // Left is 0, not the detector's 9: the whole list is replaced by the still empty previous one,
    // and the stored faces no longer apply at frame 5. This also uses up one pause frame, from 8
    // to 7.
    EXPECT_EQ(faces.faceRect[0].left, 0u);
    EXPECT_EQ(bridge.GetPauseFramesLeft(), 7);
}

struct CountCase {
    uint32_t faceNum;
    KorvelResult result;
};

class FaceCount : public FaceContinuity, public ::testing::WithParamInterface<CountCase> {};

TEST_P(FaceCount, OnlyZeroToTenAndTheNoResultValuePass) {
    const KorvelFaceInfo before = FaceList(4, 1);
    ASSERT_EQ(RunFrame(10, before), 0u);
    LogCapture log;
    const uint8_t counter = bridge.GetPauseFramesLeft();
    KorvelResult result = RunFrame(11, FaceList(GetParam().faceNum, 3));
    EXPECT_EQ(result, GetParam().result);
    if (result != 0) {
        // The count is logged as a signed number, so 0xFFFFFFFF appears as -1. A refused frame
        // must leave the previous list, the pause counter and the input unchanged.
        EXPECT_TRUE(log.Contains(
            LOG_ERROR, "illegal pInput roiCount=" + std::to_string(static_cast<int>(GetParam().faceNum))));
        EXPECT_TRUE(SameList(bridge.GetPreviousFaces(), before));
        EXPECT_EQ(bridge.GetPauseFramesLeft(), counter);
        EXPECT_EQ(faces.faceNum, GetParam().faceNum);
    } else {
        // The no-result value passes too, and is replaced here by the four faces of frame 10.
        EXPECT_LE(faces.faceNum, 10u);
    }
}

// The cases sit on both sides of each limit: 10 and 11, then the no-result value with its two
// neighbours.
INSTANTIATE_TEST_SUITE_P(Counts, FaceCount,
                         ::testing::Values(CountCase{0, 0}, CountCase{10, 0}, CountCase{11, 1},
                                           CountCase{kNoResult, 0}, CountCase{kNoResult - 1, 1},
                                           CountCase{kNoResult + 1, 1}, CountCase{0xFFFFFFFFu, 1}));

}  // namespace
