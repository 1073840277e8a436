// Handles of different cameras made, run and destroyed in different threads at once, as a camera
// service with several open cameras does. Handles share only read-only tables, the runtime, the
// two persistence files and the dump folder; scripts/tsan.sh runs this program under
// ThreadSanitizer, which reports any other state they share.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "DumpFolder.h"
#include "FakeNnxHandle.h"
#include "Korvel.h"
#include "NetRunConfig.h"
#include "NetRunFrame.h"
#include "PersistedFiles.h"
#include "SweepHandles.h"

namespace {

using KorvelTest::FakeNnxHandle;
using KorvelTest::HandleKind;
using KorvelTest::NetRunFrame;
using KorvelTest::PersistedFiles;

constexpr int kRounds = 4;
constexpr uint32_t kFrames = 20;

struct ThreadResult {
    int created = 0;
    int framesRun = 0;
    int destroyed = 0;
};

// Waits until every thread has arrived, so that their calls overlap.
class StartLine {
public:
    explicit StartLine(int threads) : waiting_(threads) {}
    void Arrive() {
        --waiting_;
        while (waiting_.load() > 0) {
            std::this_thread::yield();
        }
    }

private:
    std::atomic<int> waiting_;
};

void RunCamera(const HandleKind& kind, bool dumps, StartLine& start, ThreadResult& result) {
    NetRunFrame frame(128, 96);
    KorvelOutput output = {};
    KorvelInitInfo init = {};
    init.cameraType = kind.cameraType;
    init.captureMode = kind.captureMode;
    init.dumpEnable = dumps ? 1 : 0;
    start.Arrive();
    for (int round = 0; round < kRounds; ++round) {
        KorvelHandle handle = nullptr;
        if (KorvelCreate(&handle, &init) != 0) {
            continue;
        }
        ++result.created;
        for (uint32_t i = 0; i < kFrames; ++i) {
            KorvelTest::PrepareSweepFrame(frame, kind, i);
            result.framesRun += KorvelProcess(handle, frame.Yuv(), frame.Input(), &output) == 0 ? 1 : 0;
        }
        result.destroyed += KorvelDestroy(&handle) == 0 ? 1 : 0;
    }
}

TEST(Threads, HandlesOfDifferentCamerasRunAtOnce) {
    PersistedFiles files;
    KorvelTest::DumpFolder dumps;
    KorvelTest::NetRunConfig config;
    KorvelTest::WriteSweepConfigs(config);
    FakeNnxHandle fake;
    ASSERT_TRUE(fake.Loaded());
    KorvelTest::SetSweepOutput(fake);

    // Each kind twice, one of the pair writing debug dumps into the shared dump folder.
    std::vector<HandleKind> kinds;
    for (const HandleKind& kind : KorvelTest::kSweepHandleKinds) {
        kinds.push_back(kind);
        kinds.push_back(kind);
    }
    kinds.push_back(HandleKind{"tele", 2, 0});
    StartLine start(static_cast<int>(kinds.size()));
    std::vector<ThreadResult> results(kinds.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < kinds.size(); ++i) {
        threads.emplace_back(RunCamera, std::cref(kinds[i]), i % 2 == 1, std::ref(start),
                             std::ref(results[i]));
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(results[i].created, kRounds) << kinds[i].name << " thread " << i;
        EXPECT_EQ(results[i].framesRun, kRounds * static_cast<int>(kFrames))
            << kinds[i].name << " thread " << i;
        EXPECT_EQ(results[i].destroyed, kRounds) << kinds[i].name << " thread " << i;
    }
    EXPECT_EQ(fake.LiveObjects(), 0U);
    EXPECT_EQ(fake.Misuses(), 0U);
    EXPECT_TRUE(PersistedFiles::Strays().empty()) << "a temporary file was left in the data folder";
}

}  // namespace
