// Whole frames through the engine with network doubles: which frames run the network, what the
// filter makes of the working curves, and what the network input receives.
#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "EngineRig.h"
#include "LogCapture.h"
#include "NetRunFrame.h"
#include "hilog/log.h"
#include "image/YuvToRgb.h"

namespace {

using KorvelSpace::KorvelCalcCurves;
using KorvelTest::EngineRig;
using KorvelTest::FlatCurves;
using KorvelTest::NetRunFrame;
using KorvelTest::NiceDouble;
using ::testing::_;
using ::testing::Invoke;

// One expected frame. runsSoFar is a running total since the start of the test, and each code must
// hold at every point of its curve, because the network double hands out flat curves.
struct OutputRow {
    uint32_t frameNum;
    int runsSoFar;
    uint32_t tms;
    uint32_t csp;
    uint32_t csn;
};

TEST(EngineFrames, OutputFollowsTheFilteredRunsFrameByFrame) {
    // Steady exposure: the network runs on frames 0, 4, 8, 12; frames 0 to 3 take full weight,
    // later ones 0.25.
    const std::vector<KorvelCalcCurves> runs = {FlatCurves(1.0F, 1.0F, 0.5F), FlatCurves(2.0F, 3.0F, 2.5F),
                                                FlatCurves(0.5F, 2.0F, 1.0F), FlatCurves(1.0F, 1.0F, 0.5F)};
    // A tone of 1.0 is code 4096. The second run, at frame 4, gives 1 + 0.25 * (2 - 1) = 1.25,
    // code 5120. Frame 5 has no run but blends again towards the same 2.0, giving 1.4375 and 5888,
    // so the output keeps moving between runs.
    const OutputRow rows[] = {
        {0, 1, 4096, 256, 128},  {1, 1, 4096, 256, 128}, {2, 1, 4096, 256, 128},  {3, 1, 4096, 256, 128},
        {4, 2, 5120, 384, 256},  {5, 2, 5888, 480, 352}, {6, 2, 6464, 551, 424},  {7, 2, 6896, 605, 478},
        {8, 3, 5684, 582, 422},  {9, 3, 4775, 564, 381}, {10, 3, 4093, 551, 349}, {11, 3, 3582, 541, 326},
        {12, 4, 3710, 470, 276},
    };
    EngineRig rig;
    int runIndex = 0;
    rig.prepare = [&](uint32_t, NiceDouble& net) {
        EXPECT_CALL(net, AiTmcProcess(_, _, _))
            .WillRepeatedly(Invoke([&](const Frame&, const KorvelInputInfo*, KorvelCalcCurves& curves) {
                // Both networks share runIndex, so a run by either takes the next entry. There are
                // four entries: extending the rows to frame 16 needs a fifth, or this would index
                // past the vector.
                curves = runs[static_cast<size_t>(runIndex++)];
                return KorvelResult{0};
            }));
    };
    auto korvel = rig.MakeEngine({0, 1});
    NetRunFrame frame;
    for (const OutputRow& row : rows) {
        frame.ae.frameNum = row.frameNum;
        // Zeroed for each frame, so the codes checked below must have been written by this very
        // call, also on frames without a network run.
        KorvelOutput output = {};
        ASSERT_EQ(korvel->Process(frame.Yuv(), frame.Input(), &output), 0u) << row.frameNum;
        EXPECT_EQ(runIndex, row.runsSoFar) << row.frameNum;
        for (uint32_t i = 0; i < 65; ++i) {
            ASSERT_EQ(output.ltmCurves.Tms[i], row.tms) << row.frameNum << " point " << i;
        }
        for (uint32_t i = 0; i < 17; ++i) {
            ASSERT_EQ(output.ltmCurves.Csp[i], row.csp) << row.frameNum << " point " << i;
            ASSERT_EQ(output.ltmCurves.Csn[i], row.csn) << row.frameNum << " point " << i;
        }
    }
    EXPECT_EQ(rig.nets[1]->runCount, 0);
}

TEST(EngineFrames, FramesBelowFourTakeFullWeightWhileSettling) {
    // A new camera type makes frame 0 unsteady; frames 1 to 5 settle with weight 0.25 and run the
    // network every frame, but frames 1 to 3 still show this frame's curves unblended. Only a
    // singleFrame of exactly 1 skips the filter: 0, 2 and 255 all filter.
    const float tones[] = {1.0F, 2.0F, 3.0F, 4.0F, 0.0F, 0.0F};
    // Frames 0 to 3 show their own tone times 4096. From frame 4 the blend is visible: 4 + 0.25 *
    // (0 - 4) = 3, code 12288, then 2.25, code 9216.
    const uint32_t expected[] = {4096, 8192, 12288, 16384, 12288, 9216};
    for (uint8_t singleFrame : {uint8_t{0}, uint8_t{2}, uint8_t{255}}) {
        SCOPED_TRACE(::testing::Message() << "singleFrame " << int(singleFrame));
        // A new rig for each value, because the filtered curves and the settling state carry over
        // from frame to frame within one engine.
        EngineRig rig;
        auto korvel = rig.MakeEngine({0, 1});
        NetRunFrame frame;
        frame.input->cameraType = 1;
        frame.ae.singleFrame = singleFrame;
        for (uint32_t frameNum = 0; frameNum < 6; ++frameNum) {
            rig.nets[0]->runCurves = FlatCurves(tones[frameNum], 1.0F, 1.0F);
            frame.ae.frameNum = frameNum;
            KorvelOutput output = {};
            ASSERT_EQ(korvel->Process(frame.Yuv(), frame.Input(), &output), 0u) << frameNum;
            EXPECT_EQ(rig.nets[0]->runCount, static_cast<int>(frameNum) + 1);
            // This is not the weight that frames 1 to 3 effectively get: frame 2 reports 0.25 yet
            // shows 3.0 as 12288, where a blend with the 2.0 before it would give 2.25 and 9216.
            EXPECT_EQ(korvel->GetIirAlpha(), frameNum == 0 ? 1.0F : 0.25F) << frameNum;
            EXPECT_EQ(output.ltmCurves.Tms[32], expected[frameNum]) << frameNum;
        }
    }
}

TEST(EngineFrames, SingleFrameOutputIsThisFramesCurvesWithoutFiltering) {
    EngineRig rig;
    auto korvel = rig.MakeEngine({0, 1});
    rig.nets[0]->runCurves = FlatCurves(2.0F, 1.0F, 1.0F);
    NetRunFrame frame;
    frame.ae.frameNum = 20;
    frame.ae.singleFrame = 1;
    KorvelOutput output = {};
    ASSERT_EQ(korvel->Process(frame.Yuv(), frame.Input(), &output), 0u);
    EXPECT_EQ(output.ltmCurves.Tms[0], 8192u);
    // Single-frame output bypasses the first filter call, so the copy-instead-of-blend state must
    // survive it.
    EXPECT_TRUE(korvel->Curves().IsFirstFrame());

    // Still before the first filter: the next frames run the network and the filter copies.
    rig.nets[0]->runCurves = FlatCurves(4.0F, 1.0F, 1.0F);
    // Frame 21 is not a multiple of four. It still runs the network because no filter call has
    // happened yet.
    frame.ae.frameNum = 21;
    frame.ae.singleFrame = 0;
    ASSERT_EQ(korvel->Process(frame.Yuv(), frame.Input(), &output), 0u);
    EXPECT_EQ(rig.nets[0]->runCount, 2);
    // 4.0 * 4096, a plain copy. Had the single-frame curves counted as history, a weight of 0.25
    // would give 2.5 and code 10240.
    EXPECT_EQ(output.ltmCurves.Tms[0], 16384u);
    EXPECT_FALSE(korvel->Curves().IsFirstFrame());
}

TEST(EngineFrames, FaceChoosesNetworkOneAndTheFaceTestUsesThePreparedFrameSize) {
    EngineRig rig;
    auto korvel = rig.MakeEngine({0, 1});
    NetRunFrame frame(1916, 1080);
    // 200 x 100 is a face in the 2560 x 1920 detector space of the first frame (640 x 480), but
    // not in the 7680 x 4320 of the prepared 1920 x 1080 frame.
    frame.AddFace(0, 0, 200, 100);
    // Frames 8 and 12 are successive run frames. The face test reads the size left by the
    // preparation before it, so frame 8 is judged at 640 x 480 and frame 12 at 1920 x 1080. The
    // same rectangle covers about 0.4% of the detector space in the first case and 0.06% in the
    // second.
    frame.ae.frameNum = 8;
    KorvelOutput output = {};
    KorvelTest::LogCapture log;
    ASSERT_EQ(korvel->Process(frame.Yuv(), frame.Input(), &output), 0u);
    EXPECT_EQ(rig.nets[1]->runCount, 1);
    EXPECT_EQ(rig.nets[0]->runCount, 0);
    // The source width of 1916 has been rounded to a multiple of 16 by now, which shows that this
    // frame's preparation came after its face test.
    EXPECT_EQ(korvel->GetNetFrame().width, 1920);
    EXPECT_EQ(korvel->GetNetFrame().height, 1080);
    EXPECT_TRUE(log.Contains(LOG_DEBUG, "faceNum = 1, aeLV=200, netIndex = 1"));

    log.Clear();
    frame.ae.frameNum = 12;
    ASSERT_EQ(korvel->Process(frame.Yuv(), frame.Input(), &output), 0u);
    EXPECT_TRUE(log.Contains(LOG_DEBUG, "faceNum = 0, aeLV=200, netIndex = 1"));  // held by the lock
}

TEST(EngineFrames, MissingFaceListIsNoFaceWithAWarningFromTheStrategy) {
    EngineRig rig;
    auto korvel = rig.MakeEngine({0, 1});
    NetRunFrame frame;
    frame.AddFace(0, 0, 2000, 2000);
    // The large face added above stays in the frame's list but can no longer be reached through
    // the input. If it were still counted, network 1 would run instead of network 0.
    frame.input->faceInfo = nullptr;
    frame.ae.frameNum = 8;
    KorvelOutput output = {};
    KorvelTest::LogCapture log;
    ASSERT_EQ(korvel->Process(frame.Yuv(), frame.Input(), &output), 0u);
    EXPECT_EQ(rig.nets[0]->runCount, 1);
    EXPECT_EQ(rig.nets[1]->runCount, 0);
    bool warned = false;
    for (const KorvelTest::LogLine& line : log.Lines()) {
        if (line.level == LOG_WARN && line.text() == "[ltm+] Process : pInputFaceInfo is nullptr!") {
            warned = true;
            // rfind with position 0 matches at the start alone, so this is a prefix test: the raw
            // message must carry the tag of the function that logged it, which the comparison with
            // text() does not cover.
            EXPECT_EQ(line.message.rfind("[Process.", 0), 0u) << line.message;
        }
    }
    EXPECT_TRUE(warned);
}

struct WidthCase {
    uint16_t width;
    uint8_t divW;
    uint16_t runWidth;
};

TEST(EnginePreparation, HardwarePathRoundsTheWidthToSixteenTimesTheDivisor) {
    // The width goes to the nearest multiple of 16 * divW, with halves going up. With divW 1, 1912
    // / 16 = 119.5 becomes 120 and 1920, while 1911 falls to 119 and 1904. With divW 2 the step is
    // 32: 1936 / 32 = 60.5 becomes 61 and 1952, so the run width can exceed the source width.
    const WidthCase cases[] = {{1916, 1, 1920}, {1912, 1, 1920}, {1911, 1, 1904}, {1916, 2, 1920},
                               {1935, 2, 1920}, {1936, 2, 1952}, {448, 1, 448}};
    for (const WidthCase& c : cases) {
        EngineRig rig;
        rig.prepare = [&](uint32_t netIndex, NiceDouble& net) {
            net.divW = c.divW;
            net.divH = 2;
            // The first argument is the rounded width and the third the width before rounding.
            // Swapping them would go unnoticed only in the 448 case, where both are equal.
            EXPECT_CALL(net, AiTmcGetRunbuffer(c.runWidth, 12, c.width, 2)).Times(netIndex == 0 ? 1 : 0);
        };
        auto korvel = rig.MakeEngine({0, 1});
        NetRunFrame frame(c.width, 12);
        frame.ae.frameNum = 4;
        KorvelOutput output = {};
        ASSERT_EQ(korvel->Process(frame.Yuv(), frame.Input(), &output), 0u) << c.width;
        EXPECT_EQ(korvel->GetNetFrame().width, c.runWidth) << c.width;
        // The prepared frame points straight at the network's own run buffer, so that memory has
        // to outlive its use through GetNetFrame().
        EXPECT_EQ(korvel->GetNetFrame().buffer, rig.nets[0]->runBuffer.data());
    }
}

struct OeCase {
    uint32_t cameraType;
    uint16_t channels;
    bool called;
};

TEST(EnginePreparation, OverExposureRatioGoesOnlyToFrontCamerasOnTheLumaPath) {
    // Both conditions are needed, and each is broken alone: type 4 with two channels fails on the
    // channel count, types 0 and 2 with one channel fail on the camera type.
    const OeCase cases[] = {{4, 1, true}, {5, 1, true}, {4, 2, false}, {0, 1, false}, {2, 1, false}};
    for (const OeCase& c : cases) {
        EngineRig rig;
        rig.prepare = [&](uint32_t netIndex, NiceDouble& net) {
            net.inputChannels = c.channels;
            // Every other row saturated: half of the luma samples are over-exposed.
            // A new camera type is unsteady: six frames run, then every fourth (frame 8).
            EXPECT_CALL(net, SetInputOeRatio(0.5F, 77)).Times(c.called && netIndex == 3 ? 7 : 0);
        };
        // Camera types 4 and 5 get an engine with network 3 alone, the others one with networks 0
        // and 1. The expectation above therefore names netIndex 3.
        bool front = c.cameraType == 4 || c.cameraType == 5;
        auto korvel = front ? rig.MakeEngine({3}, c.cameraType) : rig.MakeEngine({0, 1}, c.cameraType);
        NetRunFrame frame(64, 8);
        // The end row is exclusive, so this fills rows 0, 2, 4 and 6: 4 of 8 rows at the 10-bit
        // maximum give exactly 0.5, which the expectation compares as a float.
        for (uint16_t row = 0; row < 8; row += 2) {
            frame.FillRows(row, row + 1, 1023);
        }
        frame.input->cameraType = c.cameraType;
        frame.ae.aeLV = 77;
        // The expected seven calls depend on this range: frames 0 to 5 and frame 8 run, 6 and 7 do
        // not. Going on to frame 12 would add an eighth.
        for (uint32_t frameNum = 0; frameNum <= 8; ++frameNum) {
            frame.ae.frameNum = frameNum;
            KorvelOutput output = {};
            ASSERT_EQ(korvel->Process(frame.Yuv(), frame.Input(), &output), 0u);
        }
    }
}

TEST(EnginePreparation, OffPeriodFramesTouchNeitherInputNorCurves) {
    EngineRig rig;
    auto korvel = rig.MakeEngine({0, 1});
    NetRunFrame frame(64, 8);
    frame.ae.frameNum = 4;
    KorvelOutput output = {};
    ASSERT_EQ(korvel->Process(frame.Yuv(), frame.Input(), &output), 0u);
    // Frame 4 has run the network and may have left curves to store. Clearing them here lets the
    // last check show that frame 5 adds none.
    korvel->ManualCurves().ClearCurvesToStore();
    const Frame before = korvel->GetNetFrame();
    const KorvelCalcCurves curvesBefore = korvel->Curves().Current();

    EXPECT_CALL(*rig.nets[0], AiTmcGetRunbuffer(_, _, _, _)).Times(0);
    EXPECT_CALL(*rig.nets[0], AiTmcProcess(_, _, _)).Times(0);
    // A different size from the first frame, so that any preparation on frame 5 would show up as a
    // changed width and height.
    NetRunFrame other(128, 16);
    other.ae.frameNum = 5;
    ASSERT_EQ(korvel->Process(other.Yuv(), other.Input(), &output), 0u);
    EXPECT_EQ(korvel->GetNetFrame().width, before.width);
    EXPECT_EQ(korvel->GetNetFrame().height, before.height);
    EXPECT_EQ(korvel->GetNetFrame().buffer, before.buffer);
    EXPECT_EQ(std::memcmp(&korvel->Curves().Current(), &curvesBefore, sizeof(curvesBefore)), 0);
    EXPECT_FALSE(korvel->ManualCurves().HasCurvesToStore());
}

TEST(EnginePreparation, ManualExposureOutsideProfessionalModePreparesButDoesNotRun) {
    EngineRig rig;
    rig.prepare = [](uint32_t netIndex, NiceDouble& net) {
        // Manual exposure holds back the network run but not the preparation: the buffer is still
        // requested once, and Process() still returns 0.
        EXPECT_CALL(net, AiTmcGetRunbuffer(_, _, _, _)).Times(netIndex == 0 ? 1 : 0);
        EXPECT_CALL(net, AiTmcProcess(_, _, _)).Times(0);
    };
    auto korvel = rig.MakeEngine({0, 1});
    NetRunFrame frame(64, 8);
    frame.ae.frameNum = 4;
    frame.ae.manualAERatio = 3;
    KorvelOutput output = {};
    ASSERT_EQ(korvel->Process(frame.Yuv(), frame.Input(), &output), 0u);
    EXPECT_FALSE(korvel->ManualCurves().HasCurvesToStore());
}

TEST(EnginePreparation, ZeroDivisorIsRefused) {
    EngineRig rig;
    rig.prepare = [](uint32_t, NiceDouble& net) { net.divW = 0; };
    auto korvel = rig.MakeEngine({0, 1});
    NetRunFrame frame(64, 8);
    KorvelOutput output = {};
    KorvelTest::LogCapture log;
    // The engine is created without complaint; the bad divisor surfaces as an error result from
    // the first Process() call.
    EXPECT_EQ(korvel->Process(frame.Yuv(), frame.Input(), &output), 1u);
    EXPECT_TRUE(log.Contains(LOG_ERROR, "unexpected divisors 0 x 1!"));
    // Refused, yet never kept: every later division takes 1.
    EXPECT_EQ(korvel->Preparation().GetDivW(), 1);
    EXPECT_EQ(korvel->Preparation().GetDivH(), 1);
}

// The 8-bit RGB value a uniform 10-bit sample gives on the full-frame path.
uint8_t UniformRgb(uint16_t value10, int channel) {
    // Dropping the two low bits turns a 10-bit sample into 8 bits: 200 becomes 50 and 800 becomes
    // 200.
    float y = static_cast<float>(value10 >> 2);
    float rgb[3];
    // Luma and both chroma samples share one value because the test frames are uniform across
    // their planes.
    KorvelSpace::Yuv2RgbBt601Full(y, y, y, rgb[0], rgb[1], rgb[2]);
    return static_cast<uint8_t>(rgb[channel]);
}

class SoftwareInput : public ::testing::TestWithParam<bool> {};

TEST_P(SoftwareInput, NetworkInputGetsPlanarRgbAtItsOwnSize) {
    const bool isFloat = GetParam();
    EngineRig rig;
    rig.prepare = [&](uint32_t netIndex, NiceDouble& net) {
        net.aippEnable = false;
        net.inputIsFloat = isFloat;
        net.inputWidth = 6;
        net.inputHeight = 4;
        net.inputChannels = 3;
        // Two requests come from frames 4 and 8. The 64-wide frame at the end has its own
        // expectation, which also fixes the source width.
        EXPECT_CALL(net, AiTmcGetRunbuffer(6, 4, _, 3)).Times(netIndex == 0 ? 2 : 0);
    };
    auto korvel = rig.MakeEngine({0, 1});
    ASSERT_FALSE(korvel->GetAippEnable());
    // An odd width and two bands: rows 0-5 one level, rows 6-11 another.
    NetRunFrame frame(33, 12, 200);
    frame.FillRows(6, 12, 800);
    KorvelOutput output = {};
    frame.ae.frameNum = 4;
    ASSERT_EQ(korvel->Process(frame.Yuv(), frame.Input(), &output), 0u);

    const uint8_t* input = rig.nets[0]->runBuffer.data();
    for (int plane = 0; plane < 3; ++plane) {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) {
                // Twelve source rows shrink to four, three to each. Output rows 0 and 1 thus lie
                // in the band of level 200, rows 2 and 3 in the band of 800, and no output row
                // mixes the two.
                uint8_t expected = UniformRgb(y < 2 ? 200 : 800, plane);
                // Each plane holds 6 * 4 = 24 elements and the planes follow one another, so plane
                // 2, y 3, x 5 is 48 + 18 + 5 = 71, the last of 72.
                size_t index = static_cast<size_t>(plane * 24 + y * 6 + x);
                if (isFloat) {
                    float value = 0;
                    // The run buffer is typed as bytes, so the element index is scaled by the four
                    // bytes of a float and the value is copied out rather than read through a cast
                    // pointer.
                    std::memcpy(&value, input + index * 4, 4);
                    // The scale is 256, not 255, so 255 would map to 0.99609375. Dividing by a
                    // power of two is exact here, which is why strict equality can be asked for.
                    ASSERT_EQ(value, expected / 256.0F) << plane << "," << y << "," << x;
                } else {
                    ASSERT_EQ(input[index], expected) << plane << "," << y << "," << x;
                }
            }
        }
    }

    // The next run frame and one of a new size take the same way.
    frame.ae.frameNum = 8;
    ASSERT_EQ(korvel->Process(frame.Yuv(), frame.Input(), &output), 0u);
    NetRunFrame larger(64, 12);
    larger.ae.frameNum = 12;
    // The network's input size stays 6 x 4 for the larger frame; just the source width passed
    // along changes.
    EXPECT_CALL(*rig.nets[0], AiTmcGetRunbuffer(6, 4, 64, 3)).Times(1);
    ASSERT_EQ(korvel->Process(larger.Yuv(), larger.Input(), &output), 0u);
}

