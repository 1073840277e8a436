// The runtime library loader and call layer against the installed runtime double: opening by the
// fixed path only, lookups remembered (misses too), a failed call for a function that cannot be
// had, one handle per wrapper.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FakeNnxHandle.h"
#include "LogCapture.h"
#include "NetRunConfig.h"
#include "NetRunHandle.h"
#include "nnrt/KorvelLibWrapper.h"
#include "nnrt/NNModelInterface.h"

namespace {

using KorvelSpace::KorvelLibWrapper;
using KorvelSpace::NNModelInterface;
using KorvelTest::FakeNnxHandle;
using KorvelTest::LogCapture;
using KorvelTest::NetRunConfig;
using KorvelTest::NetRunHandle;
using KorvelTest::ScopedRuntime;

constexpr int kDebug = 3;
constexpr int kError = 6;

size_t CountLines(const LogCapture& log, int level, const std::string& fragment) {
    size_t count = 0;
    for (const auto& line : log.Lines()) {
        count += line.level == level && line.text().find(fragment) != std::string::npos ? 1 : 0;
    }
    return count;
}

class LibWrapper : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(FakeNnxHandle::InstalledIsOpen()) << "an earlier test kept the runtime open";
    }
    void TearDown() override {
        EXPECT_FALSE(FakeNnxHandle::InstalledIsOpen()) << "a wrapper did not close its handle";
    }
};

TEST_F(LibWrapper, MissingLibraryFailsEveryCallAndIsRetriedEveryCall) {
    ScopedRuntime missing(ScopedRuntime::Kind::kMissing);
    NNModelInterface nn;
    LogCapture log;
    NNModelManagerConfig config{};
    EXPECT_EQ(nn.NNModelManagerCreateWithConfig(&config), nullptr);
    EXPECT_EQ(nn.NNModelUnload(nullptr), NN_ERROR_UNRESOLVED);
    nn.NNModelManagerDestroy(nullptr);
    const std::string invalid = "invalid mLibName '" + FakeNnxHandle::InstalledPath() + "' to gen realpath";
    EXPECT_EQ(CountLines(log, kError, invalid), 3U);
    EXPECT_EQ(CountLines(log, kError, "Invoke(), failed to load sym NNModelManagerCreateWithConfig : "), 1U);
    EXPECT_EQ(CountLines(log, kError, "Invoke(), failed to load sym NNModelUnload : "), 1U);
    EXPECT_EQ(CountLines(log, kError, "Invoke(), failed to load sym NNModelManagerDestroy : "), 1U);
}

// A failed open caches nothing: once the library is there, the same wrapper reaches it.
TEST_F(LibWrapper, OpensLaterWhenTheLibraryAppears) {
    auto nn = std::make_unique<NNModelInterface>();
    NNModelManagerConfig config{};
    {
        ScopedRuntime missing(ScopedRuntime::Kind::kMissing);
        EXPECT_EQ(nn->NNModelManagerCreateWithConfig(&config), nullptr);
    }
    FakeNnxHandle fake;
    ASSERT_TRUE(fake.Loaded());
    NNModelManager* manager = nn->NNModelManagerCreateWithConfig(&config);
    EXPECT_NE(manager, nullptr);
    EXPECT_EQ(nn->NNModelUnload(manager), NN_ERROR_NONE);
    nn->NNModelManagerDestroy(manager);
    EXPECT_EQ(fake.LiveObjects(), 0U);
    EXPECT_EQ(fake.Misuses(), 0U);
    nn.reset();
}

TEST_F(LibWrapper, SymlinkedLibraryIsRefused) {
    ScopedRuntime link(ScopedRuntime::Kind::kSymlink);
    KorvelLibWrapper wrapper;
    LogCapture log;
    EXPECT_EQ(wrapper.GetHandle(), nullptr);
    EXPECT_EQ(wrapper.Invoke<NNModelManager*>("NNModelManagerCreateWithConfig", nullptr), nullptr);
    EXPECT_TRUE(log.Contains(kError, "Unexpected mLibName's realpath '" + FakeNnxHandle::InstalledPath() +
                                         ".target' is not the same as mLibName '" +
                                         FakeNnxHandle::InstalledPath() + "'"));
    EXPECT_FALSE(FakeNnxHandle::InstalledIsOpen());
    EXPECT_FALSE(log.Contains(kDebug, "success to load lib"));
}

