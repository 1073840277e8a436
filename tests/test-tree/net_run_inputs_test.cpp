// What the network receives and how a run ends, seen through the C interface: the statistics and
// face-mask inputs handed to the run, the run call chosen, failures that leave the output alone,
// and the debug dumps of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "DumpFolder.h"
#include "FaceMaskCases.h"
#include "FakeNnxHandle.h"
#include "LogCapture.h"
#include "NetRunConfig.h"
#include "NetRunFrame.h"
#include "NetRunHandle.h"
#include "RunCallCases.h"
#include "StatisticsCases.h"
#include "hilog/log.h"

using KorvelTest::DumpFolder;
using KorvelTest::FakeNnxHandle;
using KorvelTest::NetRunConfig;
using KorvelTest::NetRunFrame;
using KorvelTest::NetRunHandle;

namespace {

// A Main table whose factors are all 1. Without table lines the built-in one applies, and its zero
// factors would hide the network's output in Csp and Csn.
const char* const kFlatMain[] = {
    "MainAELVThd = 0, 10, 20, 30, 40, 50, 60, 70, 80, 90", "MaindarkRatio = 1, 1, 1, 1, 1, 1, 1, 1, 1, 1",
    "MaincspAmp = 1, 1, 1, 1, 1, 1, 1, 1, 1, 1", "MaincsnAmp = 1, 1, 1, 1, 1, 1, 1, 1, 1, 1"};

std::vector<std::string> WithFlatMain(std::vector<std::string> lines) {
    lines.insert(lines.end(), std::begin(kFlatMain), std::end(kFlatMain));
    return lines;
}

// A float as configuration text that reads back as the same float.
std::string FloatText(float value) {
    // Nine significant digits are enough to bring any 32-bit float back unchanged; the default of
    // six is not. 0.1F, for example, is written as 0.100000001.
    std::ostringstream text;
    text.precision(9);
    text << value;
    return text.str();
}

class NetRunInputs : public ::testing::Test {
protected:
    NetRunInputs() { frame.ae.singleFrame = 1; }
    // The ordinary camera uses networks 0 and 1, so both get the same lines and a test need not
    // care which of them runs.
    void WriteMainNets(const std::vector<std::string>& lines, const std::string& type = "u8u8") {
        config.Write(0, lines, type);
        config.Write(1, lines, type);
    }
    // The storage of input i of the latest run, as elements of T.
    template <typename T>
    std::vector<T> RunInput(size_t i) {
        // The calls with pre-processing come first in the joined list and the plain ones after
        // them. The last element is therefore the latest run only while one kind has been
        // recorded, which is why tests that change the configuration in a loop call fake.Reset
        // first.
        std::vector<FakeNnxCall> runs = fake.CallsOf("NNModelManager_runAippModel");
        std::vector<FakeNnxCall> plain = fake.CallsOf("NNModelRun");
        runs.insert(runs.end(), plain.begin(), plain.end());
        if (runs.empty()) {
            ADD_FAILURE() << "no run";
            return {};
        }
        // The call record holds the input as an integer address, which the double resolves to its
        // object. Call this while the handle of that run still exists. If the lookup fails, the
        // object stays zeroed and the result is an empty vector.
        FakeNnxObject object = {};
        EXPECT_TRUE(fake.Object(reinterpret_cast<const void*>(static_cast<uintptr_t>(runs.back().inputs[i])),
                                object));
        const T* data = static_cast<const T*>(object.storage);
        // The whole storage is copied, including elements that the run's preparation never wrote.
        return data == nullptr ? std::vector<T>()
                               : std::vector<T>(data, data + object.storageSize / sizeof(T));
    }

    NetRunConfig config;
    FakeNnxHandle fake;
    NetRunFrame frame;
};

}  // namespace

