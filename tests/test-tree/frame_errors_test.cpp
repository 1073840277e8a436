// What KorvelProcess refuses and how a failing step ends the frame: result, log line, and what is
// (not) written into the caller's records.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "EngineRig.h"
#include "LogCapture.h"
#include "NetRunFrame.h"
#include "PersistedFiles.h"
#include "api/KorvelCreation.h"
#include "hilog/log.h"

namespace {

using KorvelSpace::KorvelCreateWith;
using KorvelTest::EngineRig;
using KorvelTest::LogCapture;
using KorvelTest::NetRunFrame;
using KorvelTest::NiceDouble;
using KorvelTest::PersistedFiles;
using ::testing::_;
using ::testing::Return;
using ::testing::Throw;

// Drives KorvelProcess through refusals, failing network calls and one successful frame, and
// checks the result, the log line and how far the frame got. The shared fixture fills the output
// with a byte pattern and the frame's AE record with marker values, so a later comparison shows
// which words the engine wrote. Each test creates a handle on network doubles from the rig, spoils
// one input or network step, then processes a frame. Hooks in rig.prepare are set before the
// handle is created, and a handle must be destroyed before the fixture creates another.
constexpr uint32_t kUntouched = 0xA5A5A5A5u;

class FrameErrors : public ::testing::Test {
protected:
    // Fields other than the two arguments stay zero. The old handle value is overwritten without
    // being destroyed, so a test that calls this twice must destroy in between.
    void Create(uint32_t cameraType, uint32_t captureMode) {
        KorvelInitInfo info = {};
        info.cameraType = cameraType;
        info.captureMode = captureMode;
        ASSERT_EQ(KorvelCreateWith(&handle, &info, rig.Maker()), 0u);
    }

    void SetUp() override {
        // Filling every byte with 0xA5 makes each 32-bit word equal kUntouched, whatever the byte
        // order.
        std::memset(&output, 0xA5, sizeof(output));
        frame.ae.frameNum = 10;
        // No test creates a handle with mode 99, so any other value afterwards means the engine
        // wrote its own mode here.
        frame.ae.captureMode = 99;
        frame.ae.vividType = 3;
        frame.ae.aiType = 0x175;  // low byte 117
    }

    // Runs before the members are destroyed, so the rig and its doubles still exist while the
    // handle is released. Tests that already destroyed their handle leave it null and skip this.
    void TearDown() override {
        if (handle != nullptr) {
            KorvelDestroy(&handle);
        }
    }

    // Samples only the first Tms word and Csn[16]. A true result needs both to carry the pattern;
    // a write to either one makes it false.
    bool CurvesUntouched() const {
        return output.ltmCurves.Tms[0] == kUntouched && output.ltmCurves.Csn[16] == kUntouched;
    }

