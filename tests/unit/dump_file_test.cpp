#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "diag/DumpFile.h"

namespace {

// Two handles that dump the same frame number in the same second make files of one name at once.
// Each may remove the other's fresh file between its own remove and create: every dump must still
// be made, the last writer winning.
TEST(DumpFile, HandlesDumpingOneNameAtOnceAllGetTheirFile) {
    char folder[] = "/tmp/korvel_dump_file_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/korVel_same_name.yaml";
    constexpr int kThreads = 4;
    constexpr int kDumpsEach = 3000;
    std::atomic<int> failed{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            while (!go.load()) {
            }
            for (int i = 0; i < kDumpsEach; ++i) {
                KorvelSpace::DumpFile file(path);
                const char text[] = "frame";
                if (!file.IsOpen() || !file.Write(text, sizeof text) || !file.Close()) {
                    failed.fetch_add(1);
                }
            }
        });
    }
    go.store(true);
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failed.load(), 0);
    (void)unlink(path.c_str());
    (void)rmdir(folder);
}

}  // namespace
