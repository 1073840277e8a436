/*
 * Runs AiTmc frames against a fake NN runtime and checks the recorded runtime calls, the tensor
 * contents, the log lines and the resulting curves. A test writes its settings to the first config
 * slot and creates the network. It then asks for a run buffer, which also fixes the frame size and
 * the face reference size, and processes a frame that points at that buffer. The network and the
 * fake are shared state within a test, so loops over several networks tear down and reset the fake
 * between passes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "FakeNnxHandle.h"
#include "LogCapture.h"
#include "NetRunConfig.h"
#include "NetRunFrame.h"
#include "RunCallCases.h"
#include "aitmc/AiTmc.h"
#include "base/KorvelLog.h"
#include "base/KorvelPaths.h"

using namespace KorvelSpace;
using KorvelTest::FakeNnxHandle;
using KorvelTest::NetRunConfig;
using KorvelTest::NetRunFrame;

namespace {

// GoogleTest builds a new fixture for each test, so curves, frame records and recorded calls do
// not carry over from one test to the next, only between the steps of one test.
class AiTmcRun : public ::testing::Test {
protected:
    // Needs the previous network to be torn down first, because resetting the pointer here does
    // not call AiTmcDestroy. A failed assertion leaves only this helper, not the test that called
    // it.
    void Create(const std::vector<std::string>& lines, const std::string& ipuIoType = "u8u8") {
        config.Write(0, lines, ipuIoType);
        net.reset(new AiTmc(g_netConfigPaths[0]));
        KorvelInitInfo init = {};
        ASSERT_EQ(net->AiTmcCreate(init), 0u);
    }
    // Also called by hand at the end of loop passes. The null check lets GoogleTest's own call
    // afterwards skip the destroy and still check that the fake holds no live objects and saw no
    // misuse.
    void TearDown() override {
        if (net) {
            EXPECT_EQ(net->AiTmcDestroy(), 0u);
            net.reset();
        }
        EXPECT_EQ(fake.LiveObjects(), 0u);
        EXPECT_EQ(fake.Misuses(), 0u);
    }
    // Prepares the run buffer for the test frame and runs the network on it.
    KorvelResult Process() {
        // The run buffer call takes width before height, while Frame takes height first. It must
        // come before AiTmcProcess, since it selects the image tensor and sets the reference size
        // for faces.
        uint8_t* buffer = net->AiTmcGetRunbuffer(448, 340, 448, 2);
        Frame image{340, 448, buffer};
        return net->AiTmcProcess(image, frame.Input(), curves);
    }
    // Returns a copy, so a later run cannot change bytes already taken for comparison. An object
    // without storage gives an empty vector.
    std::vector<uint8_t> Storage(const void* handle) {
        FakeNnxObject object = {};
        EXPECT_TRUE(fake.Object(handle, object));
        const uint8_t* bytes = static_cast<const uint8_t*>(object.storage);
        return bytes == nullptr ? std::vector<uint8_t>()
                                : std::vector<uint8_t>(bytes, bytes + object.storageSize);
    }

    NetRunConfig config;
    // Declared before net, so it is destroyed after it and is still there for whatever the
    // network's destructor does.
    FakeNnxHandle fake;
    std::unique_ptr<AiTmc> net;
    NetRunFrame frame;
    KorvelCalcCurves curves;
};

// The fake records pointer arguments as 64-bit integers; this turns them back into pointers that
// compare with the session's handles.
const void* Handle(uint64_t address) {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(address));
}

}  // namespace

TEST_F(AiTmcRun, RunCallFollowsInputCountAndPreProcessing) {
    for (const KorvelTest::RunCallCase& c : KorvelTest::kRunCallCases) {
        SCOPED_TRACE(::testing::Message() << c.inputs << " inputs, aipp " << c.aipp);
        Create({"nnInputNum = " + std::to_string(c.inputs),
                std::string("aippEnable = ") + (c.aipp ? "true" : "false")});
        ASSERT_EQ(Process(), 0u);
        // The sum proves that exactly one of the two run functions was called; the lookup by name
        // below then proves it was the expected one.
        EXPECT_EQ(fake.CountOf("NNModelManager_runAippModel") + fake.CountOf("NNModelRun"), 1u);
        std::vector<FakeNnxCall> runs = fake.CallsOf(c.function);
        ASSERT_EQ(runs.size(), 1u);
        const FakeNnxCall& run = runs[0];
        // The order is the contract: image, statistics, face mask. Only the first c.inputs entries
        // are compared, so a case with two inputs checks the image and the statistics, and no case
        // may ask for more than three.
        const void* expectedInputs[] = {net->Session().runImgTensor, net->Session().inputStatTensor.Get(),
                                        net->Session().inputFaceTensor.Get()};
        EXPECT_EQ(net->Session().runImgTensor,
                  c.aipp ? net->Session().srcBufAipp.Get() : net->Session().inputImgTensor.Get());
        for (uint16_t i = 0; i < c.inputs; ++i) {
            EXPECT_EQ(Handle(run.inputs[i]), expectedInputs[i]) << i;
        }
        EXPECT_EQ(Handle(run.outputs[0]), net->Session().outputTensor.Get());
        EXPECT_STREQ(run.text0, NetRunConfig::ModelName());
        EXPECT_EQ(Handle(run.args[0]), net->Session().modelManager.Get());
        // The two run functions place the input count differently, at index 3 here and at index 2
        // in the other branch, so the argument checks cannot be shared.
        if (std::string(c.function) == "NNModelRun") {
            EXPECT_EQ(run.args[3], c.inputs);  // manager, name, inputs, count, outputs, 1, 0
            EXPECT_EQ(run.args[5], 1u);
            EXPECT_EQ(run.args[6], 0u);
        } else {
            EXPECT_EQ(run.args[2], c.inputs);  // manager, inputs, count, parameters, 1, outputs, 1, 0, name
            EXPECT_EQ(run.args[4], 1u);
            EXPECT_EQ(run.args[6], 1u);
            EXPECT_EQ(run.args[7], 0u);
            EXPECT_EQ(Handle(run.paras[0]), net->Session().aippPara.Get());
            // Together with the line above, this means that a run without pre-processing passes a
            // null parameter through the same function.
            EXPECT_EQ(net->Session().aippPara.Get() != nullptr, c.aipp);
        }
        // TearDown reads the fake's object and misuse counts, so it comes before Reset. Without
        // Reset the calls of this pass would add to the next one and break the check for exactly
        // one run.
        TearDown();
        fake.Reset();
    }
}

TEST_F(AiTmcRun, ScriptedOutputIsCookedIntoTheCurves) {
    // Amplitudes, ratios and gains of 1 leave the network output unscaled, so the expected curve
    // points can be read straight from the output bytes.
    std::vector<std::string> lines;
    for (const char* table :
         {"MainAELVThd = 0, 10, 20, 30, 40, 50, 60, 70, 80, 90",
          "MaindarkRatio = 1, 1, 1, 1, 1, 1, 1, 1, 1, 1", "MaincspAmp = 1, 1, 1, 1, 1, 1, 1, 1, 1, 1",
          "MaincsnAmp = 1, 1, 1, 1, 1, 1, 1, 1, 1, 1", "gainLceCsp = 1", "gainLceCsn = 1"}) {
        lines.push_back(table);
    }
    Create(lines);
    std::vector<uint8_t> output(99);
    for (size_t i = 0; i < output.size(); ++i) {
        // Falling values make each byte reveal its position. 238 is byte 17, where csn starts, 221
        // is byte 34, where tms starts, and 157 is byte 98, the last one, which lands in tms[64].
        output[i] = static_cast<uint8_t>(255 - i);
    }
    fake.SetOutput(output);
    ASSERT_EQ(Process(), 0u);
    EXPECT_FLOAT_EQ(curves.csp[0], 1.0F);
    EXPECT_FLOAT_EQ(curves.csn[0], 238.0F / 255.0F);
    EXPECT_FLOAT_EQ(curves.tms[0], 221.0F / 255.0F);
    EXPECT_FLOAT_EQ(curves.tms[64], 157.0F / 255.0F);
}

TEST_F(AiTmcRun, RunFailureLeavesTheCurvesUntouched) {
    struct Case {
        const char* inputs;
        const char* function;
    };
    for (const Case& c :
         {Case{"nnInputNum = 1", "NNModelManager_runAippModel"}, Case{"nnInputNum = 2", "NNModelRun"}}) {
        SCOPED_TRACE(c.function);
        Create({c.inputs});
        fake.SetOutput(std::vector<uint8_t>(99, 255));
        // The first run call returns 5. That code shows up only in the log; AiTmcProcess itself
        // reports 1.
        fake.FailCall(c.function, 1, 5);
        for (float& point : curves.tms) {
            // A marker the scripted output would not produce: its bytes are all 255, which is 1.0
            // when divided by 255.
            point = 3.0F;
        }
        KorvelTest::LogCapture log;
        EXPECT_EQ(Process(), 1u);
        EXPECT_TRUE(log.Contains(LOG_ERROR, "ipu RUN MODEL FAILED! ret = 5"));
        EXPECT_TRUE(log.Contains(LOG_ERROR, "Run AiTmc ONLINE FAILED!"));
        EXPECT_EQ(curves.tms[0], 3.0F);
        EXPECT_EQ(curves.csp[0], 0.0F);
        TearDown();
        fake.Reset();
    }
}

TEST_F(AiTmcRun, RefusedFramesNameTheirCause) {
    {
        SCOPED_TRACE("never created");
        AiTmc idle(g_netConfigPaths[0]);
        KorvelTest::LogCapture log;
        uint8_t pixel = 0;
        // The frame has a pixel, so the refusal must come from the missing creation and not from
        // missing image data. The frame number stays 0 because this refusal comes before the run
        // information is taken.
        EXPECT_EQ(idle.AiTmcProcess(Frame{1, 1, &pixel}, frame.Input(), curves), 1u);
        EXPECT_TRUE(log.Contains(LOG_ERROR, "ERROR: AiTmcProcess(), line:"));
        EXPECT_TRUE(log.Contains(LOG_ERROR, "create fail bypass aitmc!"));
        EXPECT_EQ(idle.RunInfo().netCallTimes, 0u);
    }
    Create({});
    {
        SCOPED_TRACE("no pixel data");
        frame.ae.frameNum = 77;
        KorvelTest::LogCapture log;
        EXPECT_EQ(net->AiTmcProcess(Frame{340, 448, nullptr}, frame.Input(), curves), 1u);
        EXPECT_TRUE(log.Contains(LOG_ERROR, "input YUV is NULL!"));
        EXPECT_EQ(net->RunInfo().netCallTimes, 77u);  // the run information is taken first
    }
    {
        SCOPED_TRACE("unload refused");
        // From here the blocks depend on each other: a refused unload leaves the network half torn
        // down, and the next block finishes the job. Both the run buffer and the frame must then
        // be refused without one more runtime call, which the saved call count shows.
        fake.FailCall("NNModelUnload", 1, 3);
        ASSERT_EQ(net->AiTmcDestroy(), 1u);
        const size_t calls = fake.CallCount();
        KorvelTest::LogCapture log;
        uint8_t pixel = 0;
        EXPECT_EQ(net->AiTmcGetRunbuffer(448, 340, 448, 2), nullptr);
        EXPECT_EQ(net->AiTmcProcess(Frame{1, 1, &pixel}, frame.Input(), curves), 1u);
        EXPECT_TRUE(log.Contains(LOG_ERROR, "teardown begun, no run buffer!"));
        EXPECT_TRUE(log.Contains(LOG_ERROR, "modelManager kept after a refused unload, teardown begun!"));
        EXPECT_EQ(fake.CallCount(), calls);
    }
    {
        SCOPED_TRACE("released");
        // The injected failure hits one call only, so the second attempt succeeds and the later
        // refusal has a different cause.
        ASSERT_EQ(net->AiTmcDestroy(), 0u);
        KorvelTest::LogCapture log;
        uint8_t pixel = 0;
        EXPECT_EQ(net->AiTmcProcess(Frame{1, 1, &pixel}, frame.Input(), curves), 1u);
        EXPECT_TRUE(log.Contains(LOG_ERROR, "modelManager Failed!"));
        EXPECT_EQ(fake.CountOf("NNModelManager_runAippModel"), 0u);
    }
    // The network is already released here, so this also checks that another AiTmcDestroy still
    // returns 0.
    TearDown();
    fake.Reset();
    {
        SCOPED_TRACE("unknown element types");
        // Element type names are case-sensitive. Creation accepts the unknown name, and only
        // processing a frame refuses it.
        Create({}, "U8U8");
        KorvelTest::LogCapture log;
        uint8_t pixel = 0;
        EXPECT_EQ(net->AiTmcProcess(Frame{1, 1, &pixel}, frame.Input(), curves), 1u);
        EXPECT_TRUE(log.Contains(LOG_ERROR, "AiTmcOnline wrong type U8U8 !"));
        EXPECT_TRUE(log.Contains(LOG_ERROR, "Run AiTmc ONLINE FAILED!"));
    }
}

TEST_F(AiTmcRun, RunInformationComesFromTheInputRecords) {
    Create({});
    frame.ae.frameNum = 12;
    frame.ae.luxIndex = 321.5F;
    frame.ae.aiType = 7;
    frame.ae.aeLV = -3;
    frame.ae.captureMode = 2;
    frame.ae.dr = 640;
    frame.ae.masterAIEnable = 1;
    frame.Input()->cameraType = 5;
    frame.Input()->cropLeft = 1;
    frame.Input()->cropTop = 2;
    frame.Input()->cropWidth = 3;
    frame.Input()->cropHeight = 4;
    ASSERT_EQ(Process(), 0u);
    const AiTmcInfo& info = net->RunInfo();
    EXPECT_EQ(info.netCallTimes, 12u);
    EXPECT_EQ(info.netTimeStamp, "???");  // only taken while dumps are on
    EXPECT_EQ(info.luxIndex, 321.5F);
    EXPECT_EQ(info.aiType, 7u);
    EXPECT_EQ(info.aeLV, -3);
    EXPECT_EQ(info.captureMode, 2u);
    EXPECT_EQ(info.dr, 640u);
    EXPECT_EQ(info.masterAIEnable, 1u);
    EXPECT_EQ(info.cameraType, 5u);
    EXPECT_EQ(info.cropLeft + info.cropTop + info.cropWidth + info.cropHeight, 10u);
    // The reference size is four times the frame: 1792 x 1360 for the 448 x 340 test frame.
    EXPECT_EQ(net->FaceRefWidth(), 4u * 448u);
    EXPECT_EQ(net->FaceRefHeight(), 4u * 340u);
}

TEST_F(AiTmcRun, FaceCountsAboveTheMinimumAreaBelowZoomTwentyOutsideModeFortySeven) {
    Create({});
    struct Case {
        uint32_t size;
        float zoom;
        int32_t captureMode;
        // The zoom limit is exclusive: 19.9 counts and 20.0 does not. For the area, 70 x 70 is
        // 4900 of 2437120 pixels, about 0.00201, just above the minimum.
        bool face;
    };
    // 200 x 200 in 1792 x 1360 is about 0.0164 of the frame; 64 x 75 is just below 0.002.
    const Case cases[] = {
        {200, 1.0F, 0, true},   {200, 19.9F, 2, true}, {200, 20.0F, 0, false},
        {200, 1.0F, 47, false}, {70, 1.0F, 0, true},   {64, 1.0F, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size << " zoom " << c.zoom << " mode " << c.captureMode);
        frame.ClearFaces();
        frame.AddFace(10, 10, c.size, c.size == 64 ? 75 : c.size);
        frame.Input()->zoomRatio = c.zoom;
        frame.ae.captureMode = c.captureMode;
        ASSERT_EQ(Process(), 0u);
        EXPECT_EQ(net->RunInfo().haveFace, c.face);
        // The rectangle is recorded even when the face does not count; the second run, without
        // faces, must clear both the flag and the rectangle.
        EXPECT_EQ(net->RunInfo().faceRect[0].width, c.size);
        frame.ClearFaces();
        ASSERT_EQ(Process(), 0u);
        EXPECT_FALSE(net->RunInfo().haveFace);
        EXPECT_EQ(net->RunInfo().faceRect[0].width, 0u);
    }
}

TEST_F(AiTmcRun, MissingFaceListMeansNoFaces) {
    Create({});
    // A null list differs from the empty one that ClearFaces leaves, and must not be dereferenced.
    frame.Input()->faceInfo = nullptr;
    ASSERT_EQ(Process(), 0u);
    EXPECT_FALSE(net->RunInfo().haveFace);
}

TEST_F(AiTmcRun, RunReceivesTheStatisticsAndTheFaceMask) {
    Create({"useFaceRect = true", "netInC2 = 2", "inputScale1 = 0.003921569", "faceRoiRatioHigh = 0.25"});
    frame.ae.masterAIEnable = 1;
    frame.AddFace(0, 0, 4 * 448, 4 * 340);
    ASSERT_EQ(Process(), 0u);
    std::vector<uint8_t> statistics = Storage(net->Session().inputStatTensor.Get());
    ASSERT_EQ(statistics.size(), 2u);
    EXPECT_EQ(statistics[0], 0);
    EXPECT_EQ(statistics[1], 85);
    std::vector<uint8_t> mask = Storage(net->Session().inputFaceTensor.Get());
    // The mask has one byte per 8 x 8 image block, with the height rounded up: 448 / 8 = 56 and
    // 340 / 8 = 42.5, so 43. Indexes are row * 56 + column. For a face filling the frame, the
    // ratio of 0.25 keeps the middle: columns 14 to 41 and rows 11 to 32.
    ASSERT_EQ(mask.size(), 56u * 43u);
    EXPECT_EQ(mask[11 * 56 + 14], 255);
    EXPECT_EQ(mask[32 * 56 + 41], 255);
    EXPECT_EQ(mask[11 * 56 + 13], 0);
    EXPECT_EQ(mask[33 * 56 + 41], 0);

    // A frame without faces must overwrite the mask of the frame before it, not leave it in the
    // tensor.
    frame.ClearFaces();
    ASSERT_EQ(Process(), 0u);
    EXPECT_EQ(Storage(net->Session().inputFaceTensor.Get()), std::vector<uint8_t>(56 * 43, 0));
}

TEST_F(AiTmcRun, RunBufferWithoutPreProcessingIsTheImageInput) {
    Create({});
    uint8_t* buffer = net->AiTmcGetRunbuffer(448, 340, 1000, 2);
    EXPECT_EQ(buffer, net->Session().inputImgData);
    EXPECT_NE(buffer, nullptr);
    EXPECT_EQ(net->Session().runImgTensor, net->Session().inputImgTensor.Get());
    // The width reference follows the third argument, 4 * 1000, and not the image width of 448.
    EXPECT_EQ(net->FaceRefWidth(), 4000u);
    EXPECT_EQ(net->FaceRefHeight(), 1360u);
    EXPECT_EQ(fake.CountOf("NNTImageBufferCreate"), 0u);
}

TEST_F(AiTmcRun, SourceImageFollowsTheFrameSize) {
    Create({"aippEnable = true", "yuv10Bit28BitDivW = 2", "yuv10Bit28BitDivH = 2"});
    ASSERT_EQ(fake.CountOf("NNTImageBufferCreate"), 1u);  // made at creation for 448 x 340
    // Kept only as a key for looking up the fake's record after the session has replaced the
    // image.
    const void* createdAtStart = net->Session().srcBufAipp.Get();
    FakeNnxObject raw = {};
    ASSERT_TRUE(fake.Object(net->Session().aippPara.Get(), raw));
    // Reads the parameter storage anew at each call, so the same lambda sees the values before and
    // after a resize. The copy through memcpy avoids any alignment demand on the offset.
    auto field = [&raw](size_t offset) {
        int32_t value = 0;
        memcpy(&value, static_cast<const uint8_t*>(raw.storage) + offset, sizeof(value));
        return value;
    };

    KorvelTest::LogCapture log;
    uint8_t* first = net->AiTmcGetRunbuffer(896, 680, 900, 2);
    ASSERT_NE(first, nullptr);
    // The divisors turn 896 x 680 into 448 x 340, the size the image already had, yet a new one is
    // made: the comparison is on the frame size, not on the divided size.
    EXPECT_EQ(fake.CountOf("NNTImageBufferCreate"), 2u);
    FakeNnxObject dead = {};
    ASSERT_TRUE(fake.Object(createdAtStart, dead));
    EXPECT_FALSE(dead.alive);
    EXPECT_TRUE(log.Contains(LOG_DEBUG,
                             "AiTmcGetRunbuffer w=896, h=680, org_w=900, his_w=448, his_h=340, netInC=2!"));
    // A new image is pre-filled with 0x7F, here over two channels. The marker written below would
    // be lost if an unchanged size filled it again.
    std::vector<uint8_t> image = Storage(net->Session().srcBufAipp.Get());
    EXPECT_EQ(image, std::vector<uint8_t>(448 * 340 * 2, 0x7F));
    EXPECT_EQ(field(8), 448);
    EXPECT_EQ(field(88), 448);
    EXPECT_EQ(field(12), 340);
    EXPECT_EQ(field(92), 340);
    uint16_t w = 0, h = 0, c = 0;
    net->GetInputWH(w, h, c);
    EXPECT_EQ(w, 448);
    EXPECT_EQ(h, 340);
    EXPECT_EQ(net->FaceRefWidth(), 3600u);

    first[0] = 9;  // the engine's image stays between frames of one size
    EXPECT_EQ(net->AiTmcGetRunbuffer(896, 680, 900, 2), first);
    EXPECT_EQ(first[0], 9);
    EXPECT_EQ(fake.CountOf("NNTImageBufferCreate"), 2u);

    log.Clear();
    uint8_t* second = net->AiTmcGetRunbuffer(640, 480, 640, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(fake.CountOf("NNTImageBufferCreate"), 3u);
    EXPECT_TRUE(log.Contains(LOG_DEBUG,
                             "AiTmcGetRunbuffer w=640, h=480, org_w=640, his_w=896, his_h=680, netInC=1!"));
    std::vector<FakeNnxCall> made = fake.CallsOf("NNTImageBufferCreate");
    EXPECT_EQ(made.back().args[2], 240u);  // height
    EXPECT_EQ(made.back().args[3], 320u);  // width
    EXPECT_EQ(made.back().args[4], 2u);    // luma only
    EXPECT_EQ(Storage(net->Session().srcBufAipp.Get()), std::vector<uint8_t>(320 * 240, 0x7F));
    EXPECT_EQ(field(8), 320);
    EXPECT_EQ(field(92), 240);
    // The run tensor must move to the new image, since the one before it was destroyed.
    EXPECT_EQ(net->Session().runImgTensor, net->Session().srcBufAipp.Get());
}

TEST_F(AiTmcRun, SourceImageOfAnyOtherChannelCountIsOneLumaPlane) {
    // Only 2 makes a two-channel image; whatever channel count a caller passes, the pre-fill must
    // stay inside the one-channel image of a luma-only network.
    for (uint16_t channels : {1, 3, 4}) {
        SCOPED_TRACE(channels);
        // A new network per pass makes 640 x 480 a change from the size at creation, so the last
        // recorded image belongs to this pass.
        Create({"aippEnable = true", "netInC = 1"});
        ASSERT_NE(net->AiTmcGetRunbuffer(640, 480, 640, channels), nullptr);
        std::vector<FakeNnxCall> made = fake.CallsOf("NNTImageBufferCreate");
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(made.back().args[4], 2u);  // luma only
        EXPECT_EQ(Storage(net->Session().srcBufAipp.Get()), std::vector<uint8_t>(640 * 480, 0x7F));
        TearDown();
        fake.Reset();
    }
}

TEST_F(AiTmcRun, SourceImageThatCannotBeMadeGivesNoBuffer) {
    Create({"aippEnable = true"});
    // The count starts here, not at the image already made during creation, so the next attempt
    // fails and the one after it works.
    fake.FailCall("NNTImageBufferCreate", 1);
    EXPECT_EQ(net->AiTmcGetRunbuffer(640, 480, 640, 2), nullptr);
    // The old image is gone as well, so no run can use an image of the wrong size.
    EXPECT_EQ(net->Session().runImgTensor, nullptr);
    EXPECT_EQ(net->Session().srcBufAipp.Get(), nullptr);
    // The next frame tries again.
    EXPECT_NE(net->AiTmcGetRunbuffer(640, 480, 640, 2), nullptr);
}

TEST_F(AiTmcRun, FacesDoNotCountBeforeTheFirstRunBuffer) {
    Create({});
    frame.AddFace(0, 0, 1000, 1000);
    // Refused for its missing pixels, but only after the run information was taken.
    EXPECT_EQ(net->AiTmcProcess(Frame{340, 448, nullptr}, frame.Input(), curves), 1u);
    EXPECT_FALSE(net->RunInfo().haveFace);
    EXPECT_EQ(net->RunInfo().faceRect[0].width, 1000u);
    // The run buffer call inside Process supplies the reference size. The same face is then
    // 1000000 of 2437120 pixels, about 0.41, and counts.
    ASSERT_EQ(Process(), 0u);
    EXPECT_TRUE(net->RunInfo().haveFace);
}
