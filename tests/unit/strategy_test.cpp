/*
 * Checks two decisions: which networks are enabled for a camera type and capture mode, and whether
 * a face list holds a face large enough to matter. The first goes through a KorvelStrategyMain
 * object, whose construction log is checked as well. The second calls the free function
 * HasUsableFace with rectangles, a frame size, a zoom ratio and a capture mode.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "core/KorvelStrategy.h"
#include "hilog/log.h"

namespace {

using KorvelSpace::HasUsableFace;
using KorvelSpace::KorvelStrategyMain;
using KorvelSpace::NetsEnableArray;

struct EnableCase {
    uint32_t cameraType;
    uint32_t captureMode;
    NetsEnableArray expected;
};

// Camera type wins over capture mode: types 4 and 5 expect the front table even in mode 2, which
// selects the professional table for types 0 and 2. Unlisted values such as camera 999 expect the
// normal table.
TEST(StrategyMain, EnableTablesByCameraTypeAndCaptureMode) {
    const NetsEnableArray normal = {true, true, false, false, false};
    const NetsEnableArray front = {false, false, false, true, false};
    const NetsEnableArray professional = {false, false, false, false, true};
    const EnableCase cases[] = {
        {4, 0, front},  {5, 2, front},  {5, 8, front},   {0, 2, professional}, {2, 2, professional},
        {0, 0, normal}, {1, 8, normal}, {3, 47, normal}, {999, 1, normal},     {6, 3, normal},
    };
    KorvelStrategyMain strategy;
    for (const EnableCase& c : cases) {
        EXPECT_EQ(strategy.GetNetsEnableArray(c.cameraType, c.captureMode), c.expected)
            << "camera " << c.cameraType << " mode " << c.captureMode;
    }
    EXPECT_EQ(strategy.GetNetNum(), 2);
}

TEST(StrategyMain, ConstructionLogsTheFrontCount) {
    // The capture has to exist before the strategy, because the messages are written during
    // construction.
    KorvelTest::LogCapture log;
    KorvelStrategyMain strategy;
    // Stops the test on an empty log, since the next line indexes element 0.
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines()[0].message.rfind("[KorvelStrategyMain.", 0), 0u);
    EXPECT_TRUE(log.Contains(LOG_DEBUG, "Go Strategy front num:1"));
}

struct FaceCase {
    const char* name;
    uint32_t width;
    uint32_t height;
    float zoomRatio;
    int32_t captureMode;
    bool present;
    uint16_t frameWidth = 500;
    uint16_t frameHeight = 500;
};

class FacePresence : public ::testing::TestWithParam<FaceCase> {};

TEST_P(FacePresence, AreaAboveTwoThousandthsAtLowZoomOutsideModeFortySeven) {
    // Detector coordinates are four times the frame: 2000 x 2000 for 500 x 500.
    const FaceCase& c = GetParam();
    KorvelFaceInfo faces = {};
    // The 1 x 1 face comes first and covers far too little, so a positive result depends on the
    // search going on to the second rectangle.
    faces.faceNum = 2;
    faces.faceRect[0] = KorvelFaceRect{0, 0, 1, 1};
    faces.faceRect[1] = KorvelFaceRect{0, 0, c.width, c.height};
    // Frame takes height before width, and the null pointer means the answer has to come from the
    // sizes alone.
    const Frame frame = {c.frameHeight, c.frameWidth, nullptr};
    EXPECT_EQ(HasUsableFace(&faces, frame, c.zoomRatio, c.captureMode), c.present);
}

const FaceCase kFaces[] = {
    // 0.1 x 0.02 is 0.002 also in single precision.
    {"ExactlyTwoThousandthsIsNoFace", 200, 40, 1.0F, 0, false},
    {"JustAboveCounts", 200, 41, 1.0F, 0, true},
    {"LargeFaceCounts", 512, 512, 19.9F, 0, true},
    {"ZoomTwentyHidesFaces", 512, 512, 20.0F, 0, false},
    {"CaptureModeFortySevenHidesFaces", 512, 512, 1.0F, 47, false},
    // 2560 x 1920: 100 x 99 covers 0.00201, 100 x 98 covers 0.00199. Measured against the width
    // twice the first would be no face, against the height twice the second a face.
    {"NonSquareFrameJustAboveCounts", 100, 99, 1.0F, 0, true, 640, 480},
    {"NonSquareFrameJustBelowIsNoFace", 100, 98, 1.0F, 0, false, 640, 480},
};

INSTANTIATE_TEST_SUITE_P(Faces, FacePresence, ::testing::ValuesIn(kFaces),
                         [](const ::testing::TestParamInfo<FaceCase>& param) { return param.param.name; });

TEST(FacePresenceFrame, UsesTheFrameSizeGivenAndOnlyTheFirstFaceNumRectangles) {
    KorvelFaceInfo faces = {};
    faces.faceNum = 1;
    faces.faceRect[0] = KorvelFaceRect{0, 0, 200, 200};  // 40000 / 4915200 > 0.002 at 640 x 480
    faces.faceRect[1] = KorvelFaceRect{0, 0, 4000, 4000};
    EXPECT_TRUE(HasUsableFace(&faces, Frame{480, 640, nullptr}, 1.0F, 0));
    // The same face on a larger frame: 40000 / (7680 x 4320) is about 0.0012, below the limit. The
    // second rectangle would cover about 0.48, so counting it despite faceNum 1 would turn this
    // true.
    EXPECT_FALSE(HasUsableFace(&faces, Frame{1080, 1920, nullptr}, 1.0F, 0));
    faces.faceNum = 0;
    EXPECT_FALSE(HasUsableFace(&faces, Frame{480, 640, nullptr}, 1.0F, 0));
    EXPECT_FALSE(HasUsableFace(nullptr, Frame{480, 640, nullptr}, 1.0F, 0));
}

}  // namespace
