// Randomised frames through the C interface: every field the library reads takes ordinary and
// extreme values, scripted network outputs include 0, the top code and non-finite floats, and
// several network configurations set their knobs to extremes. Fixed seeds keep every run the same.
// Each frame must end in 0 with every output code in range, or in a failure that leaves the
// output curves as they were; the sanitizer build adds that nothing undefined happens on the way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FakeNnxHandle.h"
#include "NetRunConfig.h"
#include "NetRunFrame.h"
#include "NetRunHandle.h"
#include "RandomRecords.h"

using KorvelTest::FakeNnxHandle;
using KorvelTest::NetRunConfig;
using KorvelTest::NetRunFrame;
using KorvelTest::NetRunHandle;

namespace {

using KorvelTest::AnyWord;
using KorvelTest::ExtremeFloat;
using KorvelTest::ExtremeInt;
using KorvelTest::ExtremeWord;
using KorvelTest::Pick;
using KorvelTest::Random;

// Frame sizes up to a few hundred pixels keep the sanitizer run short; odd widths and widths that
// end exactly at a 128-byte stride boundary are the ones a row walk gets wrong.
struct FrameSize {
    uint16_t width;
    uint16_t height;
};
const std::vector<FrameSize> kSizes = {{1, 1},    {2, 1},     {3, 2},     {15, 3},   {16, 16},  {17, 9},
                                       {24, 4},   {51, 2},    {205, 3},   {256, 2},  {409, 3},  {448, 340},
                                       {455, 7},  {461, 2},   {640, 4},   {1000, 2}, {2049, 1}, {2100, 70},
                                       {4100, 6}, {65535, 2}, {65527, 1}, {1, 65535}};

// Handles for ordinary, tele, wide and front cameras, professional and macro modes, and camera
// types and modes the library only passes through.
struct HandleKind {
    uint32_t cameraType;
    uint32_t captureMode;
};
const std::vector<HandleKind> kHandleKinds = {{0, 0}, {2, 0},           {4, 0},           {1, 47}, {999, 2},
                                              {5, 8}, {3, 0xFFFFFFFFU}, {0xFFFFFFFFU, 2}, {6, 47}};
constexpr int kHandleFrames = 80;

class Robustness : public ::testing::Test {
protected:
    // Networks 0 to 4 with the same lines, so every camera and capture mode finds its network.
    void WriteAll(const std::vector<std::string>& lines, const std::string& type) {
        for (unsigned i = 0; i < 5; ++i) {
            config.Write(i, lines, type);
        }
    }

    void ScriptOutput(Random& random, const std::string& type) {
        const int kind = std::uniform_int_distribution<int>(0, 5)(random);
        if (type == "u8u8") {
            std::vector<uint8_t> out(99);
            for (uint8_t& v : out) {
                v = kind == 0 ? 0 : (kind == 1 ? 255 : static_cast<uint8_t>(random()));
            }
            fake.SetOutput(out);
        } else if (type == "u8u16") {
            std::vector<uint16_t> out(99);
            for (uint16_t& v : out) {
                v = kind == 0 ? 0 : (kind == 1 ? 65535 : static_cast<uint16_t>(random()));
            }
            fake.SetOutput(out);
        } else {
            std::vector<float> out(99);
            for (float& v : out) {
                v = kind < 2 ? ExtremeFloat(random)
                             : std::uniform_real_distribution<float>(-2.0F, 2.0F)(random);
            }
            fake.SetOutput(out);
        }
    }

    // Random pixels, made once per test: the tallest frame alone holds megabytes. The frame records
    // point into themselves, so each one stays where it was made.
    void MakeImages(Random& random) {
        if (!images.empty()) {
            return;
        }
        for (const FrameSize& size : kSizes) {
            images.emplace_back(new NetRunFrame(size.width, size.height));
            for (uint8_t& byte : images.back()->pixels) {
                byte = static_cast<uint8_t>(random());
            }
        }
    }

