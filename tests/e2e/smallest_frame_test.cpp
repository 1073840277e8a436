// The smallest frame the shipped networks take, as Korvel.h states it: with the runtime's
// pre-processing the width is rounded to a multiple of 16 x divW and the height divided by divH,
// so the main and front networks (divisors 2) need 16 x 2; the professional network, without that
// pre-processing, takes any size. A smaller frame fails with the run-buffer message.
#include <gtest/gtest.h>

#include <cstdint>

#include "HostDeviceTree.h"
#include "Korvel.h"
#include "LogCapture.h"
#include "NetRunFrame.h"

using KorvelTest::LogCapture;
using KorvelTest::NetRunFrame;

TEST(RealNetworks, SmallestFrameOfEachHandleKind) {
    KORVEL_SKIP_WITHOUT_HOST_DEVICE_TREE();
    const struct {
        uint32_t cameraType;
        uint32_t captureMode;
        uint16_t width;
        uint16_t height;
        bool taken;
    } cases[] = {
        {0, 0, 16, 2, true}, {0, 0, 15, 2, false}, {0, 0, 16, 1, false}, {0, 0, 1, 1, false},
        {4, 0, 16, 2, true}, {4, 0, 15, 2, false}, {4, 0, 16, 1, false}, {0, 2, 1, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "camera " << c.cameraType << " mode " << c.captureMode << " "
                                          << c.width << "x" << c.height);
        KorvelInitInfo init = {};
        init.cameraType = c.cameraType;
        init.captureMode = c.captureMode;
        KorvelHandle handle = nullptr;
        ASSERT_EQ(KorvelCreate(&handle, &init), 0U);
        NetRunFrame frame(c.width, c.height);
        frame.Input()->cameraType = c.cameraType;
        KorvelOutput output = {};
        LogCapture log;
        EXPECT_EQ(KorvelProcess(handle, frame.Yuv(), frame.Input(), &output), c.taken ? 0U : 1U);
        EXPECT_EQ(log.Contains(6, "new rgbFrame.buffer fails!"), !c.taken);
        EXPECT_EQ(KorvelDestroy(&handle), 0U);
    }
}
