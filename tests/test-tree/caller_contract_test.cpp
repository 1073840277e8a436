// What Korvel.h promises a camera service about the fields it fills in: the frame counter's rule,
// which camera type controls what, the fields that are never read, a resolution change on one
// handle, and the files the handle leaves for the next one. Driven through the C interface on the
// tests' runtime double, whose network output changes from frame to frame so that every run shows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FakeNnxHandle.h"
#include "LogCapture.h"
#include "NetRunConfig.h"
#include "NetRunFrame.h"
#include "NetRunHandle.h"
#include "TestPaths.h"

using KorvelTest::FakeNnxHandle;
using KorvelTest::LogCapture;
using KorvelTest::NetRunConfig;
using KorvelTest::NetRunFrame;
using KorvelTest::NetRunHandle;

namespace {

// Darkening tables of every camera kind: the main one neutral, the front one halving.
std::vector<std::string> Lines() {
    const std::string thd = "0, 10, 20, 30, 40, 50, 60, 70, 80, 90";
    const std::string ones = "1, 1, 1, 1, 1, 1, 1, 1, 1, 1";
    const std::string halves = "0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5";
    return {"aippEnable = true",       "gainLceCsp = 1",
            "gainLceCsn = 1",          "gainCurve = 1",
            "MainAELVThd = " + thd,    "MaindarkRatio = " + ones,
            "MaincspAmp = " + ones,    "MaincsnAmp = " + ones,
            "FrontAELVThd = " + thd,   "FrontdarkRatio = " + halves,
            "FrontcspAmp = " + halves, "FrontcsnAmp = " + halves};
}

// The network's flat output on frame f: distinct per frame, so that each run leaves its mark.
float OutputOf(uint32_t f) { return 0.1F + 0.01F * static_cast<float>(f); }

bool SameCurves(const KorvelLtmCurves& a, const KorvelLtmCurves& b) {
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

bool WarnsOrFails(const LogCapture& log) {
    for (const KorvelTest::LogLine& line : log.Lines()) {
        if (line.level >= 5) {
            return true;
        }
    }
    return false;
}

std::string DataFile(const char* name) {
    return std::string(KorvelTest::kTestDeviceRoot) + "/data/vendor/camera/" + name;
}

class CallerContract : public ::testing::Test {
protected:
    void SetUp() override {
        for (unsigned net : {0U, 1U, 3U}) {
            config.Write(net, Lines(), "u8f16");
        }
    }
    size_t Runs() const { return fake.CountOf("NNModelManager_runAippModel"); }

    struct Streamed {
        std::vector<KorvelLtmCurves> outputs;  // of each frame
        std::vector<uint32_t> runFrames;       // the frames on which the network ran
    };
    // Runs `frames` frames on the handle, frame f with frameNum f unless `prepare` (called before
    // each frame) says otherwise. Fails the test on a nonzero result.
    Streamed Stream(NetRunHandle& handle, uint32_t frames,
                    const std::function<void(uint32_t, NetRunFrame&)>& prepare) {
        Streamed streamed;
        NetRunFrame frame;
        for (uint32_t f = 0; f < frames; ++f) {
            fake.SetOutput(std::vector<float>(99, OutputOf(f)));
            frame.ae.frameNum = f;
            prepare(f, frame);
            const size_t runsBefore = Runs();
            EXPECT_EQ(handle.Process(frame), 0U) << "frame " << f;
            streamed.outputs.push_back(handle.output.ltmCurves);
            if (Runs() > runsBefore) {
                streamed.runFrames.push_back(f);
            }
        }
        return streamed;
    }

    NetRunConfig config;
    FakeNnxHandle fake;
};

}  // namespace

TEST_F(CallerContract, FrameCounterDecidesWhichFramesRunAndWhichAreFiltered) {
    // 20 frames, steady but for a doubled exposure from frame 10 on (one unsteady frame, then five
    // settling frames, all of which run).
    struct Case {
        const char* name;
        std::function<uint32_t(uint32_t)> frameNum;
        bool zeroExpo;                    // the exposure product is 0 on every frame
        std::vector<uint32_t> runFrames;  // empty: every frame
    };
    const Case cases[] = {
        {"counting", [](uint32_t f) { return f; }, false, {0, 4, 8, 10, 11, 12, 13, 14, 15, 16}},
        // Never a multiple of 4: past the first frame only the unsteady stretch runs.
        {"constant 7", [](uint32_t) { return 7U; }, false, {0, 10, 11, 12, 13, 14, 15}},
        {"4t + 1", [](uint32_t f) { return 4 * f + 1; }, false, {0, 10, 11, 12, 13, 14, 15}},
        // A multiple of every period and below 4: every frame runs, with weight 1.
        {"constant 0", [](uint32_t) { return 0U; }, false, {}},
        // Unsteady on every frame: every frame runs, with weight 1.
        {"expo 0", [](uint32_t f) { return f; }, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Reset();
        NetRunHandle handle;
        ASSERT_EQ(handle.created, 0U);
        const Streamed streamed = Stream(handle, 20, [&](uint32_t f, NetRunFrame& frame) {
            frame.ae.frameNum = c.frameNum(f);
            frame.Input()->expo = c.zeroExpo ? 0 : (f < 10 ? 1 : 2);
        });
        // Each frame's output is its own run's result exactly when nothing is filtered.
        bool unfiltered = true;
        for (uint32_t f = 0; f < 20; ++f) {
            const KorvelLtmCurves& out = streamed.outputs[f];
            unfiltered = unfiltered && out.Tms[0] == KorvelTest::TmsCode(OutputOf(f)) &&
                         out.Csp[0] == KorvelTest::CsCode(OutputOf(f));
        }
        if (c.runFrames.empty()) {
            EXPECT_EQ(streamed.runFrames.size(), 20U);
            EXPECT_TRUE(unfiltered);
        } else {
            EXPECT_EQ(streamed.runFrames, c.runFrames);
            EXPECT_FALSE(unfiltered);
        }
    }
}

TEST_F(CallerContract, FrameCameraTypeChoosesTheDarkeningAndItsChangeIsUnsteady) {
    // A front handle: the frame's type, not the handle's, picks the front or the main darkening,
    // without a word. Each type on a fresh handle, so that only the darkening differs.
    struct Case {
        uint32_t frameType;
        bool front;  // the front table applies
    };
    const Case cases[] = {{4, true}, {5, true}, {0, false}, {999, false}, {12345, false}};
    std::vector<KorvelLtmCurves> frontCurves;
    std::vector<KorvelLtmCurves> mainCurves;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameType);
        NetRunHandle handle(4);
        ASSERT_EQ(handle.created, 0U);
        LogCapture log;
        const Streamed streamed =
            Stream(handle, 1, [&](uint32_t, NetRunFrame& frame) { frame.Input()->cameraType = c.frameType; });
        EXPECT_FALSE(WarnsOrFails(log));
        (c.front ? frontCurves : mainCurves).push_back(streamed.outputs.back());
    }
    for (const KorvelLtmCurves& curves : frontCurves) {
        EXPECT_TRUE(SameCurves(curves, frontCurves[0]));
        EXPECT_FALSE(SameCurves(curves, mainCurves[0]));
    }
    for (const KorvelLtmCurves& curves : mainCurves) {
        EXPECT_TRUE(SameCurves(curves, mainCurves[0]));
    }