    // One handle per camera and capture mode, frames of changing sizes.
    void RunFrames(uint32_t seed, const std::string& type, int frames, bool someSucceed) {
        Random random(seed);
        uint32_t frameNum = 0;
        MakeImages(random);
        int succeeded = 0;
        for (int f = 0; f < frames; ++f) {
            if (f % kHandleFrames == 0) {
                handle.reset();
                const HandleKind& kind = kHandleKinds[(seed + f / kHandleFrames) % kHandleKinds.size()];
                cameraType = kind.cameraType;
                const uint32_t captureMode = kind.captureMode;
                handle.reset(new NetRunHandle(cameraType, captureMode));
                // A refused creation leaves no handle; its frames must then be refused too.
                EXPECT_TRUE(handle->created == 0U || !someSucceed)
                    << "camera " << cameraType << " mode " << captureMode;
                frameNum = 0;
            }
            // A size stays for a while, as in a stream, and changes now and then.
            if (f % 23 == 0) {
                current = std::uniform_int_distribution<size_t>(0, images.size() - 1)(random);
            }
            NetRunFrame& frame = *images[current];
            KorvelTest::RandomiseRecords(random, frame, cameraType, frameNum);
            ScriptOutput(random, type);
            KorvelOutput before = handle->output;
            const KorvelResult result = handle->Process(frame);
            const KorvelLtmCurves& curves = handle->output.ltmCurves;
            if (result == 0) {
                ++succeeded;
                for (uint32_t v : curves.Tms) {
                    ASSERT_LE(v, 32767U) << "frame " << f;
                }
                for (uint32_t i = 0; i < 17; ++i) {
                    ASSERT_LE(curves.Csp[i], 1023U) << "frame " << f;
                    ASSERT_LE(curves.Csn[i], 1023U) << "frame " << f;
                }
            } else {
                ASSERT_EQ(std::memcmp(&before.ltmCurves, &curves, sizeof(curves)), 0) << "frame " << f;
            }
        }
        handle.reset();
        // The frames must not all have been refused, or the test would show nothing.
        if (someSucceed) {
            EXPECT_GT(succeeded, 0);
        }
        EXPECT_EQ(fake.Misuses(), 0U);
        EXPECT_EQ(fake.LiveObjects(), 0U);
    }

    NetRunConfig config;
    FakeNnxHandle fake;
    std::unique_ptr<NetRunHandle> handle;
    std::vector<std::unique_ptr<NetRunFrame>> images;
    uint32_t cameraType = 0;
    size_t current = 0;
};

struct ConfigCase {
    const char* name;
    const char* type;
    std::vector<std::string> lines;
    bool someSucceed = true;  // false: the runtime refuses the sizes, or most frames are too small
};

const std::vector<std::string> kDarkenExtremes = {
    "MainAELVThd = -1e30, 0, 0, 100, 100, 200, 1e30, 1e30, 1e30, 1e30",
    "MaindarkRatio = 0, 1e30, -1e30, 1, 2, 0, 1, 1, 1, 1",
    "TeleMoonAELVThd1 = 0, 10, 20, 30, 40, 50, 60, 70, 80, 90",
    "TeleMoontmsKnee = 0, 0.5, 1, 2, 0, 0, 0, 0, 0, 0",
    "TeleMoonSwitchThd = 1e30",
    "DrLevel = 300, 300, 300",
    "TmsClip1 = 1e30, -1e30, 0, 1",
    "FrontAELVThd = 5, 4, 3, 2, 1, 0, -1, -2, -3, -4",
};

const ConfigCase kConfigs[] = {
    {"plain u8", "u8u8", {}},
    {"plain f16 with all inputs",
     "f16f16",
     {"nnInputNum = 3", "netInC2 = 4", "useFaceRect = true", "inputScale1 = 0", "faceRoiRatioHigh = 0"}},
    {"u8 statistics and mask",
     "u8u8",
     {"nnInputNum = 3", "netInC2 = 2", "useFaceRect = true", "inputScale1 = 1e-30", "inputOffset1 = -1e30",
      "faceMaskInW = 1", "faceMaskInH = 1"}},
    {"tiny network input", "u8f16", {"netInW = 1", "netInH = 1", "sigmoidOnC = true"}},
    {"wide network input", "u8u16", {"netInW = 3000", "netInH = 2", "gainCurve = 1e30", "biasCurve = -1e30"}},
    {"aipp two channels", "u8u8", {"aippEnable = true", "netInC = 2"}},
    {"aipp luma, large divisors",
     "u8u16",
     {"aippEnable = true", "netInC = 1", "yuv10Bit28BitDivW = 255", "yuv10Bit28BitDivH = 5", "OeRatioThd = 0",
      "OeGainStep = 1e30", "OeGainGear1 = -2147483648", "OeGainGear2 = 2147483647"},
     false},
    {"aipp luma, odd divisors",
     "f16f16",
     {"aippEnable = true", "netInC = 1", "yuv10Bit28BitDivW = 3", "yuv10Bit28BitDivH = 7", "netInC2 = 3",
      "nnInputNum = 2", "OeRatioThd = 1e-30", "OeGainTarget = 1e30", "OeGainStep = 0.5"}},
    {"negative network and mask sizes",
     "u8u8",
     {"netInW = -2", "netInH = -3", "useFaceRect = true", "nnInputNum = 3", "faceMaskInW = -5",
      "faceMaskInH = -7"},
     false},
    {"empty network and mask sizes",
     "f16f16",
     {"netInW = 0", "netInH = 5", "useFaceRect = true", "nnInputNum = 3", "faceMaskInW = 0",
      "faceMaskInH = 9"},
     false},
    {"aipp two channels, divisor 2",
     "u8f16",
     {"aippEnable = true", "netInC = 2", "yuv10Bit28BitDivW = 2", "yuv10Bit28BitDivH = 1",
      "useFaceRect = true", "nnInputNum = 3", "faceMaskInW = 300", "faceMaskInH = 200"}},
};

}  // namespace

