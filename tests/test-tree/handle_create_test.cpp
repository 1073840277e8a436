// Handle creation and destruction with real network instances on the runtime double: the enabled
// networks are created in network order, a failing one releases everything, and destruction tears
// every network down in order, keeping the handle when an unload is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "FakeNnxHandle.h"
#include "Korvel.h"
#include "LogCapture.h"
#include "NetRunFrame.h"
#include "base/KorvelPaths.h"

namespace {

using KorvelTest::FakeNnxHandle;
using KorvelTest::LogCapture;

constexpr uint32_t kNetCount = 5;

std::string ModelFile(uint32_t net) { return "h2_handle_net" + std::to_string(net) + ".onnx"; }

// Configurations and model files of the five networks, removed again afterwards.
class NetworkFiles {
public:
    NetworkFiles() {
        for (uint32_t net = 0; net < kNetCount; ++net) {
            std::ofstream(std::string(KorvelSpace::g_modelDir) + ModelFile(net), std::ios::binary) << "model";
        }
    }
    ~NetworkFiles() {
        for (uint32_t net = 0; net < kNetCount; ++net) {
            (void)std::remove((std::string(KorvelSpace::g_modelDir) + ModelFile(net)).c_str());
            (void)std::remove(KorvelSpace::g_netConfigPaths[net]);
        }
        (void)std::remove(KorvelSpace::g_faceInfoFileName);
    }
    NetworkFiles(const NetworkFiles&) = delete;
    NetworkFiles& operator=(const NetworkFiles&) = delete;

    // Network net with its own model, then the extra lines.
    static void Write(uint32_t net, const std::vector<std::string>& extra) {
        std::vector<std::string> lines = {"modelName = " + ModelFile(net), "ipuIoType = u8u8",
                                          "nnHardWare = GPU"};
        lines.insert(lines.end(), extra.begin(), extra.end());
        std::ofstream out(KorvelSpace::g_netConfigPaths[net], std::ios::binary | std::ios::trunc);
        for (size_t i = 0; i < lines.size(); ++i) {
            out << (i == 0 ? "" : "\n") << lines[i];
        }
    }
    static void WriteAll() {
        // Networks of one handle share their pre-processing mode.
        Write(0, {"aippEnable = true"});
        Write(1, {"ipuIoType = f16f16", "nnHardWare = VEXA", "aippEnable = true"});
        Write(2, {});
        Write(3, {"aippEnable = true", "netInC = 1"});
        Write(4, {"ipuIoType = u8u16"});
    }
};

KorvelInitInfo InitInfo(uint32_t cameraType, uint32_t captureMode) {
    KorvelInitInfo init{};
    init.cameraType = cameraType;
    init.captureMode = captureMode;
    init.rawWidth = 4000;
    init.rawHeight = 3000;
    return init;
}

// The model file names loaded, in order.
std::vector<std::string> LoadedModels(const FakeNnxHandle& fake) {
    std::vector<std::string> names;
    for (const FakeNnxCall& call : fake.CallsOf("NNModelLoadFromFiles")) {
        names.push_back(call.text0);
    }
    return names;
}

class HandleCreate : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fake_.Loaded());
        NetworkFiles::WriteAll();
    }
    void TearDown() override { EXPECT_EQ(fake_.Misuses(), 0U); }

    NetworkFiles files_;
    FakeNnxHandle fake_;
};

struct EnableCase {
    const char* name;
    uint32_t cameraType;
    uint32_t captureMode;
    std::vector<std::string> models;
    size_t liveObjects;  // manager and four tensors per network, plus a parameter set with aippEnable
};