TEST_F(NetRunInputs, ByteStatisticsCarryTheSceneIndex) {
    for (const KorvelTest::ByteStatisticsCase& c : KorvelTest::kByteStatisticsCases) {
        SCOPED_TRACE(::testing::Message() << "aiType " << c.aiType << " channels " << c.channels << " offset "
                                          << c.offset << " scale " << c.scale);
        // Clears the recorded calls, so RunInput below reads the run of this case.
        fake.Reset();
        WriteMainNets(
            WithFlatMain({"nnInputNum = 3", "netInC2 = " + std::to_string(c.channels),
                          "inputScale1 = " + FloatText(c.scale), "inputOffset1 = " + FloatText(c.offset)}));
        NetRunHandle handle;
        ASSERT_EQ(handle.created, 0u);
        frame.ae.masterAIEnable = 1;
        frame.ae.aiType = static_cast<int32_t>(c.aiType);
        // The frame is shared by all cases, so a face added for an earlier one has to go first.
        frame.ClearFaces();
        if (c.face) {
            frame.AddFace(100, 100, 400, 400);
        }
        ASSERT_EQ(handle.Process(frame), 0u);
        // The elements the cooking writes; the rest of the tensor is as the runtime made it.
        const auto unwritten =
            std::find(c.expected.begin(), c.expected.end(), KorvelTest::kUnwrittenStatistic);
        // Input 1 holds the statistics; input 0 is the image and input 2 the face mask.
        std::vector<uint8_t> statistics = RunInput<uint8_t>(1);
        ASSERT_EQ(statistics.size(), static_cast<size_t>(c.channels));
        // Cuts the tensor at the first unwritten element, so only elements with a defined value
        // are compared. If the case has no such marker, find returns the end and the full list
        // counts.
        statistics.resize(static_cast<size_t>(unwritten - c.expected.begin()));
        EXPECT_EQ(statistics, std::vector<uint8_t>(c.expected.begin(), unwritten));
    }
}

TEST_F(NetRunInputs, FloatStatisticsOfAFrontCamera) {
    config.Write(3, {"nnInputNum = 3", "netInC2 = 3", "aippEnable = true"}, "f16f16");
    NetRunHandle handle(4);
    ASSERT_EQ(handle.created, 0u);
    struct Case {
        uint16_t width;
        uint16_t height;
        uint32_t atr6;
        std::vector<float> expected;
    };
    // The third element follows atr6: 760 gives 1, 380 gives 0.5, and 0 gives 0.125 instead of 0.
    // The second changes with the frame size, 1 at 896 x 680 and 0 at 448 x 340.
    const Case cases[] = {
        {896, 680, 0, {1.0F, 1.0F, 0.125F}},
        {896, 680, 760, {1.0F, 1.0F, 1.0F}},
        {448, 340, 380, {1.0F, 0.0F, 0.5F}},
    };
    uint32_t frameNum = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " atr " << c.atr6);
        // The size is fixed when a frame is made, so each case builds its own and repeats the
        // settings that the fixture gives only to its shared frame.
        NetRunFrame sized(c.width, c.height);
        sized.Input()->cameraType = 4;
        sized.ae.singleFrame = 1;
        sized.ae.aeLV = 140;
        sized.ae.frameNum = frameNum++;
        sized.Input()->atrCurve[6] = c.atr6;
        ASSERT_EQ(handle.Process(sized), 0u);
        // Comparing whole vectors also checks that the tensor has exactly three floats.
        EXPECT_EQ(RunInput<float>(1), c.expected);
    }
}

TEST_F(NetRunInputs, FaceMaskOfAFaceShrunkAboutItsCentreAndOfOnePastTheEdge) {
    for (const KorvelTest::FaceMaskCase& c : KorvelTest::kFaceMaskCases) {
        SCOPED_TRACE(c.name);
        fake.Reset();
        WriteMainNets(WithFlatMain(
            {"nnInputNum = 3", "useFaceRect = true", "faceRoiRatioHigh = " + FloatText(c.faceRoiRatioHigh)}));
        NetRunHandle handle;
        ASSERT_EQ(handle.created, 0u);
        frame.ClearFaces();
        frame.AddFace(c.left, c.top, c.width, c.height);
        ASSERT_EQ(handle.Process(frame), 0u);
        std::vector<uint8_t> mask = RunInput<uint8_t>(2);
        // Checked with ASSERT because the loops below index all 2408 elements.
        ASSERT_EQ(mask.size(), 56u * 43u);
        for (int row = 0; row < 43; ++row) {
            for (int column = 0; column < 56; ++column) {
                // The end row and end column are exclusive: a face from column 10 to end column 20
                // would cover ten columns, 10 to 19.
                bool inside =
                    row >= c.firstRow && row < c.endRow && column >= c.firstColumn && column < c.endColumn;
                // The mask is stored row by row, 56 bytes each. ASSERT stops at the first wrong
                // cell, where EXPECT could print thousands of failures for one shifted rectangle.
                ASSERT_EQ(mask[row * 56 + column], inside ? 255 : 0) << row << ", " << column;
            }
        }
    }
}

