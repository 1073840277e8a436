#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

#include "DumpFolder.h"
#include "EngineRig.h"
#include "FakeNnxHandle.h"
#include "LogCapture.h"
#include "NetRunConfig.h"
#include "NetRunFrame.h"
#include "aitmc/AiTmc.h"
#include "base/KorvelLog.h"
#include "base/KorvelPaths.h"
#include "diag/DumpText.h"

using namespace KorvelSpace;
using KorvelTest::DumpFolder;
using KorvelTest::FakeNnxHandle;
using KorvelTest::NetRunConfig;
using KorvelTest::NetRunFrame;

namespace {

// The length test comes first because the unsigned subtraction would wrap round for a text shorter
// than the ending.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class DumpRun : public ::testing::Test {
protected:
    void Create(const std::vector<std::string>& lines, const std::string& ipuIoType = "u8u8",
                uint32_t initDump = 0) {
        config.Write(0, lines, ipuIoType);
        net.reset(new AiTmc(g_netConfigPaths[0]));
        KorvelInitInfo init = {};
        init.rawWidth = 4000;
        init.rawHeight = 3000;
        init.dumpEnable = initDump;
        ASSERT_EQ(net->AiTmcCreate(init), 0u);
    }
    void TearDown() override {
        if (net) {
            EXPECT_EQ(net->AiTmcDestroy(), 0u);
            net.reset();
        }
    }
    KorvelResult Process() {
        uint8_t* buffer = net->AiTmcGetRunbuffer(448, 340, 448, 2);
        return net->AiTmcProcess(Frame{340, 448, buffer}, frame.Input(), curves);
    }
    // The dump names of this run, without the folder, after the common prefix.
    std::vector<std::string> Suffixes() {
        std::string prefix =
            "korVel_" + net->RunInfo().netTimeStamp + "_f" + std::to_string(frame.ae.frameNum);
        std::vector<std::string> suffixes;
        for (const std::string& name : folder.Files()) {
            EXPECT_EQ(name.compare(0, prefix.size(), prefix), 0) << name;
            suffixes.push_back(name.substr(prefix.size()));
        }
        return suffixes;
    }
    std::string FileEndingWith(const std::string& end) {
        for (const std::string& name : folder.Files()) {
            if (EndsWith(name, end)) {
                return name;
            }
        }
        ADD_FAILURE() << "no dump ends with " << end;
        return std::string();
    }

    DumpFolder folder;
    NetRunConfig config;
    FakeNnxHandle fake;
    std::unique_ptr<AiTmc> net;
    NetRunFrame frame;
    KorvelCalcCurves curves;
};

}  // namespace

TEST_F(DumpRun, NoFilesWhileDumpsAreOff) {
    Create({"useFaceRect = true"});
    ASSERT_EQ(Process(), 0u);
    EXPECT_TRUE(folder.Files().empty());
    EXPECT_EQ(net->RunInfo().netTimeStamp, "???");
}