INSTANTIATE_TEST_SUITE_P(ElementTypes, SoftwareInput, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "Float" : "Bytes";
                         });

// An instance that answers everything but its input element type: it must not be usable, or a
// float network that forgets the answer would be handed bytes.
class WithoutInputType : public KorvelSpace::AiTmcInterface {
public:
    // The input type must remain the one pure virtual function without an override. When the
    // interface gains another, override it here too, or the class stays abstract for that reason
    // and the test no longer proves anything about the element type.
    KorvelResult AiTmcCreate(const KorvelInitInfo&) override { return 0; }
    void GetAippEnable(bool& aippEnable) override { aippEnable = false; }
    void GetInputWH(uint16_t& width, uint16_t& height, uint16_t& channels) override {
        width = height = channels = 1;
    }
    void GetYuv10Bit28BitDiv(uint8_t& divW, uint8_t& divH) override { divW = divH = 1; }
    uint8_t* AiTmcGetRunbuffer(uint16_t, uint16_t, uint16_t, uint16_t) override { return nullptr; }
    void SetInputOeRatio(float, int32_t) override {}
    KorvelResult AiTmcProcess(const Frame&, const KorvelInputInfo*, KorvelCalcCurves&) override { return 1; }
    KorvelResult AiTmcDestroy() override { return 0; }
};

TEST(NetworkInterface, InputElementTypeIsRequired) { EXPECT_TRUE(std::is_abstract<WithoutInputType>::value); }

}  // namespace
