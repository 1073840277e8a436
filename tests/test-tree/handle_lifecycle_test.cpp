#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineRig.h"
#include "LogCapture.h"
#include "NetRunFrame.h"
#include "PersistedFiles.h"
#include "api/KorvelCreation.h"
#include "hilog/log.h"

namespace {

using KorvelSpace::KorvelCreateWith;
using KorvelTest::EngineRig;
using KorvelTest::LogCapture;
using KorvelTest::NetRunFrame;
using KorvelTest::NiceDouble;
using KorvelTest::PersistedFiles;
using ::testing::_;
using ::testing::InSequence;
using ::testing::Return;
using ::testing::Throw;

// The fixed values 3, 1 and 0 reappear in the creation log line that a test below compares word
// for word, so changing them here breaks that test.
KorvelInitInfo Init(uint32_t cameraType, uint32_t captureMode) {
    KorvelInitInfo info = {};
    info.cameraType = cameraType;
    info.cameraID = 3;
    info.vividType = 1;
    info.dumpEnable = 0;
    info.captureMode = captureMode;
    return info;
}

class HandleLifecycle : public ::testing::Test {
protected:
    // Destroys whatever handle a test left behind. The body runs before the members are torn down,
    // so the doubles in rig still exist while their networks are unloaded. A test must therefore
    // leave either null or a real handle in the member.
    ~HandleLifecycle() override {
        if (handle != nullptr) {
            KorvelDestroy(&handle);
        }
    }