    PersistedFiles files;
    EngineRig rig;
    KorvelHandle handle = nullptr;
    NetRunFrame frame;
    KorvelOutput output;
};

TEST_F(FrameErrors, MissingRecordsAreRefusedBeforeAnythingIsWritten) {
    Create(0, 0);
    struct Case {
        const char* name;
        bool nullHandle;
        bool nullInput;
        bool nullAe;
        bool nullFaces;
        bool nullOutput;
        const char* message;
    };
    // Each row sets a single flag, so the message belongs to that one missing record. A null
    // handle is reported by a different line than the other four.
    const Case cases[] = {
        {"Handle", true, false, false, false, false, "[ltm+ process] ERROR: KorvelProcess(), line:"},
        {"Input", false, true, false, false, false, "[ltm+ process] KorvelProcess failed for nullptr"},
        {"AeInfo", false, false, true, false, false, "[ltm+ process] KorvelProcess failed for nullptr"},
        {"FaceInfo", false, false, false, true, false, "[ltm+ process] KorvelProcess failed for nullptr"},
        {"Output", false, false, false, false, true, "[ltm+ process] KorvelProcess failed for nullptr"},
    };
    for (const Case& c : cases) {
        // Both pointers are set again on every pass, otherwise a null from the previous row would
        // leak into the next.
        frame.input->aeInfo = c.nullAe ? nullptr : &frame.ae;
        frame.input->faceInfo = c.nullFaces ? nullptr : &frame.faces;
        // A fresh capture per row keeps an earlier row's identical message from satisfying this
        // one.
        LogCapture log;
        KorvelResult result =
            KorvelProcess(c.nullHandle ? nullptr : handle, frame.Yuv(), c.nullInput ? nullptr : frame.Input(),
                          c.nullOutput ? nullptr : &output);
        EXPECT_EQ(result, 1u) << c.name;
        EXPECT_TRUE(log.Contains(LOG_ERROR, c.message)) << c.name;
        EXPECT_EQ(output.auxWord0, kUntouched) << c.name;
        EXPECT_TRUE(CurvesUntouched()) << c.name;
        EXPECT_EQ(frame.ae.captureMode, 99) << c.name;
    }
    EXPECT_TRUE(rig.nets[0]->runCount == 0 && rig.nets[1]->runCount == 0);
}

TEST_F(FrameErrors, SuccessfulFrameRewritesOnlyTheWordsItOwns) {
    Create(0, 47);
    ASSERT_EQ(KorvelProcess(handle, frame.Yuv(), frame.Input(), &output), 0u);
    // The mode given at creation, 47, replaces the 99 from SetUp.
    EXPECT_EQ(frame.ae.captureMode, 47);
    EXPECT_EQ(frame.ae.vividType, 0u);
    // Only the low byte survives: 0x175 & 0xFF = 0x75 = 117.
    EXPECT_EQ(frame.ae.aiType, 117);
    EXPECT_EQ(output.auxWord0, 0u);
    EXPECT_EQ(output.auxWord1, 0u);
    EXPECT_EQ(output.auxReserved[0], kUntouched);
    EXPECT_FALSE(CurvesUntouched());
}

struct FailureCase {
    const char* name;
    uint32_t inputCameraType;
    bool nullBuffer;
    uint16_t width;
    uint16_t height;
    const char* message;
};

// FrameErrors already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class RefusedFrames : public FrameErrors, public ::testing::WithParamInterface<FailureCase> {};

// These frames pass the record checks and fail later, so the aux words read 0 instead of the
// pattern while the curves keep it. Two error lines are expected: the specific cause and the
// engine line.
TEST_P(RefusedFrames, FailWithResultOneAfterClearingTheAuxWords) {
    const FailureCase& c = GetParam();
    Create(0, 0);
    frame.input->cameraType = c.inputCameraType;
    YuvFrame yuv = frame.Yuv();
    if (c.nullBuffer) {
        yuv.buffer = nullptr;
    }
    yuv.width = c.width;
    yuv.height = c.height;
    LogCapture log;
    EXPECT_EQ(KorvelProcess(handle, yuv, frame.Input(), &output), 1u);
    EXPECT_TRUE(log.Contains(LOG_ERROR, c.message)) << c.message;
    EXPECT_TRUE(log.Contains(LOG_ERROR, "[ltm+ ai] pKorvel->Process failed"));
    EXPECT_EQ(output.auxWord0, 0u);
    EXPECT_EQ(output.auxWord1, 0u);
    EXPECT_TRUE(CurvesUntouched());
    EXPECT_EQ(frame.ae.vividType, 0u);
    EXPECT_EQ(static_cast<KorvelSpace::Korvel*>(handle)->GetPeriod(), 4);  // stability untouched
}

const FailureCase kRefused[] = {
    {"CameraTypeThree", 3, false, 448, 340, "[ltm+ process] Korvel::process cameraType=3"},
    {"CameraTypeSix", 6, false, 448, 340, "[ltm+ process] Korvel::process cameraType=6"},
    {"NullBuffer", 0, true, 448, 340, "input yuv's buffer == nullptr!"},
    {"ZeroWidth", 0, false, 0, 340, "wrong yuv size!"},
    {"ZeroHeight", 0, false, 448, 0, "wrong yuv size!"},
};

// The row name becomes the test's suffix, so names must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Frames, RefusedFrames, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

TEST_F(FrameErrors, IllegalFaceCountEndsTheFrameWithoutTheEngineLine) {
    Create(0, 0);
    frame.faces.faceNum = 11;
    // The missing engine line tells this refusal apart from those in RefusedFrames, although the
    // result is 1 and the aux words are cleared in both.
    LogCapture log;
    EXPECT_EQ(KorvelProcess(handle, frame.Yuv(), frame.Input(), &output), 1u);
    EXPECT_TRUE(log.Contains(LOG_ERROR, "illegal pInput roiCount=11"));
    EXPECT_FALSE(log.Contains(LOG_ERROR, "pKorvel->Process failed"));
    EXPECT_EQ(output.auxWord0, 0u);
    EXPECT_TRUE(CurvesUntouched());
}

TEST_F(FrameErrors, NetworkChosenButNotCreatedFailsInPreparation) {
    // Capture modes 2 and 8 choose networks 4 and 0, but a front camera only has network 3.
    for (uint32_t captureMode : {2u, 8u}) {
        Create(4, captureMode);
        frame.input->cameraType = 4;
        LogCapture log;
        EXPECT_EQ(KorvelProcess(handle, frame.Yuv(), frame.Input(), &output), 1u) << captureMode;
        EXPECT_TRUE(log.Contains(LOG_ERROR, "aiTmcHandles[netIndex] == nullptr!")) << captureMode;
        EXPECT_EQ(rig.nets[3]->runCount, 0);
        EXPECT_TRUE(CurvesUntouched());
        // Frees this pass's handle before the next Create overwrites it.
        ASSERT_EQ(KorvelDestroy(&handle), 0u);
    }
}

TEST_F(FrameErrors, NetworkFailuresPassTheirResultThrough) {
    rig.prepare = [](uint32_t, NiceDouble& net) {
        // 9 differs from the general failure result 1, so seeing it returned proves the network's
        // own code was passed on.
        EXPECT_CALL(net, AiTmcProcess(_, _, _)).WillRepeatedly(Return(9));
    };
    Create(0, 0);
    LogCapture log;
    EXPECT_EQ(KorvelProcess(handle, frame.Yuv(), frame.Input(), &output), 9u);
    EXPECT_TRUE(log.Contains(LOG_ERROR, "[ltm+ ai] ERROR: LTMNpuProcess(), line = "));
    EXPECT_TRUE(log.Contains(LOG_ERROR, "NPU PROCESS FAILED!"));
    EXPECT_TRUE(CurvesUntouched());
}

TEST_F(FrameErrors, MissingRunBufferFailsThePreparation) {
    rig.prepare = [](uint32_t, NiceDouble& net) {
        EXPECT_CALL(net, AiTmcGetRunbuffer(_, _, _, _)).WillRepeatedly(Return(nullptr));
        // Running a network after its buffer was missing would fail the test here.
        EXPECT_CALL(net, AiTmcProcess(_, _, _)).Times(0);
    };
    Create(0, 0);
    LogCapture log;
    EXPECT_EQ(KorvelProcess(handle, frame.Yuv(), frame.Input(), &output), 1u);
    EXPECT_TRUE(log.Contains(LOG_ERROR, "[ltm+ create] ERROR: PreProcess(), line:"));
    EXPECT_TRUE(log.Contains(LOG_ERROR, "new rgbFrame.buffer fails!"));
}

TEST_F(FrameErrors, ExceptionsBecomeResultOne) {
    rig.prepare = [](uint32_t, NiceDouble& net) {
        EXPECT_CALL(net, AiTmcProcess(_, _, _)).WillRepeatedly(Throw(std::bad_alloc()));
        EXPECT_CALL(net, AiTmcDestroy()).WillRepeatedly(Throw(std::runtime_error("unload")));
    };
    Create(0, 0);
    LogCapture log;
    EXPECT_EQ(KorvelProcess(handle, frame.Yuv(), frame.Input(), &output), 1u);
    EXPECT_TRUE(log.Contains(LOG_ERROR, "[ltm+ process] ERROR: KorvelProcess(), line:"));
    EXPECT_EQ(KorvelDestroy(&handle), 1u);
    EXPECT_TRUE(log.Contains(LOG_ERROR, "exception: unload!"));
    EXPECT_NE(handle, nullptr);
    // Let the teardown succeed so the handle can go.
    for (uint32_t i : {0u, 1u}) {
        ::testing::Mock::VerifyAndClearExpectations(rig.nets[i]);
        // The throwing expectation would take precedence over this default, so it has to be
        // cleared first.
        ON_CALL(*rig.nets[i], AiTmcDestroy()).WillByDefault(Return(0));
    }
    EXPECT_EQ(KorvelDestroy(&handle), 0u);
}

}  // namespace