TEST_F(DumpRun, OneInfoFileAndARawFilePerTensorWithTypedNames) {
    struct Case {
        const char* type;
        bool faces;
        std::vector<std::string> suffixes;
        std::vector<size_t> sizes;
    };
    // Names carry the element type that is dumped, not the one in the configuration: an f16 output
    // appears as float32, so its 99 values take 396 bytes, while u16 takes 198 and u8 99. The face
    // plane of 56 by 43 is 2408 values, or 9632 bytes as float32.
    const Case cases[] = {
        {"u8u8",
         false,
         {"_CTmcInfo.yaml", "_Ipu_TmcIn1_H340_W896_uint8_Tp999.idat", "_Ipu_TmcIn2_H1_W1_uint8_Tp999.gdat",
          "_Ipu_TmcOut_H99_W1_uint8_Tp999.odat"},
         {0, 340 * 896, 1, 99}},
        {"u8u8",
         true,
         {"_CTmcInfo.yaml", "_Ipu_TmcIn1_H340_W896_uint8_Tp999.idat", "_Ipu_TmcIn2_H1_W1_uint8_Tp999.gdat",
          "_Ipu_TmcInFace_H43_W56_uint8_Tp999.fdat", "_Ipu_TmcOut_H99_W1_uint8_Tp999.odat"},
         {0, 340 * 896, 1, 56 * 43, 99}},
        {"u8f16",
         false,
         {"_CTmcInfo.yaml", "_Ipu_TmcIn1_H340_W896_uint8_Tp999.idat", "_Ipu_TmcIn2_H1_W1_uint8_Tp999.gdat",
          "_Ipu_TmcOut_H99_W1_float32_Tp999.odat"},
         {0, 340 * 896, 1, 396}},
        {"u8u16",
         false,
         {"_CTmcInfo.yaml", "_Ipu_TmcIn1_H340_W896_uint8_Tp999.idat", "_Ipu_TmcIn2_H1_W1_uint8_Tp999.gdat",
          "_Ipu_TmcOut_H99_W1_uint16_Tp999.odat"},
         {0, 340 * 896, 1, 198}},
        {"f16f16",
         true,
         {"_CTmcInfo.yaml", "_Ipu_TmcIn1_H340_W896_uint8_Tp999.idat", "_Ipu_TmcIn2_H1_W1_float32_Tp999.gdat",
          "_Ipu_TmcInFace_H43_W56_float32_Tp999.fdat", "_Ipu_TmcOut_H99_W1_float32_Tp999.odat"},
         {0, 340 * 896, 4, 56 * 43 * 4, 396}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " faces " << c.faces);
        folder.Clear();
        Create({"dumpEnable = true", std::string("useFaceRect = ") + (c.faces ? "true" : "false")}, c.type);
        frame.ae.frameNum = 0;
        frame.Input()->cameraType = 999;
        ASSERT_EQ(Process(), 0u);
        ASSERT_EQ(Suffixes(), c.suffixes);
        std::vector<std::string> names = folder.Files();
        // Starts at 1 because the info file is listed first and its length is not fixed here; its
        // 0 in sizes is never compared.
        for (size_t i = 1; i < names.size(); ++i) {
            EXPECT_EQ(folder.ReadBytes(names[i]).size(), c.sizes[i]) << names[i];
        }
        TearDown();
    }
}

TEST_F(DumpRun, RawFilesHoldWhatTheNetworkReceivedAndReturned) {
    Create({"dumpEnable = true", "netInC2 = 2", "inputScale1 = 0.003921569"});
    std::vector<uint8_t> output(99);
    for (size_t i = 0; i < output.size(); ++i) {
        output[i] = static_cast<uint8_t>(i + 1);
    }
    fake.SetOutput(output);
    frame.ae.frameNum = 120;
    frame.ae.aiType = 7;
    frame.Input()->cameraType = 0;
    ASSERT_EQ(Process(), 0u);
    EXPECT_EQ(folder.ReadBytes(FileEndingWith("_f120_Ipu_TmcOut_H99_W1_uint8_Tp0.odat")), output);
    EXPECT_EQ(folder.ReadBytes(FileEndingWith("_f120_Ipu_TmcIn2_H2_W1_uint8_Tp0.gdat")),
              (std::vector<uint8_t>{0, 191}));
    std::vector<uint8_t> image =
        folder.ReadBytes(FileEndingWith("_f120_Ipu_TmcIn1_H340_W896_uint8_Tp0.idat"));
    FakeNnxObject object = {};
    ASSERT_TRUE(fake.Object(net->Session().inputImgTensor.Get(), object));
    ASSERT_GE(object.storageSize, image.size());
    EXPECT_EQ(image, std::vector<uint8_t>(static_cast<const uint8_t*>(object.storage),
                                          static_cast<const uint8_t*>(object.storage) + image.size()));
}