TEST_F(NetRunInputs, RunCallByInputCountAndPreProcessing) {
    for (const KorvelTest::RunCallCase& c : KorvelTest::kRunCallCases) {
        SCOPED_TRACE(::testing::Message() << c.inputs << " inputs, aipp " << c.aipp);
        fake.Reset();
        WriteMainNets(WithFlatMain({"nnInputNum = " + std::to_string(c.inputs),
                                    std::string("aippEnable = ") + (c.aipp ? "true" : "false")}));
        NetRunHandle handle;
        ASSERT_EQ(handle.created, 0u);
        ASSERT_EQ(handle.Process(frame), 0u);
        // Wrapped in std::string so that the text is compared and not a pointer.
        const bool aippRun = std::string(c.function) == KorvelTest::kAippRun;
        // Counting both calls shows that exactly one run was made, and by the chosen function
        // only.
        EXPECT_EQ(fake.CountOf(KorvelTest::kAippRun), aippRun ? 1u : 0u);
        EXPECT_EQ(fake.CountOf(KorvelTest::kPlainRun), aippRun ? 0u : 1u);
        std::vector<FakeNnxCall> runs = fake.CallsOf(c.function);
        ASSERT_EQ(runs.size(), 1u);
        // The input count is argument 2 of the pre-processing run but argument 3 of the plain run,
        // where the model name comes in addition.
        EXPECT_EQ(runs[0].args[aippRun ? 2 : 3], static_cast<uint64_t>(c.inputs));
    }
}

TEST_F(NetRunInputs, FailedRunsLeaveTheOutputAsItWas) {
    // The float output type is needed further down: a byte output could not carry a NaN or an
    // infinity.
    WriteMainNets(WithFlatMain({"gainLceCsp = 1"}), "u8f16");
    NetRunHandle handle;
    ASSERT_EQ(handle.created, 0u);
    fake.SetOutput(std::vector<float>(99, 0.5F));
    ASSERT_EQ(handle.Process(frame), 0u);
    // A copy, since handle.output is the very storage that the failing frames must leave alone.
    const KorvelLtmCurves good = handle.output.ltmCurves;
    ASSERT_EQ(good.Tms[0], KorvelTest::TmsCode(0.5F));

    // No aippEnable line is written, so this failure is met only because the pre-processing run is
    // the default.
    fake.FailCall("NNModelManager_runAippModel", 1, 3);
    EXPECT_EQ(handle.Process(frame), 1u);
    EXPECT_EQ(std::memcmp(&handle.output.ltmCurves, &good, sizeof(good)), 0);

    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        std::vector<float> output(99, 0.75F);
        // One bad element among 99 must be enough to refuse the frame. Element 40 is point 6 of
        // the tone curve, 40 - 34, so a check of the saturation segments alone would miss it.
        output[40] = bad;
        fake.SetOutput(output);
        EXPECT_EQ(handle.Process(frame), 1u);
        EXPECT_EQ(std::memcmp(&handle.output.ltmCurves, &good, sizeof(good)), 0);
    }

    // Filtered frames afterwards: nothing of the bad outputs reached the filter.
    frame.ae.singleFrame = 0;
    // A value that no earlier frame used. Had the 0.75 of the refused outputs, or the 0.5 of the
    // single frame, entered the filter, the result would differ from 0.25.
    fake.SetOutput(std::vector<float>(99, 0.25F));
    for (uint32_t frameNum = 1; frameNum < 3; ++frameNum) {
        frame.ae.frameNum = frameNum;
        ASSERT_EQ(handle.Process(frame), 0u);
        EXPECT_EQ(handle.output.ltmCurves.Tms[0], KorvelTest::TmsCode(0.25F));
        EXPECT_EQ(handle.output.ltmCurves.Csp[5], KorvelTest::CsCode(0.25F));
    }
}

