// Randomised frames through the real library, the host runtime and the reference networks: input
// records at their extremes, random pixels and changing frame sizes, odd widths included. Each
// frame ends in 0 with every output code in range, or in a failure that leaves the output curves
// as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "HostDeviceTree.h"
#include "Korvel.h"
#include "NetRunFrame.h"
#include "RandomRecords.h"

using KorvelTest::NetRunFrame;
using KorvelTest::Random;

namespace {

struct HandleKind {
    uint32_t cameraType;
    uint32_t captureMode;
};

}  // namespace

TEST(RealNetworks, RandomFramesEndInRangeOrRefused) {
    KORVEL_SKIP_WITHOUT_HOST_DEVICE_TREE();
    const uint16_t sizes[][2] = {{2, 2}, {205, 3}, {448, 340}, {961, 541}, {1920, 9}, {17, 700}};
    Random random(0xE2E5EED);
    std::vector<std::unique_ptr<NetRunFrame>> frames;
    for (const auto& size : sizes) {
        frames.emplace_back(new NetRunFrame(size[0], size[1]));
        for (uint8_t& byte : frames.back()->pixels) {
            byte = static_cast<uint8_t>(random());
        }
    }
    for (const HandleKind kind :
         {HandleKind{0, 0}, HandleKind{4, 0}, HandleKind{999, 2}, HandleKind{2, 47}}) {
        SCOPED_TRACE(::testing::Message() << "camera " << kind.cameraType << " mode " << kind.captureMode);
        KorvelInitInfo init = {};
        init.cameraType = kind.cameraType;
        init.captureMode = kind.captureMode;
        init.rawWidth = 4000;
        init.rawHeight = 3000;
        KorvelHandle handle = nullptr;
        ASSERT_EQ(KorvelCreate(&handle, &init), 0U);
        KorvelOutput output = {};
        uint32_t frameNum = 0;
        int succeeded = 0;
        for (int f = 0; f < 60; ++f) {
            NetRunFrame& frame = *frames[random() % frames.size()];
            KorvelTest::RandomiseRecords(random, frame, kind.cameraType, frameNum);
            const KorvelLtmCurves before = output.ltmCurves;
            const KorvelResult result = KorvelProcess(handle, frame.Yuv(), frame.Input(), &output);
            if (result != 0) {
                ASSERT_EQ(std::memcmp(&before, &output.ltmCurves, sizeof(before)), 0) << "frame " << f;
                continue;
            }
            ++succeeded;
            for (uint32_t v : output.ltmCurves.Tms) {
                ASSERT_LE(v, 32767U) << "frame " << f;
            }
            for (int i = 0; i < 17; ++i) {
                ASSERT_LE(output.ltmCurves.Csp[i], 1023U) << "frame " << f;
                ASSERT_LE(output.ltmCurves.Csn[i], 1023U) << "frame " << f;
            }
        }
        EXPECT_GT(succeeded, 0);
        EXPECT_EQ(KorvelDestroy(&handle), 0U);
    }
}

// 1940 and 1950 both run 1952 wide at step 2 (network 0 of the main camera, network 3 of the front
// camera): the curves of a 1940 frame must not depend on whether the frame before it was the same
// or a brighter 1950 one. Both earlier frames count as not over-exposed, so the front camera's
// over-exposure gain takes the same step after either.
TEST(RealNetworks, CurvesOfAFrameDoNotHangOnAnEarlierFrameOfTheSameRunWidth) {
    KORVEL_SKIP_WITHOUT_HOST_DEVICE_TREE();
    for (const HandleKind kind : {HandleKind{0, 8}, HandleKind{4, 0}}) {
        SCOPED_TRACE(::testing::Message() << "camera " << kind.cameraType << " mode " << kind.captureMode);
        NetRunFrame bright(1950, 540, 1000);
        NetRunFrame dim(1940, 540, 300);
        for (NetRunFrame* frame : {&bright, &dim}) {
            frame->Input()->cameraType = kind.cameraType;
            frame->ae.singleFrame = 1;
        }
        KorvelInitInfo init = {};
        init.cameraType = kind.cameraType;
        init.captureMode = kind.captureMode;
        init.rawWidth = 4000;
        init.rawHeight = 3000;
        KorvelLtmCurves curves[2] = {};
        NetRunFrame* before[2] = {&dim, &bright};
        for (int i = 0; i < 2; ++i) {
            KorvelHandle handle = nullptr;
            ASSERT_EQ(KorvelCreate(&handle, &init), 0U);
            KorvelOutput output = {};
            ASSERT_EQ(KorvelProcess(handle, before[i]->Yuv(), before[i]->Input(), &output), 0U);
            ASSERT_EQ(KorvelProcess(handle, dim.Yuv(), dim.Input(), &output), 0U);
            curves[i] = output.ltmCurves;
            EXPECT_EQ(KorvelDestroy(&handle), 0U);
        }
        EXPECT_EQ(std::memcmp(&curves[0], &curves[1], sizeof(curves[0])), 0);
    }
}
