// A runtime that lacks one function: the call that needs it fails, so creation or the frame fails
// instead of going on with results no runtime call produced, and nothing is stored from them.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "FakeNnx.h"
#include "LogCapture.h"
#include "NetRunConfig.h"
#include "NetRunFrame.h"
#include "NetRunHandle.h"
#include "PersistedFiles.h"

namespace {

using KorvelTest::FakeNnx;
using KorvelTest::LogCapture;
using KorvelTest::NetRunConfig;
using KorvelTest::NetRunFrame;
using KorvelTest::NetRunHandle;
using KorvelTest::PersistedFiles;
using KorvelTest::ScopedRuntime;

constexpr int kError = 6;
constexpr uint32_t kUnwritten = 0xDEADU;

struct MissingFunctionCase {
    const char* function;
    uint32_t captureMode;            // 0: networks 0 and 1; 2: the professional network 4
    std::vector<std::string> lines;  // of every network, behind the base lines
    KorvelResult created;
    const char* message;  // the failing call's ERROR line
};

void PrintTo(const MissingFunctionCase& c, std::ostream* os) { *os << "without " << c.function; }

class MissingRuntimeFunction : public ::testing::TestWithParam<MissingFunctionCase> {};

TEST_P(MissingRuntimeFunction, FailsTheCallThatNeedsIt) {
    const MissingFunctionCase& c = GetParam();
    ScopedRuntime runtime(ScopedRuntime::Kind::WITHOUT, c.function);
    PersistedFiles files;
    NetRunConfig config;
    for (unsigned net = 0; net < 5; ++net) {
        config.Write(net, c.lines);
    }
    FakeNnx fake;
    ASSERT_TRUE(fake.Loaded());
    {
        LogCapture log;
        NetRunHandle handle(0, c.captureMode);
        EXPECT_EQ(handle.created, c.created);
        if (handle.created == 0) {
            // An automatic frame runs the network; a manual one in professional mode would then
            // store the curves of that run.
            NetRunFrame frame(64, 48);
            for (bool manual : {false, true}) {
                frame.ae.frameNum = manual ? 1 : 0;
                frame.ae.MShutter = manual ? 1 : 0;
                handle.output.ltmCurves.Tms[0] = kUnwritten;
                EXPECT_EQ(handle.Process(frame), 1U) << (manual ? "manual" : "automatic");
                EXPECT_EQ(handle.output.ltmCurves.Tms[0], kUnwritten);
            }
        }
        EXPECT_TRUE(log.Contains(kError, std::string("failed to load sym ") + c.function));
        EXPECT_TRUE(log.Contains(kError, c.message)) << c.message;
    }
    EXPECT_FALSE(PersistedFiles::Exists(PersistedFiles::CurvePath()));
    EXPECT_EQ(fake.LiveObjects(), 0U);
    EXPECT_EQ(fake.Misuses(), 0U);
}

const MissingFunctionCase kCases[] = {
    {"NNModelLoadFromFiles", 0, {}, 1, "NN_ModelManager_loadFromModelDescriptions failed! ret=-1"},
    {"NNModelManager_runAippModel", 0, {}, 0, "ipu RUN MODEL FAILED! ret = -1"},
    {"NNModelManager_runAippModel", 0, {"aippEnable = true"}, 0, "ipu RUN MODEL FAILED! ret = -1"},
    {"NNModelRun", 2, {"nnInputNum = 3"}, 0, "ipu RUN MODEL FAILED! ret = -1"},
};

INSTANTIATE_TEST_SUITE_P(Functions, MissingRuntimeFunction, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MissingFunctionCase>& param) {
                             return std::string(param.param.function) + "_" + std::to_string(param.index);
                         });

}  // namespace