TEST_F(DumpRun, ImageDumpNeverReachesPastTheImage) {
    // The image input holds three planes; the pre-processing source image one plane unless netInC
    // is 2 (other counts than 1 and 2 are refused with pre-processing). A larger netInC must not
    // make the dump read past either.
    struct Case {
        const char* type;
        bool aipp;
        uint16_t channels;
        const char* suffix;
        size_t bytes;
    };
    // Widths in the names count bytes over the channels: 448 * 3 = 1344. With u8 input a netInC of
    // 4 is held to the three planes there are, while f16f16 elements take more than a byte, so 448
    // * 4 = 1792 bytes a row still lie within the tensor.
    const Case cases[] = {
        {"u8u8", false, 4, "_Ipu_TmcIn1_H340_W1344_uint8_Tp0.idat", 340 * 448 * 3},
        {"u8u8", false, 3, "_Ipu_TmcIn1_H340_W1344_uint8_Tp0.idat", 340 * 448 * 3},
        {"f16f16", false, 4, "_Ipu_TmcIn1_H340_W1792_uint8_Tp0.idat", 340 * 448 * 4},
        {"u8u8", true, 1, "_Ipu_TmcIn1_H340_W448_uint8_Tp0.idat", 340 * 448},
        {"u8u8", true, 2, "_Ipu_TmcIn1_H340_W896_uint8_Tp0.idat", 340 * 448 * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " aipp " << c.aipp << " netInC " << c.channels);
        folder.Clear();
        Create({"dumpEnable = true", "netInC = " + std::to_string(c.channels),
                std::string("aippEnable = ") + (c.aipp ? "true" : "false")},
               c.type);
        frame.Input()->cameraType = 0;
        uint8_t* buffer = net->AiTmcGetRunbuffer(448, 340, 448, c.channels);
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(net->AiTmcProcess(Frame{340, 448, buffer}, frame.Input(), curves), 0u);
        EXPECT_EQ(folder.ReadBytes(FileEndingWith(c.suffix)).size(), c.bytes);
        TearDown();
    }
}

TEST_F(DumpRun, CreationParametersSwitchDumpsOn) {
    Create({}, "u8u8", 1);
    ASSERT_EQ(Process(), 0u);
    EXPECT_EQ(folder.Files().size(), 4u);
    EXPECT_NE(net->RunInfo().netTimeStamp, "???");
    EXPECT_EQ(net->RunInfo().netTimeStamp.size(), 15u);
}