TEST_F(Robustness, RandomFramesEndInRangeOrRefused) {
    ASSERT_TRUE(fake.Loaded());
    uint32_t seed = 0x5EED;
    for (const ConfigCase& c : kConfigs) {
        SCOPED_TRACE(c.name);
        WriteAll(c.lines, c.type);
        RunFrames(seed++, c.type, 400, c.someSucceed);
        fake.Reset();
    }
}

TEST_F(Robustness, ExtremeConfigurationsKeepFramesInRange) {
    ASSERT_TRUE(fake.Loaded());
    uint32_t seed = 0xC0FFEE;
    for (const ConfigCase& c : kConfigs) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = c.lines;
        lines.insert(lines.end(), kDarkenExtremes.begin(), kDarkenExtremes.end());
        lines.push_back("gainLceCsp = 1e30");
        lines.push_back("biasLceCsn = -1e30");
        WriteAll(lines, c.type);
        RunFrames(seed++, c.type, 400, c.someSucceed);
        fake.Reset();
    }
}

TEST_F(Robustness, CreationParametersAtTheirExtremes) {
    ASSERT_TRUE(fake.Loaded());
    WriteAll({}, "u8u8");
    Random random(0xC4EA7E);
    for (int i = 0; i < 60; ++i) {
        KorvelInitInfo init = {};
        init.cameraType = ExtremeWord(random);
        init.cameraID = ExtremeWord(random);
        init.initReserved = ExtremeWord(random);
        init.vividType = ExtremeWord(random);
        init.rawWidth = ExtremeWord(random);
        init.rawHeight = ExtremeWord(random);
        init.dumpEnable = 0;
        init.captureMode = Pick<uint32_t>(random, {0, 2, 8, 47, ExtremeWord(random)});
        KorvelHandle made = nullptr;
        const KorvelResult created = KorvelCreate(&made, &init);
        if (created != 0) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        NetRunFrame frame(Pick(random, kSizes).width, 4);
        frame.Input()->cameraType = init.cameraType;
        KorvelOutput output = {};
        const KorvelResult result = KorvelProcess(made, frame.Yuv(), frame.Input(), &output);
        if (result == 0) {
            for (uint32_t v : output.ltmCurves.Tms) {
                EXPECT_LE(v, 32767U);
            }
        }
        EXPECT_EQ(KorvelDestroy(&made), 0U);
        NetRunHandle::RemoveFaceFile();
    }
    EXPECT_EQ(fake.Misuses(), 0U);
    EXPECT_EQ(fake.LiveObjects(), 0U);
}