// Near 65535 the pre-processed width rounded to 16 x divW, and the even work-row length without
// pre-processing, pass 16 bits; wrapped, they described an image narrower than the unpack writes.
TEST_F(NetRunInputs, FramesWhoseRowsPassSixteenBitsAreRefused) {
    struct Case {
        bool aipp;
        int divW;
        uint16_t width;
        bool refused;
    };
    // The width is rounded to the nearest multiple of 16 x divW, halves upwards. At divW 70 the
    // step is 1120 and 65520 is 58.5 steps, so it becomes 59 * 1120 = 66080. At divW 1, 65528 is
    // 4095.5 steps and goes up to 65536, while 65527 goes down to 65520. Without pre-processing,
    // 65535 becomes the even 65536 and 65534 stays.
    const Case cases[] = {
        {true, 70, 65520, true},                            // 66080, wrapped to 544
        {true, 128, 65535, true},                           // 65536, wrapped to 0
        {true, 1, 65528, true},   {true, 1, 65527, false},  // 65536 and 65520
        {false, 1, 65535, true},  {false, 1, 65534, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "aipp " << c.aipp << " divW " << c.divW << " width " << c.width);
        fake.Reset();
        WriteMainNets(WithFlatMain({std::string("aippEnable = ") + (c.aipp ? "true" : "false"),
                                    "yuv10Bit28BitDivW = " + std::to_string(c.divW)}));
        NetRunHandle handle;
        ASSERT_EQ(handle.created, 0u);
        // Two rows are enough, as only the row length matters here.
        NetRunFrame wide(c.width, 2);
        wide.ae.singleFrame = 1;
        KorvelTest::LogCapture log;
        EXPECT_EQ(handle.Process(wide), c.refused ? 1u : 0u);
        // Compared in both directions: a refused frame has to name its width in the log, and an
        // accepted one must not log the message.
        EXPECT_EQ(log.Contains(LOG_ERROR, "frame width " + std::to_string(c.width) + " needs rows of"),
                  c.refused);
        EXPECT_EQ(fake.Misuses(), 0u);
    }
}