TEST_F(HandleCreate, CreatesTheEnabledNetworksInOrderAndDestroysEverything) {
    const EnableCase cases[] = {
        {"main", 0, 0, {ModelFile(0), ModelFile(1)}, 6 + 6},
        {"front", 4, 0, {ModelFile(3)}, 6},
        {"professional", 0, 2, {ModelFile(4)}, 5},
    };
    for (const EnableCase& c : cases) {
        fake_.Reset();
        KorvelHandle handle = nullptr;
        const KorvelInitInfo init = InitInfo(c.cameraType, c.captureMode);
        ASSERT_EQ(KorvelCreate(&handle, &init), 0U) << c.name;
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(LoadedModels(fake_), c.models) << c.name;
        EXPECT_EQ(fake_.LiveObjects(), c.liveObjects) << c.name;

        const size_t before = fake_.CallCount();
        EXPECT_EQ(KorvelDestroy(&handle), 0U) << c.name;
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(fake_.LiveObjects(), 0U) << c.name;
        // Networks are torn down one after the other, each manager last.
        std::vector<uintptr_t> managerOrder;
        for (const FakeNnxCall& call : fake_.Calls()) {
            if (std::string(call.function) == "NNModelManagerCreateWithConfig") {
                managerOrder.push_back(call.result);
            }
        }
        std::vector<uintptr_t> destroyOrder;
        for (size_t i = before; i < fake_.CallCount(); ++i) {
            const FakeNnxCall call = fake_.Calls()[i];
            if (std::string(call.function) == "NNModelManagerDestroy") {
                destroyOrder.push_back(call.args[0]);
            }
        }
        EXPECT_EQ(destroyOrder, managerOrder) << c.name;
    }
}

TEST_F(HandleCreate, FailingNetworkReleasesEverythingAndKeepsTheHandleVariable) {
    struct FailCase {
        const char* name;
        const char* function;  // made to fail, or null: network 1's configuration is broken instead
        uint32_t nth;
        int32_t code;
    };
    const FailCase cases[] = {
        {"second load refused", "NNModelLoadFromFiles", 2, 5},
        {"second network's raw block missing", "NNTensorAipp_getRawBuffer", 2, 0},
        {"second network's parameter set missing", "NNTensorAipp_create", 2, 0},
        {"second configuration broken", nullptr, 0, 0},
    };
    for (const FailCase& c : cases) {
        fake_.Reset();
        if (c.function != nullptr) {
            fake_.FailCall(c.function, c.nth, c.code);
        } else {
            NetworkFiles::Write(1, {"nnHardWare = gpu"});
        }
        KorvelHandle handle = &fake_;  // any previous value must survive
        const KorvelInitInfo init = InitInfo(0, 0);
        LogCapture log;
        EXPECT_EQ(KorvelCreate(&handle, &init), 1U) << c.name;
        EXPECT_EQ(handle, static_cast<KorvelHandle>(&fake_)) << c.name;
        EXPECT_EQ(fake_.LiveObjects(), 0U) << c.name;
        EXPECT_EQ(fake_.CountOf("NNModelManagerCreateWithConfig"), fake_.CountOf("NNModelManagerDestroy"))
            << c.name;
        EXPECT_EQ(fake_.Misuses(), 0U) << c.name;  // no runtime call with a null or released object
        NetworkFiles::WriteAll();
    }
}

// The engine prepares frames in one mode for all networks: a frame for the other mode's network
// would be written past the end of its image.
TEST_F(HandleCreate, NetworksThatDisagreeOnPreProcessingFailTheHandle) {
    const bool modes[][2] = {{false, true}, {true, false}};
    for (const auto& mode : modes) {
        fake_.Reset();
        NetworkFiles::Write(0, {std::string("aippEnable = ") + (mode[0] ? "true" : "false")});
        NetworkFiles::Write(1, {std::string("aippEnable = ") + (mode[1] ? "true" : "false")});
        KorvelHandle handle = &fake_;
        const KorvelInitInfo init = InitInfo(0, 0);
        LogCapture log;
        EXPECT_EQ(KorvelCreate(&handle, &init), 1U) << mode[0];
        EXPECT_TRUE(log.Contains(6, "network 0 has aippEnable=" + std::to_string(mode[0]) +
                                        " but network 1 aippEnable=" + std::to_string(mode[1])))
            << mode[0];
        EXPECT_EQ(fake_.LiveObjects(), 0U) << mode[0];
        if (handle != &fake_) {
            EXPECT_EQ(KorvelDestroy(&handle), 0U);
        }
    }
}