    // On one handle a change of the frame's type at frame 9 runs the network off period.
    NetRunHandle handle;
    ASSERT_EQ(handle.created, 0U);
    const Streamed streamed =
        Stream(handle, 12, [](uint32_t f, NetRunFrame& frame) { frame.Input()->cameraType = f < 9 ? 0 : 1; });
    EXPECT_EQ(streamed.runFrames, (std::vector<uint32_t>{0, 4, 8, 9, 10, 11}));
}

TEST_F(CallerContract, FieldsThatAreNotReadLeaveTheCurvesAsTheyAre) {
    // A darkening that moves with the light level, taken mid-table, so that a field leaking into
    // the fields that are read would show in the curves.
    std::vector<std::string> lines = Lines();
    for (std::string& line : lines) {
        if (line.rfind("MaindarkRatio", 0) == 0) {
            line = "MaindarkRatio = 1, 0.95, 0.9, 0.85, 0.8, 0.75, 0.7, 0.65, 0.6, 0.55";
        }
    }
    config.Write(0, lines, "u8f16");
    config.Write(1, lines, "u8f16");
    const auto midTable = [](uint32_t, NetRunFrame& frame) { frame.ae.aeLV = 45; };
    NetRunHandle reference;
    ASSERT_EQ(reference.created, 0U);
    const Streamed baseline = Stream(reference, 9, midTable);
    struct Case {
        const char* name;
        std::function<void(KorvelInputInfo&, KorvelAeInfo&)> set;
    };
    const Case cases[] = {
        {"crop",
         [](KorvelInputInfo& in, KorvelAeInfo&) {
             in.cropLeft = 100;
             in.cropTop = 50;
             in.cropWidth = 7;
             in.cropHeight = 9;
         }},
        {"previous curves",
         [](KorvelInputInfo& in, KorvelAeInfo&) {
             for (uint32_t& v : in.LastTms) v = 32767;
             for (uint32_t& v : in.LastCsp) v = 1;
             for (uint32_t& v : in.LastCsn) v = 1023;
         }},
        {"reserved words",
         [](KorvelInputInfo& in, KorvelAeInfo& ae) {
             in.reserved0 = 0xFFFFFFFFU;
             for (uint32_t& v : in.reserved1) v = 0xFFFFFFFFU;
             for (uint32_t& v : in.reserved2) v = 0xFFFFFFFFU;
             for (uint32_t& v : ae.aeReserved) v = 0xFFFFFFFFU;
         }},
        {"dumped statistics",
         [](KorvelInputInfo& in, KorvelAeInfo&) {
             in.averLum = 1000;
             for (int32_t& v : in.aeCurve) v = -5;
             in.gtmRatio = 77;
             in.aeToneDrcGain = 3;
             in.touchAE = 1;
             for (uint16_t& v : in.gtmCurve) v = 4000;
             for (int32_t& v : in.ccm) v = 1024;
             in.distance = 300;
         }},
        {"dumped scene fields",
         [](KorvelInputInfo&, KorvelAeInfo& ae) {
             ae.sdType = 9;
             ae.awb[0] = ae.awb[1] = ae.awb[2] = 700;
             for (int32_t& v : ae.amsSpecCh8Ori) v = 12;
             for (float& v : ae.cam2std) v = 2.0F;
             ae.cct = 6500;
             ae.luxIndex = 12345.0F;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetRunHandle handle;
        ASSERT_EQ(handle.created, 0U);
        const Streamed streamed = Stream(handle, 9, [&](uint32_t f, NetRunFrame& frame) {
            midTable(f, frame);
            c.set(*frame.Input(), frame.ae);
        });
        EXPECT_EQ(streamed.runFrames, baseline.runFrames);
        for (size_t f = 0; f < streamed.outputs.size(); ++f) {
            EXPECT_TRUE(SameCurves(streamed.outputs[f], baseline.outputs[f])) << "frame " << f;
        }
    }
}

TEST_F(CallerContract, ResolutionChangeOnOneHandleKeepsTheCurvesGoing) {
    // 448 x 340, twice the size from frame 6 (off period), a quarter from frame 13: the same curves
    // as at one size (the double's output does not depend on the picture), no warning, and the
    // first run after each change takes the new size.
    NetRunHandle reference;
    ASSERT_EQ(reference.created, 0U);
    const Streamed constantSize = Stream(reference, 18, [](uint32_t, NetRunFrame&) {});
    NetRunFrame small(448, 340);
    NetRunFrame large(896, 680);
    NetRunFrame quarter(224, 170);
    NetRunHandle handle;
    ASSERT_EQ(handle.created, 0U);
    LogCapture log;
    for (uint32_t f = 0; f < 18; ++f) {
        SCOPED_TRACE(f);
        NetRunFrame& frame = f < 6 ? small : (f < 13 ? large : quarter);
        fake.SetOutput(std::vector<float>(99, OutputOf(f)));
        frame.ae.frameNum = f;
        ASSERT_EQ(handle.Process(frame), 0U);
        EXPECT_TRUE(SameCurves(handle.output.ltmCurves, constantSize.outputs[f]));
        if (f == 8 || f == 16) {
            const std::vector<FakeNnxCall> runs = fake.CallsOf("NNModelManager_runAippModel");
            ASSERT_FALSE(runs.empty());
            FakeNnxObject image = {};
            ASSERT_TRUE(fake.Object(
                reinterpret_cast<const void*>(static_cast<uintptr_t>(runs.back().inputs[0])), image));
            EXPECT_EQ(image.imageWidth, frame.width);
            EXPECT_EQ(image.imageHeight, frame.height);
        }
    }
    EXPECT_FALSE(WarnsOrFails(log));
}

TEST_F(CallerContract, FaceFileCarriesTheMainCamerasFacesIntoAFrontHandle) {
    // Plain handles: NetRunHandle removes the face file whenever one is made or goes.
    NetRunHandle::RemoveFaceFile();
    KorvelInitInfo init = {};
    KorvelHandle main = nullptr;
    ASSERT_EQ(KorvelCreate(&main, &init), 0U);
    NetRunFrame frame;
    frame.AddFace(400, 300, 800, 900);
    frame.ae.frameNum = 5;
    KorvelOutput output = {};
    ASSERT_EQ(KorvelProcess(main, frame.Yuv(), frame.Input(), &output), 0U);
    ASSERT_EQ(KorvelDestroy(&main), 0U);
    // Written for other services to read, whatever the process's umask.
    struct stat info = {};
    ASSERT_EQ(stat(DataFile("korvel_face_info.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644U);

    init.cameraType = 4;
    KorvelHandle front = nullptr;
    ASSERT_EQ(KorvelCreate(&front, &init), 0U);
    NetRunFrame early;
    early.Input()->cameraType = 4;
    early.faces.faceNum = KORVEL_FACE_NUM_NO_RESULT;  // the front detector has not started
    early.ae.frameNum = 0;
    EXPECT_EQ(KorvelProcess(front, early.Yuv(), early.Input(), &output), 0U);
    EXPECT_EQ(early.faces.faceNum, 1U);
    EXPECT_EQ(early.faces.faceRect[0].width, 800U);
    // Its first real result, even an empty one, ends it.
    early.faces.faceNum = 0;
    early.ae.frameNum = 1;
    EXPECT_EQ(KorvelProcess(front, early.Yuv(), early.Input(), &output), 0U);
    early.faces.faceNum = KORVEL_FACE_NUM_NO_RESULT;
    early.ae.frameNum = 2;
    EXPECT_EQ(KorvelProcess(front, early.Yuv(), early.Input(), &output), 0U);
    EXPECT_EQ(early.faces.faceNum, 0U);
    EXPECT_EQ(KorvelDestroy(&front), 0U);
    NetRunHandle::RemoveFaceFile();
}