// 1940 and 1950 both run 1952 wide at step 2, so the run image has columns past a 1940 frame. What
// the network sees must be the frame alone: those columns hold the creation fill 127 whatever an
// earlier, brighter frame of the same run size put there. Main camera (luma and chroma) and front
// camera (luma only).
TEST_F(NetRunInputs, ColumnsPastTheFrameHoldNoEarlierFrame) {
    struct Case {
        uint32_t cameraType;
        unsigned net;
        int channels;
    };
    for (const Case& c : {Case{0, 0, 2}, Case{4, 3, 1}}) {
        SCOPED_TRACE(::testing::Message() << "camera " << c.cameraType << ", " << c.channels << " channels");
        fake.Reset();
        const std::vector<std::string> lines =
            WithFlatMain({"aippEnable = true", "netInC = " + std::to_string(c.channels),
                          "yuv10Bit28BitDivW = 2", "yuv10Bit28BitDivH = 2"});
        config.Write(c.net, lines);
        if (c.net == 0) {
            config.Write(1, lines);
        }
        // The two fills are far apart: 1000 >> 2 is 250 and 300 >> 2 is 75, so anything left from
        // the bright frame stands out from both the dim picture and the 127 fill.
        NetRunFrame bright(1950, 64, 1000);
        NetRunFrame dim(1940, 64, 300);
        for (NetRunFrame* f : {&bright, &dim}) {
            f->Input()->cameraType = c.cameraType;
            f->ae.singleFrame = 1;
        }
        // The reference comes from a handle that has seen no other frame. It is copied inside the
        // block, before that handle and its tensors go away.
        std::vector<uint8_t> alone;
        {
            NetRunHandle handle(c.cameraType);
            ASSERT_EQ(handle.created, 0u);
            ASSERT_EQ(handle.Process(dim), 0u);
            alone = RunInput<uint8_t>(0);
        }
        NetRunHandle handle(c.cameraType);
        ASSERT_EQ(handle.created, 0u);
        ASSERT_EQ(handle.Process(bright), 0u);
        ASSERT_EQ(handle.Process(dim), 0u);
        // One run for the reference and two for the second handle. With all three recorded, the
        // latest is the dim frame that followed the bright one.
        ASSERT_EQ(fake.CountOf("NNModelManager_runAippModel"), 3u);
        const std::vector<uint8_t> afterBright = RunInput<uint8_t>(0);
        ASSERT_EQ(alone.size(), size_t{976} * 32 * c.channels);
        const auto differ = std::mismatch(alone.begin(), alone.end(), afterBright.begin(), afterBright.end());
        EXPECT_TRUE(differ.first == alone.end())
            << "first difference at byte " << (differ.first - alone.begin());
        // The row count comes from the size, so it is 32 for one channel and 64 for two, and the
        // chroma rows are checked as well.
        for (size_t row = 0; row < alone.size() / 976; ++row) {
            // 1940 / 2 = 970 columns belong to the frame, 0 to 969. The six from 970 to 975 are
            // past it and are compared below.
            EXPECT_EQ(alone[row * 976 + 969], 300 >> 2) << "row " << row;  // the frame's last column
            EXPECT_EQ(std::vector<uint8_t>(alone.begin() + row * 976 + 970, alone.begin() + row * 976 + 976),
                      std::vector<uint8_t>(6, 127))
                << "row " << row;
        }
    }
}

class NetRunDumps : public NetRunInputs {
protected:
    DumpFolder folder;
};