TEST_F(HandleCreate, MissingConfigurationOfAnEnabledNetworkFailsTheHandle) {
    (void)std::remove(KorvelSpace::g_netConfigPaths[3]);
    KorvelHandle handle = nullptr;
    const KorvelInitInfo init = InitInfo(5, 0);
    LogCapture log;
    EXPECT_EQ(KorvelCreate(&handle, &init), 1U);
    EXPECT_EQ(handle, nullptr);
    EXPECT_TRUE(log.Contains(6, std::string("invalid configTxt '") + KorvelSpace::g_netConfigPaths[3]));
    EXPECT_EQ(fake_.CallCount(), 0U);
}

TEST_F(HandleCreate, RefusedUnloadKeepsTheHandleForAnotherDestroy) {
    KorvelHandle handle = nullptr;
    const KorvelInitInfo init = InitInfo(0, 0);
    ASSERT_EQ(KorvelCreate(&handle, &init), 0U);
    fake_.FailCall("NNModelUnload", 1, 3);
    LogCapture log;
    EXPECT_EQ(KorvelDestroy(&handle), 1U);
    EXPECT_NE(handle, nullptr);
    EXPECT_TRUE(log.Contains(6, "ai TMC destroy NN MANAGER FAILED! ret = 3"));
    // Network 1 was still torn down; only network 0's manager is left.
    EXPECT_EQ(fake_.CountOf("NNModelUnload"), 2U);
    EXPECT_EQ(fake_.LiveObjects(), 1U);
    EXPECT_EQ(KorvelDestroy(&handle), 0U);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(fake_.LiveObjects(), 0U);
}

// The refused network keeps its manager but has released its tensors: a frame must neither reach
// them nor make new ones.
TEST_F(HandleCreate, FramesAfterARefusedTeardownAreRefusedWithoutRuntimeCalls) {
    for (const bool aipp : {true, false}) {
        fake_.Reset();
        const std::string mode = std::string("aippEnable = ") + (aipp ? "true" : "false");
        NetworkFiles::Write(0, {mode});
        NetworkFiles::Write(1, {mode});
        KorvelHandle handle = nullptr;
        const KorvelInitInfo init = InitInfo(0, 0);
        ASSERT_EQ(KorvelCreate(&handle, &init), 0U) << aipp;
        fake_.FailCall("NNModelUnload", 1, 3);  // network 0, which the frame below chooses
        ASSERT_EQ(KorvelDestroy(&handle), 1U) << aipp;
        const size_t calls = fake_.CallCount();
        KorvelTest::NetRunFrame frame;
        KorvelOutput output = {};
        {
            LogCapture log;
            EXPECT_EQ(KorvelProcess(handle, frame.Yuv(), frame.Input(), &output), 1U) << aipp;
            EXPECT_TRUE(log.Contains(6, "teardown begun")) << aipp;
        }
        EXPECT_EQ(fake_.CallCount(), calls) << aipp;
        EXPECT_EQ(fake_.Misuses(), 0U) << aipp;
        EXPECT_EQ(KorvelDestroy(&handle), 0U) << aipp;
        EXPECT_EQ(fake_.LiveObjects(), 0U) << aipp;
    }
}

// Without the test's own handle on the double, destroying the handle must unload it: every
// network closed the handle its call layer opened.
TEST(HandleLibraries, DestroyClosesEveryNetworksRuntimeHandle) {
    NetworkFiles files;
    NetworkFiles::WriteAll();
    ASSERT_FALSE(FakeNnxHandle::InstalledIsOpen());
    KorvelHandle handle = nullptr;
    const KorvelInitInfo init = InitInfo(0, 0);
    ASSERT_EQ(KorvelCreate(&handle, &init), 0U);
    EXPECT_TRUE(FakeNnxHandle::InstalledIsOpen());
    ASSERT_EQ(KorvelDestroy(&handle), 0U);
    EXPECT_FALSE(FakeNnxHandle::InstalledIsOpen());
}

}  // namespace