TEST_F(DumpRun, InfoFileLayout) {
    // The numbers show how the file prints floats: six significant digits, so 1234567 becomes
    // 1.23457e+06, while 0.0625 is exact in binary and stays as it is.
    Create({"dumpEnable = true", "inputScale1 = 0.0625", "inputOffset1 = 1234567", "nnInputNum = 2"});
    KorvelInputInfo& in = *frame.Input();
    KorvelAeInfo& ae = frame.ae;
    // The arguments are left, top, width and height; the file lists height before width, so 3 and
    // 4 come out swapped.
    frame.AddFace(1, 2, 3, 4);
    frame.AddFace(10, 20, 30, 40);
    ae.masterAIEnable = 1;
    ae.aiType = -7;
    ae.vividType = 3;
    ae.sdType = -2;
    ae.aeLV = 250;
    ae.manualAERatio = 0;
    ae.captureMode = 47;
    ae.luxIndex = 9999.99F;
    ae.cct = 5000;
    ae.awb[0] = 1;
    ae.awb[1] = 2;
    ae.awb[2] = 3;
    ae.cam2std[0] = 0.00001F;
    ae.cam2std[1] = 0.5F;
    ae.amsSpecCh8Ori[9] = -9;
    in.cameraType = 4;
    in.expo = 100;
    in.gain = 200;
    in.shortExpo = 30;
    in.shortGain = 40;
    in.averLum = 55;
    in.gtmRatio = -6;
    in.aeToneDrcGain = 7;
    in.touchAE = 1;
    in.zoomRatio = 0.0625F;
    in.distance = -1;
    in.cropLeft = 5;
    in.cropTop = 6;
    in.cropWidth = 7;
    in.cropHeight = 8;
    for (uint32_t i = 0; i < 129; ++i) {
        in.gtmCurve[i] = static_cast<uint16_t>(i * 500);
    }
    // The curves from here on are marked at their first or last index, so a list that is short or
    // shifted fails. This value is above the signed 32-bit maximum of 2147483647 and would come
    // out negative if printed as signed.
    in.atrCurve[256] = 4000000000u;
    in.aeCurve[0] = -1;
    in.LastTms[64] = 4096;
    in.LastCsp[0] = 384;
    in.LastCsn[16] = 1023;
    in.ccm[17] = -17;
    net->SetInputOeRatio(0.5F, 250);
    ASSERT_EQ(Process(), 0u);

    // Builds one list as the file lays it out: each value is followed by a comma and a space, the
    // last one too, giving [1, 2, 3, ].
    auto list = [](const std::string& heading, auto values) {
        std::ostringstream text;
        text << heading << ": \n [";
        for (auto value : values) {
            text << value << ", ";
        }
        text << "]\n";
        return text.str();
    };
    // The second argument serves only for its type: 0u makes a vector of uint32_t and 0 one of
    // int, all zeros.
    auto counted = [](size_t count, auto value) {
        std::vector<decltype(value)> values(count, 0);
        return values;
    };
    std::vector<uint32_t> gtm;
    for (uint32_t i = 0; i < 129; ++i) {
        gtm.push_back(i * 500);
    }
    std::vector<uint32_t> atr = counted(257, 0u);
    atr[256] = 4000000000u;
    std::vector<int32_t> aeCurve = counted(257, 0);
    aeCurve[0] = -1;
    std::vector<uint32_t> tms = counted(65, 0u);
    tms[64] = 4096;
    std::vector<uint32_t> csp = counted(17, 0u);
    csp[0] = 384;
    std::vector<uint32_t> csn = counted(17, 0u);
    csn[16] = 1023;
    std::vector<int32_t> ams = counted(10, 0);
    ams[9] = -9;
    std::vector<std::string> cam2std = {"1e-05", "0.5", "0", "0", "0", "0", "0", "0", "0"};
    std::vector<int32_t> ccm = counted(18, 0);
    ccm[17] = -17;

    // The whole text is compared, so adding, moving or renaming a field in the writer means
    // changing this too.
    std::string expected =
        "faceNum:\n  2\nfaceRect:\n"
        "- left: 1\n  top: 2\n  height: 4\n  width: 3\n"
        "- left: 10\n  top: 20\n  height: 40\n  width: 30\n"
        "masterAIEnable: 1\naiType: -7\nvividType: 3\nsdType: -2\naeLV: 250\nmanualAERatio: 0\n"
        "captureMode: 47\ncameraType: 4\nexpo: 100\ngain: 200\nshortExpo: 30\nshortGain: 40\naverLum: 55\n"
        "gtmRatio: -6\naeToneDrcGain: 7\ntouchAE: 1\nzoomRatio: 0.0625\ndistance: -1\n"
        "oeRatio: 0.5\noeGain: 1\n" +
        list("gtmCurve", gtm) + list("atrCurve", atr) + list("aeCurve", aeCurve) + list("LastTms", tms) +
        list("LastCsp", csp) + list("LastCsn", csn) + "luxIndex: 9999.99\ncct: 5000\n" +
        list("awb", std::vector<int>{1, 2, 3}) + list("amsSpecCh8Ori", ams) + list("cam2std", cam2std) +
        list("ccm", ccm) +
        "rawWidth: 4000\nrawHeight: 3000\n"
        "cropLeft: 5\ncropTop: 6\ncropWidth: 7\ncropHeight: 8\n"
        "ModelName:\n  " +
        NetRunConfig::ModelName() +
        "\nNnInputNum:\n  2\nNnAccuracy:\n  8a8w\ninputScale1:\n  0.0625\ninputOffset1:\n  1.23457e+06\n"
        "NnHardWare:\n  VEXA\nDumpCodeVersion:\n  20240307\n";
    std::string text = folder.ReadText(FileEndingWith("_CTmcInfo.yaml"));
    EXPECT_EQ(text, expected);
    EXPECT_NE(text.find("gtmCurve: \n [0, 500, 1000, "), std::string::npos);
    EXPECT_NE(text.find("awb: \n [1, 2, 3, ]\n"), std::string::npos);
}

TEST_F(DumpRun, MissingFaceListDumpsNoFaces) {
    Create({"dumpEnable = true"});
    frame.Input()->faceInfo = nullptr;
    KorvelTest::LogCapture log;
    ASSERT_EQ(Process(), 0u);
    EXPECT_TRUE(log.Contains(LOG_WARN, "dump yaml: pInputFaceInfo is nullptr!"));
    std::string text = folder.ReadText(FileEndingWith("_CTmcInfo.yaml"));
    // The 31 characters run up to masterAI, which shows that the face list is empty and the next
    // field follows at once.
    EXPECT_EQ(text.compare(0, 31, "faceNum:\n  0\nfaceRect:\nmasterAI"), 0) << text.substr(0, 40);
}