    PersistedFiles files;
    EngineRig rig;
    KorvelHandle handle = nullptr;
};

struct TableCase {
    uint32_t cameraType;
    uint32_t captureMode;
    std::vector<uint32_t> made;
};

TEST_F(HandleLifecycle, EnableTablesDecideWhichNetworksAreMade) {
    // A row is camera type, capture mode and expected network indices. Camera 5 in mode 2 gives
    // network 3 while cameras 0 and 1 in mode 2 give network 4, so for camera 5 the type outweighs
    // the mode. The unlisted pair 999 and 47 falls back to networks 0 and 1.
    const TableCase cases[] = {
        {4, 0, {3}}, {5, 2, {3}}, {0, 2, {4}}, {1, 2, {4}}, {0, 0, {0, 1}}, {2, 8, {0, 1}}, {999, 47, {0, 1}},
    };
    for (const TableCase& c : cases) {
        // A rig per row, so that made holds no indices from the row before.
        EngineRig local;
        KorvelHandle made = nullptr;
        KorvelInitInfo info = Init(c.cameraType, c.captureMode);
        ASSERT_EQ(KorvelCreateWith(&made, &info, local.Maker()), 0u);
        EXPECT_EQ(local.made, c.made) << "camera " << c.cameraType << " mode " << c.captureMode;
        EXPECT_EQ(KorvelDestroy(&made), 0u);
    }
}

TEST_F(HandleLifecycle, SuccessfulCreationLogsAndFixesCameraTypeAndCaptureMode) {
    LogCapture log;
    KorvelInitInfo info = Init(1, 47);
    ASSERT_EQ(KorvelCreateWith(&handle, &info, rig.Maker()), 0u);
    ASSERT_NE(handle, nullptr);
    auto* korvel = static_cast<KorvelSpace::Korvel*>(handle);
    EXPECT_EQ(korvel->GetCameraType(), 1u);
    EXPECT_EQ(korvel->GetCaptureMode(), 47u);
    // Stops the test before Lines()[0] is read from a list that is too short.
    ASSERT_GE(log.Lines().size(), 3u);
    // rfind with start position 0 can match at index 0 alone, which makes this a test of the
    // line's beginning.
    EXPECT_EQ(log.Lines()[0].message.rfind("[KorvelCreate.", 0), 0u);
    EXPECT_TRUE(log.Contains(LOG_INFO, "[ltm+ create] korvel framework ohos"));
    EXPECT_TRUE(log.Contains(
        LOG_INFO,
        "[ltm+ create] Create ^_^ cameraType=1 cameraID=3 vividType=1 dumpEnable=0 captureMode=47"));
    EXPECT_TRUE(log.Contains(LOG_INFO, "[ltm+] KorvelCreate SUCCESS !"));
}

// Network 0 is created normally and network 1 returns 7. That 7 has to come out of the creation
// call unchanged, and the caller's variable must keep its old value.
TEST_F(HandleLifecycle, FailedNetworkCreationPassesItsResultAndReleasesEverythingMade) {
    rig.prepare = [](uint32_t netIndex, NiceDouble& net) {
        // Both instances had runtime objects to release, the failing one included.
        EXPECT_CALL(net, AiTmcDestroy()).Times(1);
        if (netIndex == 1) {
            EXPECT_CALL(net, AiTmcCreate(_)).WillOnce(Return(7));
        }
    };
    // An arbitrary non-null value, used for comparison. It is kept in a local variable because the
    // fixture's destructor would pass it to KorvelDestroy if it stood in handle.
    KorvelHandle previous = reinterpret_cast<KorvelHandle>(0x1234);
    KorvelHandle variable = previous;
    KorvelInitInfo info = Init(0, 0);
    EXPECT_EQ(KorvelCreateWith(&variable, &info, rig.Maker()), 7u);
    EXPECT_EQ(variable, previous);
    EXPECT_EQ(rig.made, (std::vector<uint32_t>{0, 1}));
}

// An exception from a network does not leave the creation call: it turns into result 1, and its
// what() text ends up in the error line.
TEST_F(HandleLifecycle, ThrowingNetworkFailsCreationWithAnErrorLine) {
    rig.prepare = [](uint32_t netIndex, NiceDouble& net) {
        EXPECT_CALL(net, AiTmcDestroy()).Times(1);
        if (netIndex == 1) {
            EXPECT_CALL(net, AiTmcCreate(_)).WillOnce(Throw(std::runtime_error("no memory for tensors")));
        }
    };
    LogCapture log;
    KorvelInitInfo info = Init(0, 0);
    EXPECT_EQ(KorvelCreateWith(&handle, &info, rig.Maker()), 1u);
    EXPECT_EQ(handle, nullptr);
    EXPECT_TRUE(log.Contains(LOG_ERROR, "ERROR: KorvelCreate(), line:"));
    EXPECT_TRUE(log.Contains(LOG_ERROR, "exception: no memory for tensors!"));
}

TEST_F(HandleLifecycle, RealNetworksWithoutConfigurationFailCreationAndLeaveTheVariable) {
    KorvelHandle previous = reinterpret_cast<KorvelHandle>(0x5678);
    KorvelHandle variable = previous;
    KorvelInitInfo info = Init(0, 0);
    EXPECT_NE(KorvelCreate(&variable, &info), 0u);
    EXPECT_EQ(variable, previous);
}

// One bad call: which argument is null, and a piece of the error text it must log.
struct CreateArgumentCase {
    const char* name;
    bool nullVariable;
    bool nullInfo;
    const char* message;
};

TEST_F(HandleLifecycle, CreationArgumentErrors) {
    const CreateArgumentCase cases[] = {
        {"NullInfo", false, true, "[ltm+ create] ERROR: KorvelCreate(), line:"},
        {"NullVariable", true, false, "input handle's pointer == nullptr!"},
    };
    for (const CreateArgumentCase& c : cases) {
        // Captured per row, so a message from the previous row cannot satisfy this one.
        LogCapture log;
        KorvelInitInfo info = Init(0, 0);
        KorvelResult result =
            KorvelCreateWith(c.nullVariable ? nullptr : &handle, c.nullInfo ? nullptr : &info, rig.Maker());
        EXPECT_EQ(result, 1u) << c.name;
        EXPECT_TRUE(log.Contains(LOG_ERROR, c.message)) << c.name;
        // Arguments are checked before any network is made.
        EXPECT_TRUE(rig.made.empty()) << c.name;
        EXPECT_EQ(handle, nullptr);
    }
    LogCapture log;
    EXPECT_EQ(KorvelCreate(&handle, nullptr), 1u);
    EXPECT_TRUE(log.Contains(LOG_ERROR, "input initInfo == nullptr!"));
}

// Creation does not destroy the handle it finds in the variable. The caller then owns two: first
// is destroyed at the end of the test, the new one by the fixture.
TEST_F(HandleLifecycle, ExistingHandleIsWarnedAboutAndReplaced) {
    KorvelInitInfo info = Init(0, 0);
    ASSERT_EQ(KorvelCreateWith(&handle, &info, rig.Maker()), 0u);
    KorvelHandle first = handle;
    LogCapture log;
    ASSERT_EQ(KorvelCreateWith(&handle, &info, rig.Maker()), 0u);
    EXPECT_NE(handle, first);
    EXPECT_TRUE(log.Contains(LOG_WARN, "[ltm+ create] WARNING: KorvelCreate(), line:"));
    EXPECT_TRUE(log.Contains(LOG_WARN, "input handle != nullptr, may raise memory leak!"));
    EXPECT_EQ(KorvelDestroy(&first), 0u);  // the old handle is still whole
}

TEST_F(HandleLifecycle, DestroyTwiceAndWithNullAddress) {
    KorvelInitInfo info = Init(0, 0);
    ASSERT_EQ(KorvelCreateWith(&handle, &info, rig.Maker()), 0u);
    LogCapture log;
    EXPECT_EQ(KorvelDestroy(&handle), 0u);
    EXPECT_EQ(handle, nullptr);
    EXPECT_TRUE(log.Contains(LOG_INFO, "[ltm+ destroy] Destroy X_X !"));
    // Camera 0 in mode 0 makes networks 0 and 1, so slot 2 is empty and is skipped with a debug
    // line, not an error.
    EXPECT_TRUE(log.Contains(LOG_DEBUG, "model handle 2 == nullptr, maybe just disable!"));
    EXPECT_EQ(KorvelDestroy(&handle), 1u);
    EXPECT_TRUE(log.Contains(LOG_ERROR, "[ltm+ destroy] ERROR: KorvelDestroy(), line:"));
    EXPECT_TRUE(log.Contains(LOG_ERROR, "input handle == nullptr!"));
    // A null handle gives result 1, but a null address gives 0 with a warning. Clearing the log
    // ties that warning to the next call.
    log.Clear();
    EXPECT_EQ(KorvelDestroy(nullptr), 0u);
    EXPECT_TRUE(log.Contains(LOG_WARN, "input handle's pointer == nullptr!"));
}

TEST_F(HandleLifecycle, RefusedUnloadKeepsTheHandleForASecondDestroy) {
    rig.prepare = [](uint32_t netIndex, NiceDouble& net) {
        if (netIndex == 1) {
            // Network 1 refuses with 5, then agrees, so exactly two destroy calls are expected of
            // it.
            EXPECT_CALL(net, AiTmcDestroy()).WillOnce(Return(5)).WillOnce(Return(0));
        } else {
            EXPECT_CALL(net, AiTmcDestroy()).Times(2);  // every slot is visited on each attempt
        }
    };
    KorvelInitInfo info = Init(0, 0);
    ASSERT_EQ(KorvelCreateWith(&handle, &info, rig.Maker()), 0u);

    // A frame with a face, so that both attempts store the face file.
    NetRunFrame frame;
    frame.AddFace(0, 0, 800, 800);
    frame.ae.frameNum = 10;
    KorvelOutput output = {};
    ASSERT_EQ(KorvelProcess(handle, frame.Yuv(), frame.Input(), &output), 0u);

    LogCapture log;
    KorvelHandle kept = handle;
    EXPECT_EQ(KorvelDestroy(&handle), 5u);
    EXPECT_EQ(handle, kept);
    EXPECT_TRUE(log.Contains(LOG_WARN, "sth happens when destroy aiTmcHandles[1]!"));
    EXPECT_TRUE(
        log.Contains(LOG_WARN, "sth happens while destroying ai model, this Korvel not destroyed yet!"));
    // 43 words of 4 bytes: two for the time, one for the count and four for each of ten
    // rectangles.
    EXPECT_EQ(PersistedFiles::Read(PersistedFiles::FacePath()).size(), 172u);
    // Without removing the file, the last check would pass on the copy from the first attempt.
    std::remove(PersistedFiles::FacePath().c_str());

    EXPECT_EQ(KorvelDestroy(&handle), 0u);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(PersistedFiles::Read(PersistedFiles::FacePath()).size(), 172u);
}

TEST_F(HandleLifecycle, SeveralRefusedUnloadsReportTheHighestNetworksResult) {
    rig.prepare = [](uint32_t netIndex, NiceDouble& net) {
        EXPECT_CALL(net, AiTmcDestroy()).WillOnce(Return(netIndex == 0 ? 9 : 5)).WillRepeatedly(Return(0));
    };
    auto korvel = rig.MakeEngine({0, 1});
    NetRunFrame frame;
    frame.ae.frameNum = 10;
    KorvelOutput output = {};
    ASSERT_EQ(korvel->Process(frame.Yuv(), frame.Input(), &output), 0u);
    ASSERT_NE(korvel->GetNetFrame().buffer, nullptr);

    LogCapture log;
    EXPECT_EQ(korvel->ModelDestroy(), 5u);
    EXPECT_TRUE(log.Contains(LOG_WARN, "sth happens when destroy aiTmcHandles[0]!"));
    EXPECT_TRUE(log.Contains(LOG_WARN, "sth happens when destroy aiTmcHandles[1]!"));
    EXPECT_EQ(korvel->GetNetFrame().buffer, nullptr);
    EXPECT_EQ(korvel->ModelDestroy(), 0u);
}

// Depends on real time: the face file is accepted for about a second after saving, so a long pause
// between the destroy and the second handle's frame would make this fail.
TEST_F(HandleLifecycle, FacesOfADestroyedHandleReachTheNextWithinASecond) {
    KorvelInitInfo info = Init(0, 0);
    ASSERT_EQ(KorvelCreateWith(&handle, &info, rig.Maker()), 0u);
    NetRunFrame frame;
    frame.AddFace(4, 8, 800, 900);
    frame.ae.frameNum = 10;
    KorvelOutput output = {};
    ASSERT_EQ(KorvelProcess(handle, frame.Yuv(), frame.Input(), &output), 0u);
    ASSERT_EQ(KorvelDestroy(&handle), 0u);

    EngineRig next;
    ASSERT_EQ(KorvelCreateWith(&handle, &info, next.Maker()), 0u);
    NetRunFrame early;
    // The frame arrives without a detection result, and processing fills its face list from the
    // file: one face, with the height 900 given above.
    early.faces.faceNum = KORVEL_FACE_NUM_NO_RESULT;
    early.ae.frameNum = 2;
    ASSERT_EQ(KorvelProcess(handle, early.Yuv(), early.Input(), &output), 0u);
    EXPECT_EQ(early.faces.faceNum, 1u);
    EXPECT_EQ(early.faces.faceRect[0].height, 900u);
}

}  // namespace
