// A handle over a sequence of frames: exposure changes, a face that comes and goes, a held device
// and professional manual exposure, with the output curves checked frame by frame against the
// network results the frames should have produced and the filter weights they should have had.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "FakeNnxHandle.h"
#include "NetRunConfig.h"
#include "NetRunFrame.h"
#include "NetRunHandle.h"
#include "TestPaths.h"

using KorvelTest::CsCode;
using KorvelTest::FakeNnxHandle;
using KorvelTest::NetRunConfig;
using KorvelTest::NetRunFrame;
using KorvelTest::NetRunHandle;
using KorvelTest::TmsCode;

namespace {

std::vector<std::string> Lines(float gainCurve) {
    return {"gainLceCsp = 1",
            "gainLceCsn = 1",
            "gainCurve = " + std::to_string(gainCurve),
            "MainAELVThd = 0, 10, 20, 30, 40, 50, 60, 70, 80, 90",
            "MaindarkRatio = 1, 1, 1, 1, 1, 1, 1, 1, 1, 1",
            "MaincspAmp = 1, 1, 1, 1, 1, 1, 1, 1, 1, 1",
            "MaincsnAmp = 1, 1, 1, 1, 1, 1, 1, 1, 1, 1"};
}

// One point of each curve is enough: the network output is flat, so every point moves alike.
struct Curves {
    float tms = 0.0F;
    float cs = 0.0F;
};

void Blend(float alpha, const Curves& current, Curves& filtered) {
    filtered.tms = std::fmaf(alpha, current.tms, (1.0F - alpha) * filtered.tms);
    filtered.cs = std::fmaf(alpha, current.cs, (1.0F - alpha) * filtered.cs);
}

void ExpectOutput(const KorvelLtmCurves& out, const Curves& expected) {
    for (int i = 0; i < 65; ++i) {
        ASSERT_EQ(out.Tms[i], TmsCode(expected.tms)) << "Tms " << i;
    }
    for (int i = 0; i < 17; ++i) {
        ASSERT_EQ(out.Csp[i], CsCode(expected.cs)) << "Csp " << i;
        ASSERT_EQ(out.Csn[i], CsCode(expected.cs)) << "Csn " << i;
    }
}

std::string CurveFile() {
    return std::string(KorvelTest::kTestDeviceRoot) + "/data/vendor/camera/korvel_curves.txt";
}

class NetRunSequence : public ::testing::Test {
protected:
    void SetUp() override { (void)std::remove(CurveFile().c_str()); }
    void TearDown() override { (void)std::remove(CurveFile().c_str()); }
    size_t Runs() { return fake.CountOf("NNModelManager_runAippModel"); }

    NetRunConfig config;
    FakeNnxHandle fake;
};

}  // namespace

