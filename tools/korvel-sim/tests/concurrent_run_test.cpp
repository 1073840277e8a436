// Runs share the device tree: a run with --config must never hand its override to a run that
// creates its handle meanwhile, and the installed files are the originals once both are done.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "ConfigOverride.h"
#include "ScratchDir.h"
#include "SimRun.h"

namespace KorvelSimTest {
namespace {

namespace fs = std::filesystem;

// The installed file of `network` with its gainCurve halved: curves visibly different.
std::string WithHalfGain(uint32_t network) {
    const fs::path installed = fs::path(KorvelSim::DeviceConfigDir()) / KorvelSim::NetworkConfigName(network);
    std::istringstream in(ReadText(installed));
    std::string text;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("gainCurve = ", 0) == 0) {
            line = "gainCurve = " + std::to_string(std::stod(line.substr(12)) / 2);
        }
        text += (text.empty() ? "" : "\n") + line;
    }
    return text;
}

std::vector<std::string> TmsColumns(const fs::path& csv) {
    std::vector<std::string> rows;
    for (const std::vector<std::string>& row : ReadCsv(csv)) {
        std::string tms;
        for (size_t i = 6; i < row.size() && i < 6 + 65; ++i) {
            tms += row[i] + ",";
        }
        rows.push_back(tms);
    }
    return rows;
}

TEST(ConcurrentRuns, ARunWithoutConfigNeverReadsAnotherRunsOverride) {
    KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE();
    const fs::path dir = ScratchDir("concurrent");
    std::vector<std::string> overrideArgs;
    for (uint32_t network : {0u, 1u}) {
        const fs::path file = dir / ("half" + std::to_string(network) + ".txt");
        std::ofstream(file, std::ios::binary) << WithHalfGain(network);
        overrideArgs.push_back("--config");
        overrideArgs.push_back(std::to_string(network) + "=" + file.string());
    }
    const std::vector<std::string> plain = {"--size", "320x180", "--frames", "60", "--quiet"};
    auto with = [](std::vector<std::string> args, const std::vector<std::string>& more) {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const fs::path configDir = KorvelSim::DeviceConfigDir();
    const std::string original0 = ReadText(configDir / KorvelSim::NetworkConfigName(0));

    // Reference curves of both settings, each run alone.
    ASSERT_EQ(RunSim(with(plain, {"--out", (dir / "plain").string()}), dir / "r1").exitCode, 0);
    ASSERT_EQ(
        RunSim(with(with(plain, overrideArgs), {"--out", (dir / "half").string()}), dir / "r2").exitCode, 0);
    ASSERT_NE(TmsColumns(dir / "plain/curves.csv"), TmsColumns(dir / "half/curves.csv"));

    // A long run with the override; a plain run starts while it is under way.
    SimResult longRun;
    std::thread first([&] {
        longRun = RunSim(with(overrideArgs, {"--size", "960x540", "--frames", "300", "--tone-video", "avi",
                                             "--quiet", "--out", (dir / "long").string()}),
                         dir / "r3");
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const SimResult during = RunSim(with(plain, {"--out", (dir / "during").string()}), dir / "r4");
    const bool overlapped = !fs::exists(dir / "long/curves.csv");
    first.join();
    EXPECT_EQ(longRun.exitCode, 0) << longRun.err;
    EXPECT_EQ(during.exitCode, 0) << during.err;
    EXPECT_TRUE(overlapped) << "the long run ended before the second one did; the test proves nothing";
    EXPECT_EQ(TmsColumns(dir / "during/curves.csv"), TmsColumns(dir / "plain/curves.csv"));
    EXPECT_EQ(ReadText(configDir / KorvelSim::NetworkConfigName(0)), original0);
    EXPECT_FALSE(
        fs::exists(KorvelSim::SavedConfigPath((configDir / KorvelSim::NetworkConfigName(0)).string())));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace KorvelSimTest