TEST_F(DumpRun, MissingFolderFailsTheNetworkStep) {
    Create({"dumpEnable = true"});
    fake.SetOutput(std::vector<uint8_t>(99, 255));
    folder.Remove();
    // Marks the curves with a value that would be overwritten if the network's output of 255 were
    // cooked.
    for (float& point : curves.tms) {
        point = 3.0F;
    }
    KorvelTest::LogCapture log;
    EXPECT_EQ(Process(), 1u);
    EXPECT_TRUE(log.Contains(LOG_ERROR, "Failed to ofstream @ " + DumpFolder::Path() + "/korVel_"));
    EXPECT_TRUE(log.Contains(LOG_ERROR, "DumpInfoYaml FAILED!"));
    // The info file is written before the model runs, so its failure stops the step early.
    EXPECT_EQ(fake.CountOf("NNModelManager_runAippModel"), 0u);
    EXPECT_EQ(curves.tms[0], 3.0F);
}

TEST_F(DumpRun, FailedTensorDumpStopsTheCookingButNotTheOtherDumps) {
    Create({"dumpEnable = true"});
    // The runtime's output storage holds a result that would change the curves if it were cooked.
    FakeNnxObject output = {};
    ASSERT_TRUE(fake.Object(net->Session().outputTensor.Get(), output));
    ASSERT_EQ(output.storageSize, 99u);
    memset(output.storage, 255, output.storageSize);
    frame.ae.frameNum = 5;
    frame.Input()->cameraType = 0;
    net->GetRunInfo(frame.Input());
    const std::string prefix = "korVel_" + net->RunInfo().netTimeStamp + "_f5";
    // A folder in the way of the output's file makes just that dump fail.
    std::filesystem::create_directory(DumpFolder::Path() + "/" + prefix +
                                      "_Ipu_TmcOut_H99_W1_uint8_Tp0.odat");
    for (float& point : curves.tms) {
        point = 3.0F;
    }
    KorvelTest::LogCapture log;
    EXPECT_EQ((net->CookNetResult<uint8_t, uint8_t>(curves)), 1u);
    EXPECT_TRUE(log.Contains(LOG_ERROR, "CookNetResult FAILED when DumpDebugPatch!"));
    EXPECT_EQ(curves.tms[0], 3.0F);
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{prefix + "_Ipu_TmcIn1_H340_W896_uint8_Tp0.idat",
                                                        prefix + "_Ipu_TmcIn2_H1_W1_uint8_Tp0.gdat",
                                                        prefix + "_Ipu_TmcOut_H99_W1_uint8_Tp0.odat"}));
}

TEST(DumpCurves, WritesTheOutputCurvesUnderTheFrameCounter) {
    DumpFolder folder;
    // The engine's frame counter is the frame number of its latest frame.
    KorvelTest::EngineRig rig;
    auto engine = rig.MakeEngine({0, 1});
    NetRunFrame frame;
    frame.ae.frameNum = 42;
    KorvelOutput output = {};
    (void)engine->Process(frame.Yuv(), frame.Input(), &output);
    ASSERT_EQ(engine->GetCallTimes(), 42u);
    KorvelLtmCurves curves = {};
    for (uint32_t i = 0; i < 65; ++i) {
        curves.Tms[i] = i;
    }
    curves.Csp[16] = 1023;
    curves.Csn[0] = 384;
    engine->DumpCurves(curves);
    std::vector<std::string> files = folder.Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(EndsWith(files[0], "_f42_CTmcOutInfo.yaml")) << files[0];
    EXPECT_EQ(files[0].size(), std::string("korVel_20240307_090503_f42_CTmcOutInfo.yaml").size());
    std::string expected = "Tms: \n";
    for (uint32_t i = 0; i < 65; ++i) {
        expected += std::to_string(i) + ", ";
    }
    expected += "\nCsp: \n";
    for (uint32_t i = 0; i < 17; ++i) {
        expected += i == 16 ? "1023, " : "0, ";
    }
    expected += "\nCsn: \n384, ";
    for (uint32_t i = 1; i < 17; ++i) {
        expected += "0, ";
    }
    expected += "\n";
    EXPECT_EQ(folder.ReadText(files[0]), expected);

    folder.Remove();
    KorvelTest::LogCapture log;
    engine->DumpCurves(curves);
    EXPECT_TRUE(log.Contains(LOG_ERROR, "Failed to ofstream @ "));
}