TEST_F(NetRunDumps, OneInfoFileAndThreeOrFourRawFilesPerRun) {
    struct Case {
        bool faces;
        std::vector<std::string> extensions;
    };
    // The extensions are listed in alphabetical order because the collected ones are sorted before
    // the comparison. Each appears once, so a second file of the same kind would fail the test.
    const Case cases[] = {
        {false, {".gdat", ".idat", ".odat", ".yaml"}},
        {true, {".fdat", ".gdat", ".idat", ".odat", ".yaml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faces);
        folder.Clear();
        WriteMainNets(WithFlatMain({std::string("useFaceRect = ") + (c.faces ? "true" : "false")}), "u8f16");
        // The third argument turns the dumps on for this handle; handles made without it write
        // dumps only if the configuration says dumpEnable = true.
        NetRunHandle handle(0, 0, 1);
        ASSERT_EQ(handle.created, 0u);
        frame.ae.frameNum = 120;
        ASSERT_EQ(handle.Process(frame), 0u);
        std::vector<std::string> extensions;
        for (const std::string& name : folder.Files()) {
            EXPECT_EQ(name.find("korVel_"), 0u) << name;
            EXPECT_NE(name.find("_f120_"), std::string::npos) << name;
            extensions.push_back(name.substr(name.rfind('.')));
            if (name.find("_Ipu_TmcOut_") != std::string::npos) {
                EXPECT_NE(name.find("_Ipu_TmcOut_H99_W1_float32_Tp0.odat"), std::string::npos) << name;
                // 99 floats of 4 bytes each.
                EXPECT_EQ(folder.ReadBytes(name).size(), 396u);
            }
            if (name.find("_Ipu_TmcIn1_") != std::string::npos) {
                // The width in the name counts elements, not pixels: 448 columns of two channels
                // are 896.
                EXPECT_NE(name.find("_Ipu_TmcIn1_H340_W896_uint8_Tp0.idat"), std::string::npos) << name;
            }
        }
        std::sort(extensions.begin(), extensions.end());
        EXPECT_EQ(extensions, c.extensions);
    }
}

TEST_F(NetRunDumps, NothingIsWrittenWhileDumpsAreOff) {
    // The face mask is switched on so that the fourth raw file, too, would be written if dumps
    // were not off.
    WriteMainNets(WithFlatMain({"useFaceRect = true"}));
    NetRunHandle handle;
    ASSERT_EQ(handle.created, 0u);
    ASSERT_EQ(handle.Process(frame), 0u);
    EXPECT_TRUE(folder.Files().empty());
}

TEST_F(NetRunDumps, MissingDumpFolderFailsTheFrame) {
    WriteMainNets(WithFlatMain({"dumpEnable = true"}));
    NetRunHandle handle;
    ASSERT_EQ(handle.created, 0u);
    ASSERT_EQ(handle.Process(frame), 0u);
    // Taken from a frame that succeeded while the folder was there, so this handle's next failure
    // comes from the missing folder and not from its configuration.
    const KorvelLtmCurves before = handle.output.ltmCurves;
    folder.Remove();
    // The network's answer is changed before the failing frame, since memcmp could not notice a
    // frame that wrote the same curves again.
    fake.SetOutput(std::vector<uint8_t>(99, 9));
    EXPECT_EQ(handle.Process(frame), 1u);
    EXPECT_EQ(std::memcmp(&handle.output.ltmCurves, &before, sizeof(before)), 0);
}

// The image dump's columns, netInW x netInC, are a 16-bit number in its name and size. Where they
// do not fit, no file is written and the frame fails as with a dump that cannot be opened; before,
// a 16400-wide frame "succeeded" with an empty file named ..._W-32736_....
TEST_F(NetRunDumps, ImageDumpWiderThanSixteenBitsIsRefused) {
    struct Case {
        int channels;
        uint16_t width;  // the run width: a multiple of 16
        uint16_t height;
        bool refused;
    };
    // The limit is that of a signed 16-bit number, 32767. For two channels 16368 * 2 = 32736 fits
    // and 16384 * 2 = 32768 does not; 16400 * 2 = 32800 would wrap to -32736. One channel is tried
    // on both sides of the same limit, first by its width and then by its height.
    const Case cases[] = {
        {2, 16368, 2, false}, {2, 16384, 2, true},   {2, 16400, 2, true},  {1, 32752, 2, false},
        {1, 32768, 2, true},  {1, 16, 32767, false}, {1, 16, 32768, true},  // the rows wrap in netInH
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channels << " channels, " << c.width << " x " << c.height);
        folder.Clear();
        fake.Reset();
        WriteMainNets(WithFlatMain({"aippEnable = true", "netInC = " + std::to_string(c.channels)}), "u8f16");
        NetRunHandle handle(0, 0, 1);
        ASSERT_EQ(handle.created, 0u);
        NetRunFrame wide(c.width, c.height);
        wide.ae.singleFrame = 1;
        KorvelTest::LogCapture log;
        EXPECT_EQ(handle.Process(wide), c.refused ? 1u : 0u);
        EXPECT_EQ(log.Contains(LOG_ERROR, "can not open raw data file"), c.refused);
        // Only the image dump is collected, because other dumps of the same run may or may not
        // exist when the frame is refused.
        std::vector<std::string> imageDumps;
        for (const std::string& name : folder.Files()) {
            if (name.find("_Ipu_TmcIn1_") != std::string::npos) {
                imageDumps.push_back(name);
            }
        }
        if (c.refused) {
            // front() is evaluated only when the check fails, and then the list is not empty.
            EXPECT_TRUE(imageDumps.empty()) << imageDumps.front();
        } else {
            // Computed in size_t, so the expected value cannot wrap in the way the test looks for.
            const size_t columns = size_t{c.width} * c.channels;
            ASSERT_EQ(imageDumps.size(), 1u);
            const std::string size = "_H" + std::to_string(c.height) + "_W" + std::to_string(columns) + "_";
            EXPECT_NE(imageDumps[0].find(size), std::string::npos) << imageDumps[0];
            // One byte per element: two rows of 32736 columns make 65472 bytes. This rules out a
            // file that has the right name but no content.
            EXPECT_EQ(folder.ReadBytes(imageDumps[0]).size(), c.height * columns);
        }
    }
}
