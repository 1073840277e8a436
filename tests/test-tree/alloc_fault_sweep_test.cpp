// Allocation failure swept, not sampled: the Nth allocation of the library fails, for N = 1, 2, ...
// until a run of creation, ten frames and destroy completes without reaching N, for a normal, a
// front and a professional handle. Every run must end without a crash or a leak (the address
// sanitizer build checks both), a failed step must say so with a non-zero result and an ERROR
// line, a failed frame must leave the output curves alone, a failed destroy must leave the handle
// for another try, no runtime object may outlive the run and a later creation must succeed.
//
// The failures come from operator new, replaced in this program with a countdown. The runtime
// double's own bookkeeping is never failed: a real runtime's allocations are not the library's.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "FakeNnxHandle.h"
#include "Korvel.h"
#include "NetRunConfig.h"
#include "NetRunFrame.h"
#include "PersistedFiles.h"
#include "SweepHandles.h"
#include "hilog/host_log.h"

namespace {

// Set while a library call runs; allocations are counted and the one numbered failAt fails.
std::atomic<bool> g_armed{false};
std::atomic<long> g_allocations{0};
std::atomic<long> g_failAt{0};
std::atomic<bool> g_failed{false};
int (*g_inRuntimeDouble)() = nullptr;

void* Allocate(size_t size) {
    if (g_armed.load(std::memory_order_relaxed) &&
        (g_inRuntimeDouble == nullptr || g_inRuntimeDouble() == 0) &&
        ++g_allocations == g_failAt.load(std::memory_order_relaxed)) {
        g_failed = true;
        return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}

// Error lines of the library, counted without allocating.
std::atomic<int> g_errorLines{0};
void CountErrors(void*, int level, const char*, const char*) {
    if (level >= 6) {
        ++g_errorLines;
    }
}

}  // namespace

// These are the replacements of the global operators, so what they allocate is theirs to free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(size_t size) {
    if (void* block = Allocate(size)) {
        return block;
    }
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    if (void* block = Allocate(size)) {
        return block;
    }
    throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

using KorvelTest::FakeNnxHandle;
using KorvelTest::HandleKind;
using KorvelTest::NetRunConfig;
using KorvelTest::NetRunFrame;
using KorvelTest::PersistedFiles;

// Runs one library call armed; true when the call saw its injected failure.
template <typename Call>
KorvelResult Armed(Call call, bool& failedHere, int& errorLines) {
    const bool before = g_failed;
    const int errorsBefore = g_errorLines;
    g_armed = true;
    const KorvelResult result = call();
    g_armed = false;
    failedHere = g_failed && !before;
    errorLines = g_errorLines - errorsBefore;
    return result;
}

KorvelInitInfo InitFor(const HandleKind& kind) {
    KorvelInitInfo init = {};
    init.cameraType = kind.cameraType;
    init.captureMode = kind.captureMode;
    init.rawWidth = 4000;
    init.rawHeight = 3000;
    return init;
}

class AllocFaultSweep : public ::testing::TestWithParam<HandleKind> {
protected:
    void SetUp() override {
        ASSERT_TRUE(fake.Loaded());
        void* double_ = dlopen(FakeNnxHandle::InstalledPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(double_, nullptr);
        g_inRuntimeDouble = reinterpret_cast<int (*)()>(dlsym(double_, "FakeNnx_InCall"));
        (void)dlclose(double_);
        ASSERT_NE(g_inRuntimeDouble, nullptr);
        KorvelTest::WriteSweepConfigs(config);
        previousLevel = HostLogGetMinLevel();
        HostLogSetMinLevel(6);
        HostLogSetSink(&CountErrors, nullptr);
    }
    void TearDown() override {
        HostLogSetSink(nullptr, nullptr);
        HostLogSetMinLevel(previousLevel);
        g_failAt = 0;
        g_inRuntimeDouble = nullptr;
    }

    // One run with the Nth allocation failing; false once the run never reached N.
    bool RunWithFailureAt(long n, const HandleKind& kind);
    void ExpectRuntimeClean(long n, const char* step) {
        EXPECT_EQ(fake.LiveObjects(), 0U) << "N = " << n << ", after " << step;
        EXPECT_EQ(fake.Misuses(), 0U) << "N = " << n << ", after " << step;
    }
    void ExpectLaterCreationWorks(long n, const HandleKind& kind) {
        fake.Reset();
        const KorvelInitInfo init = InitFor(kind);
        KorvelHandle handle = nullptr;
        ASSERT_EQ(KorvelCreate(&handle, &init), 0U) << "N = " << n << ": creation after the failure";
        ASSERT_EQ(KorvelDestroy(&handle), 0U) << "N = " << n;
        ExpectRuntimeClean(n, "the later creation");
    }

    FakeNnxHandle fake;
    NetRunConfig config;
    PersistedFiles files;
    int previousLevel = 4;
};

bool AllocFaultSweep::RunWithFailureAt(long n, const HandleKind& kind) {
    PersistedFiles::RemoveAll();
    fake.Reset();
    KorvelTest::SetSweepOutput(fake);
    NetRunFrame frame(128, 96);
    KorvelOutput output = {};
    const KorvelInitInfo init = InitFor(kind);
    g_allocations = 0;
    g_failed = false;
    g_failAt = n;

    bool failedHere = false;
    int errors = 0;
    KorvelHandle handle = nullptr;
    KorvelResult result = Armed([&] { return KorvelCreate(&handle, &init); }, failedHere, errors);
    if (result != 0) {
        EXPECT_TRUE(failedHere) << "N = " << n << ": creation failed without a failed allocation";
        EXPECT_GT(errors, 0) << "N = " << n << ": creation failed without an ERROR line";
        EXPECT_EQ(handle, nullptr) << "N = " << n;
        ExpectRuntimeClean(n, "the failed creation");
        ExpectLaterCreationWorks(n, kind);
        return true;
    }
    EXPECT_FALSE(failedHere) << "N = " << n << ": creation hid a failed allocation";
    bool failedBefore = false;
    bool allFramesRan = true;
    for (uint32_t i = 0; i < 10; ++i) {
        KorvelTest::PrepareSweepFrame(frame, kind, i);
        std::memset(&output.ltmCurves, 0xA5, sizeof(output.ltmCurves));
        const KorvelLtmCurves before = output.ltmCurves;
        result = Armed([&] { return KorvelProcess(handle, frame.Yuv(), frame.Input(), &output); }, failedHere,
                       errors);
        if (result != 0) {
            EXPECT_TRUE(failedHere) << "N = " << n << ": frame " << i << " failed without a failed allocation"
                                    << (failedBefore ? " (after an earlier one)" : "");
            EXPECT_GT(errors, 0) << "N = " << n << ": frame " << i << " failed without an ERROR line";
            EXPECT_EQ(std::memcmp(&before, &output.ltmCurves, sizeof(before)), 0)
                << "N = " << n << ": failed frame " << i << " wrote the curves";
        } else {
            EXPECT_FALSE(failedHere) << "N = " << n << ": frame " << i << " hid a failed allocation";
        }
        failedBefore = failedBefore || failedHere;
        allFramesRan = allFramesRan && result == 0;
    }
    const KorvelHandle alive = handle;
    result = Armed([&] { return KorvelDestroy(&handle); }, failedHere, errors);
    if (result != 0) {
        EXPECT_TRUE(failedHere) << "N = " << n << ": destroy failed without a failed allocation";
        EXPECT_EQ(handle, alive) << "N = " << n << ": a failed destroy dropped the handle";
        EXPECT_EQ(KorvelDestroy(&handle), 0U) << "N = " << n << ": destroy after the failed one";
    } else {
        EXPECT_EQ(handle, nullptr);
    }
    ExpectRuntimeClean(n, "destroy");
    const bool reached = g_failed;
    if (reached) {
        ExpectLaterCreationWorks(n, kind);
    } else {
        // The run that no failure reached is the plain one: every step of it must work.
        EXPECT_TRUE(allFramesRan) << "N = " << n << ": a frame failed without any failed allocation";
        EXPECT_EQ(result, 0U) << "N = " << n << ": destroy failed without any failed allocation";
    }
    return reached;
}

TEST_P(AllocFaultSweep, EveryAllocationOfCreateFramesDestroy) {
    const HandleKind& kind = GetParam();
    long n = 1;
    while (RunWithFailureAt(n, kind) && !HasFailure()) {
        ++n;
    }
    RecordProperty("runs", static_cast<int>(n));
    std::printf("%s handle: %ld runs\n", kind.name, n);
}

INSTANTIATE_TEST_SUITE_P(Handles, AllocFaultSweep, ::testing::ValuesIn(KorvelTest::kSweepHandleKinds),
                         [](const ::testing::TestParamInfo<HandleKind>& param) { return param.param.name; });

}  // namespace
