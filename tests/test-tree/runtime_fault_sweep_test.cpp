// Runtime faults swept through creation, ten frames and destroy of a normal, a front and a
// professional handle: the runtime library missing, not a library, a folder; and every call that
// can fail failing in turn, at each place it is made in a run. Every run must end without a
// crash, release every runtime object and never hand the runtime a null or released object; a
// failed call must fail its step (creation refused, frame failed with its curves left alone,
// teardown refused and then possible), and the handle must stay usable after a failed frame.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "FakeNnxHandle.h"
#include "Korvel.h"
#include "LogCapture.h"
#include "NetRunConfig.h"
#include "NetRunFrame.h"
#include "PersistedFiles.h"
#include "SweepHandles.h"

namespace {

using KorvelTest::FakeNnxHandle;
using KorvelTest::HandleKind;
using KorvelTest::LogCapture;
using KorvelTest::NetRunFrame;
using KorvelTest::PersistedFiles;
using KorvelTest::ScopedRuntime;

constexpr int kError = 6;
constexpr uint32_t kFrames = 10;

enum class Phase { kCreate, FRAME, DESTROY };

// One step of a run, the runtime calls it made, [firstCall, endCall), and its ERROR lines.
struct Step {
    Phase phase;
    uint32_t frame;
    size_t firstCall;
    size_t endCall;
    KorvelResult result;
    size_t errorLines;
    std::string errorText;  // the ERROR lines, one after the other
};

KorvelInitInfo InitFor(const HandleKind& kind) {
    KorvelInitInfo init = {};
    init.cameraType = kind.cameraType;
    init.captureMode = kind.captureMode;
    init.rawWidth = 4000;
    init.rawHeight = 3000;
    return init;
}

// Creation, the frames and destroy (once more if refused), with the checks that hold for any run.
// The frames have the size the pre-processing image is made with at creation, so that image is
// the one the frames use.
std::vector<Step> Drive(FakeNnxHandle& fake, const HandleKind& kind, const std::string& label) {
    std::vector<Step> steps;
    LogCapture log(kError);
    size_t first = 0;
    auto record = [&](Phase phase, uint32_t frame, KorvelResult result) {
        std::string text;
        for (const KorvelTest::LogLine& line : log.Lines()) {
            text += line.text() + "\n";
        }
        steps.push_back(Step{phase, frame, first, fake.CallCount(), result, log.Lines().size(), text});
        log.Clear();
    };
    const KorvelInitInfo init = InitFor(kind);
    KorvelHandle handle = nullptr;
    first = fake.CallCount();
    KorvelResult result = KorvelCreate(&handle, &init);
    record(Phase::kCreate, 0, result);
    if (result != 0) {
        EXPECT_EQ(handle, nullptr) << label << ": a refused creation wrote the handle";
        return steps;
    }
    NetRunFrame frame(448, 340);
    KorvelOutput output = {};
    for (uint32_t i = 0; i < kFrames; ++i) {
        KorvelTest::PrepareSweepFrame(frame, kind, i);
        std::memset(&output.ltmCurves, 0x5A, sizeof(output.ltmCurves));
        const KorvelLtmCurves before = output.ltmCurves;
        first = fake.CallCount();
        result = KorvelProcess(handle, frame.Yuv(), frame.Input(), &output);
        record(Phase::FRAME, i, result);
        if (result != 0) {
            EXPECT_EQ(std::memcmp(&before, &output.ltmCurves, sizeof(before)), 0)
                << label << ": failed frame " << i << " wrote the curves";
        }
    }
    for (int attempt = 0; attempt < 2 && handle != nullptr; ++attempt) {
        const KorvelHandle alive = handle;
        first = fake.CallCount();
        result = KorvelDestroy(&handle);
        record(Phase::DESTROY, 0, result);
        if (result != 0) {
            EXPECT_EQ(handle, alive) << label << ": a refused teardown dropped the handle";
        }
    }
    EXPECT_EQ(handle, nullptr) << label << ": the handle could not be destroyed once the runtime agreed";
    return steps;
}

bool ReturnsNothing(const std::string& function) {
    static const std::set<std::string> kVoid = {"NNTensorBufferDestroy", "NNTensorAipp_destroy",
                                                "NNModelManagerDestroy"};
    return kVoid.count(function) != 0;
}

class RuntimeFaultSweep : public ::testing::TestWithParam<HandleKind> {
protected:
    void SetUp() override {
        PersistedFiles::RemoveAll();
        KorvelTest::WriteSweepConfigs(config);
    }
    KorvelTest::NetRunConfig config;
    PersistedFiles files;
};

TEST_P(RuntimeFaultSweep, EveryCallFailingAtEachPlace) {
    const HandleKind& kind = GetParam();
    FakeNnxHandle fake;
    ASSERT_TRUE(fake.Loaded());
    KorvelTest::SetSweepOutput(fake);
    const std::vector<Step> plain = Drive(fake, kind, "the plain run");
    for (const Step& step : plain) {
        ASSERT_EQ(step.result, 0U) << "the plain run failed a step";
    }
    const std::vector<FakeNnxCall> calls = fake.Calls();
    ASSERT_FALSE(calls.empty());

    size_t cases = 0;
    for (size_t index = 0; index < calls.size(); ++index) {
        const std::string function = calls[index].function;
        if (ReturnsNothing(function)) {
            continue;
        }
        uint32_t occurrence = 0;
        for (size_t j = 0; j <= index; ++j) {
            occurrence += function == calls[j].function ? 1 : 0;
        }
        const std::string label =
            function + " #" + std::to_string(occurrence) + " (call " + std::to_string(index) + ")";
        PersistedFiles::RemoveAll();
        fake.Reset();
        KorvelTest::SetSweepOutput(fake);
        fake.FailCall(function, occurrence, 1);
        const std::vector<Step> steps = Drive(fake, kind, label);
        ++cases;
        EXPECT_EQ(fake.LiveObjects(), 0U) << label;
        EXPECT_EQ(fake.Misuses(), 0U) << label;
        // The calls before the failing one are those of the plain run, so it is call `index`. Its
        // step fails, or the failure was harmless and the handle runs every frame; a refused
        // unload always refuses the teardown. A failed frame leaves a usable handle.
        bool frameFailed = false;
        bool failedStepReported = false;
        bool destroyHoldsTheFailure = false;
        for (const Step& step : steps) {
            const bool holdsTheFailure = step.firstCall <= index && index < step.endCall;
            if (step.result != 0) {
                EXPECT_GT(step.errorLines, 0U) << label << ": a failed step wrote no ERROR line";
            }
            if (holdsTheFailure) {
                failedStepReported = step.result != 0;
                destroyHoldsTheFailure = step.phase == Phase::DESTROY;
            } else if (step.phase == Phase::FRAME && step.result != 0) {
                EXPECT_FALSE(frameFailed) << label << ": frame " << step.frame
                                          << " failed after an earlier one: the handle is not usable";
                EXPECT_LT(step.firstCall, index)
                    << label << ": frame " << step.frame << " failed after the failed call";
            }
            frameFailed = frameFailed || (step.phase == Phase::FRAME && step.result != 0);
        }
        if (!failedStepReported) {
            EXPECT_FALSE(destroyHoldsTheFailure) << label << ": a refused unload was reported as a teardown";
            EXPECT_FALSE(frameFailed) << label << ": the failed call went unreported and a frame failed";
        }
        if (HasFailure()) {
            break;
        }
    }
    std::printf("%s handle: %zu runtime calls, %zu failing-call cases\n", kind.name, calls.size(), cases);
}

INSTANTIATE_TEST_SUITE_P(Handles, RuntimeFaultSweep, ::testing::ValuesIn(KorvelTest::kSweepHandleKinds),
                         [](const ::testing::TestParamInfo<HandleKind>& param) { return param.param.name; });

// The runtime file replaced by something that is not a loadable library.
struct LibraryFault {
    const char* name;
    void (*make)(const std::string& path);
    const char* message;
};

void PrintTo(const LibraryFault& fault, std::ostream* os) { *os << fault.name; }

const LibraryFault kLibraryFaults[] = {
    {"Missing", [](const std::string&) {}, "to gen realpath"},
    {"NotALibrary", [](const std::string& path) { std::ofstream(path) << "#!/bin/sh\necho not a library\n"; },
     "failed to load lib"},
    {"Empty", [](const std::string& path) { std::ofstream{path}; }, "failed to load lib"},
    {"Folder", [](const std::string& path) { (void)mkdir(path.c_str(), 0755); }, "failed to load lib"},
};

class RuntimeLibraryFault : public ::testing::TestWithParam<LibraryFault> {};

TEST_P(RuntimeLibraryFault, RefusesEveryHandle) {
    const LibraryFault& fault = GetParam();
    KorvelTest::NetRunConfig config;
    KorvelTest::WriteSweepConfigs(config);
    PersistedFiles files;
    ScopedRuntime away(ScopedRuntime::Kind::kMissing);
    fault.make(FakeNnxHandle::InstalledPath());
    for (const HandleKind& kind : KorvelTest::kSweepHandleKinds) {
        LogCapture log;
        const KorvelInitInfo init = InitFor(kind);
        KorvelHandle handle = nullptr;
        EXPECT_NE(KorvelCreate(&handle, &init), 0U) << kind.name;
        EXPECT_EQ(handle, nullptr) << kind.name;
        EXPECT_TRUE(log.Contains(kError, fault.message)) << kind.name << ": " << fault.message;
    }
    EXPECT_FALSE(FakeNnxHandle::InstalledIsOpen());
}

INSTANTIATE_TEST_SUITE_P(Files, RuntimeLibraryFault, ::testing::ValuesIn(kLibraryFaults),
                         [](const ::testing::TestParamInfo<LibraryFault>& param) {
                             return param.param.name;
                         });

// A runtime that lacks one of its thirteen functions, for each of them and each handle: the
// handle is refused, or it is made and destroyed with every object released; a frame that needs
// the function fails, and no object is handed on that the runtime did not make.
class MissingFunctionSweep : public ::testing::TestWithParam<const char*> {};

TEST_P(MissingFunctionSweep, RefusedOrReleasesEverything) {
    const std::string function = GetParam();
    KorvelTest::NetRunConfig config;
    KorvelTest::WriteSweepConfigs(config);
    PersistedFiles files;
    ScopedRuntime runtime(ScopedRuntime::Kind::kWithout, function);
    for (const HandleKind& kind : KorvelTest::kSweepHandleKinds) {
        FakeNnxHandle fake;
        ASSERT_TRUE(fake.Loaded());
        KorvelTest::SetSweepOutput(fake);
        const std::string label = kind.name + std::string(" handle without ") + function;
        const std::vector<Step> steps = Drive(fake, kind, label);
        EXPECT_EQ(fake.LiveObjects(), 0U) << label << ": objects outlived the handle";
        EXPECT_EQ(fake.Misuses(), 0U) << label;
        bool refused = false;
        bool framesFailed = false;
        std::string errors;
        for (const Step& step : steps) {
            refused = refused || (step.phase == Phase::kCreate && step.result != 0);
            framesFailed = framesFailed || (step.phase == Phase::FRAME && step.result != 0);
            if (step.result != 0) {
                EXPECT_GT(step.errorLines, 0U) << label << ": a failed step wrote no ERROR line";
            }
            errors += step.errorText;
        }
        const bool teardown = function == "NNTensorBufferDestroy" || function == "NNTensorAipp_destroy" ||
                              function == "NNModelUnload" || function == "NNModelManagerDestroy";
        const bool aippOnly = function == "NNTImageBufferCreate" || function == "NNTensorAipp_create" ||
                              function == "NNTensorAipp_getRawBuffer" ||
                              function == "NNModelManager_runAippModel";
        const bool professional = kind.captureMode == 2;
        const bool needed = aippOnly ? !professional : function != "NNModelRun" || professional;
        if (teardown) {
            EXPECT_TRUE(refused) << label << ": made a handle whose objects could never be released";
        }
        if (needed) {
            EXPECT_TRUE(refused || framesFailed)
                << label << ": everything worked without a function it needs";
            EXPECT_NE(errors.find("failed to load sym " + function), std::string::npos) << label;
        } else {
            EXPECT_FALSE(refused || framesFailed) << label << ": failed without a function it never calls";
        }
        PersistedFiles::RemoveAll();
    }
}

const char* const kRuntimeFunctions[] = {
    "NNModelManagerCreateWithConfig", "NNModelLoadFromFiles",        "NNTensorBufferCreateWithConfig",
    "NNTImageBufferCreate",           "NNTensorBufferGetData",       "NNTensorAipp_create",
    "NNTensorAipp_getRawBuffer",      "NNModelManager_runAippModel", "NNModelRun",
    "NNTensorBufferDestroy",          "NNTensorAipp_destroy",        "NNModelUnload",
    "NNModelManagerDestroy"};

INSTANTIATE_TEST_SUITE_P(Functions, MissingFunctionSweep, ::testing::ValuesIn(kRuntimeFunctions),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param);
                         });

}  // namespace