TEST_F(NetRunSequence, StabilityFaceAndHoldDriveRunsNetworkAndFilter) {
    // Network 0 writes the tone curve at the output value, network 1 at twice it.
    config.Write(0, Lines(1.0F), "u8f16");
    config.Write(1, Lines(2.0F), "u8f16");
    NetRunHandle handle;
    ASSERT_EQ(handle.created, 0u);

    struct Step {
        uint32_t expo;
        bool face;
        int32_t stable;
        bool runs;    // the network runs on this frame
        float gain;   // tone gain of the network that runs
        float alpha;  // filter weight of the frame
    };
    const Step steps[] = {
        {1, false, 0, true, 1.0F, 1.0F},   // 0: first frame runs network 0
        {1, false, 0, false, 0.0F, 1.0F},  // 1: settled, off period; weight 1 below frame 4
        {1, true, 0, false, 0.0F, 1.0F},   // 2: a face picks network 1, but no run off period
        {1, false, 0, false, 0.0F, 1.0F},  // 3: the face left; network 1 stays locked
        {1, false, 0, true, 2.0F, 0.25F},  // 4: period frame: network 1 runs
        {2, false, 0, true, 2.0F, 1.0F},   // 5: exposure doubled: unsteady, full weight
        {2, false, 0, true, 2.0F, 0.25F},  // 6-10: settling, every frame runs
        {2, false, 0, true, 2.0F, 0.25F},    {2, false, 0, true, 2.0F, 0.25F},
        {2, false, 0, true, 2.0F, 0.25F},    {2, false, 0, true, 2.0F, 0.25F},
        {2, false, 0, false, 0.0F, 0.25F},    // 11: settled again, off period
        {2, false, 0, true, 2.0F, 0.25F},     // 12: period frame
        {2, false, 1, false, 0.0F, 0.0625F},  // 13: held and motionless: period 8
        {2, false, 1, false, 0.0F, 0.0625F}, {2, false, 1, false, 0.0F, 0.0625F},
        {2, false, 1, true, 2.0F, 0.0625F},  // 16: period 8 frame
    };
    NetRunFrame frame;
    Curves current;
    Curves filtered;
    size_t runs = 0;
    for (uint32_t frameNum = 0; frameNum < sizeof(steps) / sizeof(steps[0]); ++frameNum) {
        SCOPED_TRACE(frameNum);
        const Step& step = steps[frameNum];
        float value = 0.1F + 0.01F * static_cast<float>(frameNum);
        fake.SetOutput(std::vector<float>(99, value));
        frame.ae.frameNum = frameNum;
        frame.Input()->expo = step.expo;
        frame.Input()->stable = step.stable;
        frame.ClearFaces();
        if (step.face) {
            frame.AddFace(100, 100, 600, 600);
        }
        ASSERT_EQ(handle.Process(frame), 0u);
        if (step.runs) {
            current = Curves{value * step.gain, value};
            ++runs;
        }
        EXPECT_EQ(Runs(), runs);
        Blend(frameNum == 0 ? 1.0F : step.alpha, current, filtered);
        ExpectOutput(handle.output.ltmCurves, filtered);
    }
}

TEST_F(NetRunSequence, ProfessionalManualExposureFreezesAndRestoresTheCurves) {
    config.Write(4, Lines(3.0F), "u8f16");
    Curves stored;
    {
        NetRunHandle handle(0, 2);
        ASSERT_EQ(handle.created, 0u);
        NetRunFrame frame;
        fake.SetOutput(std::vector<float>(99, 0.2F));
        ASSERT_EQ(handle.Process(frame), 0u);  // automatic exposure: the network runs
        stored = Curves{0.6F, 0.2F};
        ExpectOutput(handle.output.ltmCurves, stored);
        EXPECT_EQ(Runs(), 1u);

        // Manual exposure: the curves of the last run are stored once and then stay.
        for (uint32_t frameNum = 1; frameNum < 4; ++frameNum) {
            SCOPED_TRACE(frameNum);
            fake.SetOutput(std::vector<float>(99, 0.9F));
            frame.ae.frameNum = frameNum;
            frame.ae.MISO = 1;
            ASSERT_EQ(handle.Process(frame), 0u);
            ExpectOutput(handle.output.ltmCurves, stored);
            EXPECT_EQ(Runs(), 1u);
        }
        FILE* file = std::fopen(CurveFile().c_str(), "rb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);

        // Back to automatic exposure on a period frame: the network runs again.
        frame.ae.MISO = 0;
        frame.ae.frameNum = 4;
        ASSERT_EQ(handle.Process(frame), 0u);
        EXPECT_EQ(Runs(), 2u);
        Curves filtered = stored;
        Blend(0.25F, Curves{0.9F * 3.0F, 0.9F}, filtered);
        ExpectOutput(handle.output.ltmCurves, filtered);
    }
    // A handle that starts in manual exposure takes the stored curves and never runs the network.
    NetRunHandle later(0, 2);
    ASSERT_EQ(later.created, 0u);
    NetRunFrame frame;
    frame.ae.manualAERatio = 1;
    fake.SetOutput(std::vector<float>(99, 0.5F));
    for (uint32_t frameNum = 0; frameNum < 3; ++frameNum) {
        SCOPED_TRACE(frameNum);
        frame.ae.frameNum = frameNum;
        ASSERT_EQ(later.Process(frame), 0u);
        ExpectOutput(later.output.ltmCurves, stored);
    }
    EXPECT_EQ(Runs(), 2u);
}