// The partial build has no NNModelManagerCreateWithConfig and no NNModelRun.
TEST_F(LibWrapper, MissingFunctionIsRememberedAndFailsItsCall) {
    ScopedRuntime partial(ScopedRuntime::Kind::kPartial);
    NNModelInterface nn;
    LogCapture log;
    NNModelManagerConfig config{};
    EXPECT_EQ(nn.NNModelManagerCreateWithConfig(&config), nullptr);
    // A missing function with a code result fails: success would let a caller use an output that
    // no run wrote.
    EXPECT_EQ(nn.NNModelRun(nullptr, "m", nullptr, 1, nullptr, 1, 0), NN_ERROR_UNRESOLVED);
    EXPECT_EQ(nn.NNModelRun(nullptr, "m", nullptr, 1, nullptr, 1, 0), NN_ERROR_UNRESOLVED);
    // Present functions are still called: the double refuses the null manager with 1.
    EXPECT_EQ(nn.NNModelUnload(nullptr), 1);

    const std::string miss = "Invoke(), failed to load sym NNModelRun : ";
    ASSERT_EQ(CountLines(log, kError, miss), 2U);
    std::vector<std::string> missLines;
    for (const auto& line : log.Lines()) {
        if (line.text().find(miss) != std::string::npos) {
            missLines.push_back(line.text());
        }
    }
    // The first miss carries the loader's text; the second one was not asked of the loader again.
    EXPECT_GT(missLines[0].size(), missLines[0].find(miss) + miss.size());
    EXPECT_EQ(missLines[1].substr(missLines[1].size() - miss.size()), miss);
    EXPECT_EQ(CountLines(log, kDebug, "GetHandle(), success to load lib " + FakeNnxHandle::InstalledPath()),
              1U);
}

TEST_F(LibWrapper, LookupsAreRememberedPerName) {
    ScopedRuntime partial(ScopedRuntime::Kind::kPartial);
    KorvelLibWrapper wrapper;
    void* unload = wrapper.PreFetchFunction("NNModelUnload");
    EXPECT_NE(unload, nullptr);
    EXPECT_EQ(wrapper.PreFetchFunction("NNModelUnload"), unload);
    EXPECT_EQ(wrapper.PreFetchFunction("NNModelRun"), nullptr);
    EXPECT_EQ(wrapper.PreFetchFunction("NNModelRun"), nullptr);
    EXPECT_EQ(wrapper.GetHandle(), wrapper.GetHandle());
}

// A runtime that references a function no library defines is refused when it is opened: bound
// lazily it would load, and the first frame's run would end the camera service.
TEST_F(LibWrapper, RuntimeWithAnUnresolvedReferenceIsRefusedAtLoad) {
    ScopedRuntime unresolved(ScopedRuntime::Kind::kUnresolved);
    {
        KorvelLibWrapper wrapper;
        LogCapture log;
        EXPECT_EQ(wrapper.GetHandle(), nullptr);
        EXPECT_TRUE(
            log.Contains(kError, "GetHandle(), failed to load lib " + FakeNnxHandle::InstalledPath()));
        EXPECT_TRUE(log.Contains(kError, "FakeNnx_DefinedNowhere"));
    }
    NetRunConfig config;
    config.Write(0, {});
    config.Write(1, {});
    NetRunHandle handle;
    EXPECT_EQ(handle.created, 1U);
}

// Each wrapper opens and closes its own handle; closing one leaves the other working.
TEST_F(LibWrapper, TwoWrappersOwnTheirHandles) {
    auto first = std::make_unique<NNModelInterface>();
    auto second = std::make_unique<KorvelLibWrapper>();
    NNModelManagerConfig config{};
    NNModelManager* manager = first->NNModelManagerCreateWithConfig(&config);
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(second->GetHandle(), nullptr);
    first->NNModelManagerDestroy(manager);
    first.reset();
    EXPECT_TRUE(FakeNnxHandle::InstalledIsOpen());
    EXPECT_EQ(second->Invoke<NNErrorCode>("NNModelUnload", static_cast<const NNModelManager*>(nullptr)), 1);
    second.reset();
}

}  // namespace
