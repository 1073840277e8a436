// --replay on dump folders that the library wrote on the host: the reproduced curves against the
// records of the run that dumped them, and damaged folders.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <thread>

#include "ScratchDir.h"
#include "SimRun.h"

namespace KorvelSimTest {
namespace {

namespace fs = std::filesystem;

constexpr size_t kFrameColumn = 0;
constexpr size_t kNetworkColumn = 2;
constexpr size_t kCurvesBegin = 6;
constexpr size_t kCurvesEnd = 6 + 65 + 17 + 17;
constexpr size_t kSourceColumn = kCurvesEnd + 1;  // after the time column
constexpr int kFrames = 6;

using Row = std::vector<std::string>;

fs::path DumpFolderOfTree() { return fs::path(KORVEL_SIM_DEVICE_ROOT) / "data/vendor/camera/img"; }

std::vector<std::string> Curves(const Row& row) {
    return row.size() < kCurvesEnd
               ? std::vector<std::string>{}
               : std::vector<std::string>(row.begin() + kCurvesBegin, row.begin() + kCurvesEnd);
}

// Rows of a curves.csv by frame number (the header left out).
std::map<std::string, Row> ByFrame(const std::vector<Row>& rows) {
    std::map<std::string, Row> frames;
    for (size_t i = 1; i < rows.size(); ++i) {
        frames[rows[i].at(kFrameColumn)] = rows[i];
    }
    return frames;
}

fs::path FindDump(const fs::path& folder, const std::string& frameMark, const std::string& ending) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(frameMark) != std::string::npos && name.size() >= ending.size() &&
            name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
            return entry.path();
        }
    }
    return {};
}

// One recorded run: the program's curves and the dump folder its library wrote.
struct Recording {
    std::map<std::string, Row> rows;
    fs::path dumps;
    fs::path meta;
};

// Lines of metadata: `first` for frame 0 when given, `line` for every other frame.
void WriteMeta(const fs::path& path, const std::string& line, const std::string& first) {
    std::ofstream out(path);
    for (int i = 0; i < kFrames * 4; ++i) {
        out << (i == 0 && !first.empty() ? first : line) << '\n';
    }
}

// Runs the program with dumps on and moves the dumps out of the device tree. Each recording starts
// in a second of its own, so that two recordings' dump names never meet.
Recording Record(const fs::path& dir, const std::vector<std::string>& options, const std::string& metaLine,
                 int frames = kFrames, const std::string& firstLine = "") {
    const std::time_t start = std::time(nullptr);
    while (std::time(nullptr) == start) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    fs::create_directories(dir);
    Recording recording{{}, dir / "dumps", dir / "meta.jsonl"};
    WriteMeta(recording.meta, metaLine, firstLine);
    for (const auto& entry : fs::directory_iterator(DumpFolderOfTree())) {
        fs::remove(entry.path());
    }
    // An exposure sweep of a photograph: every frame differs from the one before.
    std::vector<std::string> args = {"--dump",
                                     "--image",
                                     (dir.parent_path() / "photo.png").string(),
                                     "--frames",
                                     std::to_string(frames),
                                     "--size",
                                     "640x360",
                                     "--meta",
                                     recording.meta.string(),
                                     "--out",
                                     (dir / "run").string()};
    args.insert(args.end(), options.begin(), options.end());
    const SimResult run = RunSim(args, dir);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    fs::create_directories(recording.dumps);
    for (const auto& entry : fs::directory_iterator(DumpFolderOfTree())) {
        fs::rename(entry.path(), recording.dumps / entry.path().filename());
    }
    recording.rows = ByFrame(ReadCsv(dir / "run" / "curves.csv"));
    return recording;
}

struct Replayed {
    SimResult result;
    std::vector<Row> rows;  // header left out
};

Replayed Replay(const fs::path& dumps, const fs::path& out, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"--replay", dumps.string(), "--out", out.string(), "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    Replayed replayed{RunSim(args, out.parent_path() / (out.filename().string() + "-log")), {}};
    std::vector<Row> rows = ReadCsv(out / "curves.csv");
    if (!rows.empty()) {
        replayed.rows.assign(rows.begin() + 1, rows.end());
    }
    return replayed;
}

// Every replayed row of `rows` (but `except`) equals the record of its frame, and is marked so.
void ExpectRecords(const std::vector<Row>& rows, const Recording& recording, const std::string& except = "") {
    size_t checked = 0;
    for (const Row& row : rows) {
        const std::string& frame = row.at(kFrameColumn);
        if (frame == except) {
            continue;
        }
        ASSERT_EQ(recording.rows.count(frame), 1U) << "frame " << frame;
        const Row& record = recording.rows.at(frame);
        EXPECT_EQ(row.at(kNetworkColumn), record.at(kNetworkColumn)) << "frame " << frame;
        EXPECT_EQ(Curves(row), Curves(record)) << "frame " << frame;
        EXPECT_EQ(row.at(kSourceColumn), "record") << "frame " << frame;
        ++checked;
    }
    EXPECT_GT(checked, 0U);
}

struct Network {
    const char* name;
    std::vector<std::string> options;
    std::string meta;
    const char* reference;  // what the reference check says of every run
};

// The four networks on the host runtime, each with singleFrame set; dark frames with dr given.
const Network kNetworks[] = {
    {"net0", {"--mode", "8"}, R"({"singleFrame": 1, "aeLV": 250})", "equal"},
    {"net1",
     {},
     R"({"singleFrame": 1, "aiType": 1, "aeLV": 60, "dr": 300, "faceRect": [[400, 300, 900, 900]]})",
     "equal"},
    {"net3", {"--camera", "4"}, R"({"singleFrame": 1, "aeLV": 40, "dr": 300})", "equal"},
    // The image input of network 4 holds floats; its dump keeps only some of their bytes.
    {"net4", {"--mode", "2"}, R"({"singleFrame": 1, "aeLV": 60, "dr": 300})", "image input not in the dump"},
};

class ReplayRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (KORVEL_SIM_DEVICE_ROOT[0] == '\0') {
            return;
        }
        sDir = ScratchDir("replay");
        cv::Mat photo(360, 640, CV_8UC3);
        cv::randu(photo, cv::Scalar::all(0), cv::Scalar::all(255));
        cv::GaussianBlur(photo, photo, cv::Size(0, 0), 9.0);
        cv::imwrite((sDir / "photo.png").string(), photo);
        for (const Network& network : kNetworks) {
            sRecordings[network.name] = Record(sDir / network.name, network.options, network.meta);
        }
    }
    static void TearDownTestSuite() {
        if (!sDir.empty()) {
            fs::remove_all(sDir);
        }
    }
    void SetUp() override { KORVEL_SIM_SKIP_WITHOUT_DEVICE_TREE(); }

    // A copy of a recording's dumps to damage.
    static fs::path CopyDumps(const std::string& network, const std::string& name) {
        const fs::path copy = sDir / "cases" / name;
        fs::remove_all(copy);
        fs::create_directories(copy);
        fs::copy(sRecordings.at(network).dumps, copy);
        return copy;
    }

    static inline fs::path sDir;
    static inline std::map<std::string, Recording> sRecordings;
};

TEST_F(ReplayRun, EveryNetworkReproducesItsOutputRecordsBitForBit) {
    for (const Network& network : kNetworks) {
        SCOPED_TRACE(network.name);
        const Recording& recording = sRecordings.at(network.name);
        // net0 runs in daylight, where cooking reads no dr: --single-frame alone is enough there.
        const bool daylight = std::string(network.name) == "net0";
        const Replayed replayed =
            Replay(recording.dumps, sDir / network.name / "replay",
                   daylight ? std::vector<std::string>{"--single-frame"}
                            : std::vector<std::string>{"--meta", recording.meta.string()});
        EXPECT_EQ(replayed.result.exitCode, 0) << replayed.result.err;
        EXPECT_EQ(replayed.rows.size(), static_cast<size_t>(kFrames));
        ExpectRecords(replayed.rows, recording);
        const std::vector<Row> checks = ReadCsv(sDir / network.name / "replay" / "reference.csv");
        ASSERT_EQ(checks.size(), static_cast<size_t>(kFrames + 1));
        for (size_t i = 1; i < checks.size(); ++i) {
            EXPECT_EQ(checks[i].at(2).rfind(network.reference, 0), 0U) << checks[i].at(2);
            if (std::string(network.reference) == "equal") {
                EXPECT_EQ(checks[i].at(3), "0") << "largest output difference";
                EXPECT_EQ(checks[i].at(5), "0") << "largest curve difference";
            }
        }
    }
}

TEST_F(ReplayRun, DarkFramesWithoutDrAreMarkedInsteadOfGuessed) {
    const Recording& recording = sRecordings.at("net4");
    const Replayed replayed = Replay(recording.dumps, sDir / "net4" / "no-dr", {"--single-frame"});
    EXPECT_EQ(replayed.result.exitCode, 1);
    ASSERT_EQ(replayed.rows.size(), static_cast<size_t>(kFrames));
    for (const Row& row : replayed.rows) {
        EXPECT_EQ(row.at(kSourceColumn), "dr unknown");
        EXPECT_EQ(row.at(kCurvesBegin), "") << "no curves from a guessed dr";
    }
}

// A filtered clip: the dumped runs replay as the sets the library cooked, which are the records of
// the same clip run with singleFrame set.
TEST_F(ReplayRun, FilteredClipReplaysAsTheCookedSets) {
    // A steady exposure held still: the filter weight drops and the network runs on period frames.
    const std::string still =
        R"("aeLV": 60, "dr": 300, "motion": 0, "stable": 2, "expo": 10000, "gain": 256, "shortExpo": 2500, "shortGain": 256)";
    const Recording filtered = Record(sDir / "filtered", {}, "{" + still + "}", 24);
    const Recording single = Record(sDir / "single", {}, R"({"singleFrame": 1, )" + still + "}", 24);
    const Replayed replayed =
        Replay(filtered.dumps, sDir / "filtered" / "replay", {"--meta", filtered.meta.string()});
    EXPECT_EQ(replayed.result.exitCode, 0) << replayed.result.err;
    ASSERT_FALSE(replayed.rows.empty());
    EXPECT_LT(replayed.rows.size(), 24U) << "a still clip runs the network on period frames only";
    bool filteringShows = false;
    for (const Row& row : replayed.rows) {
        const std::string& frame = row.at(kFrameColumn);
        EXPECT_EQ(row.at(kSourceColumn), "cooked");
        EXPECT_EQ(Curves(row), Curves(single.rows.at(frame))) << "frame " << frame;
        filteringShows = filteringShows || Curves(row) != Curves(filtered.rows.at(frame));
    }
    EXPECT_TRUE(filteringShows) << "the clip does not exercise the filter";
}

// The tele camera decides its moon mode on its first moon run and keeps it: the replay carries that
// decision from the first dumped run on, so a folder without that run replays another mode.
TEST_F(ReplayRun, MoonDecisionCarriesFromTheFirstDumpedRun) {
    const std::string moon = R"({"singleFrame": 1, "aiType": 115, "aeLV": 60, "dr": 300})";
    const std::string darkFirst = R"({"singleFrame": 1, "aiType": 115, "aeLV": 10, "dr": 300})";
    const Recording recording = Record(sDir / "moon", {"--camera", "2"}, moon, kFrames, darkFirst);
    const Replayed whole =
        Replay(recording.dumps, sDir / "moon" / "replay", {"--meta", recording.meta.string()});
    EXPECT_EQ(whole.result.exitCode, 0) << whole.result.err;
    ExpectRecords(whole.rows, recording);

    for (const auto& entry : fs::directory_iterator(recording.dumps)) {
        if (entry.path().filename().string().find("_f0_") != std::string::npos) {
            fs::remove(entry.path());
        }
    }
    const Replayed later =
        Replay(recording.dumps, sDir / "moon" / "later", {"--meta", recording.meta.string()});
    ASSERT_EQ(later.rows.size(), static_cast<size_t>(kFrames - 1));
    for (const Row& row : later.rows) {
        EXPECT_NE(Curves(row), Curves(recording.rows.at(row.at(kFrameColumn))))
            << "frame " << row.at(kFrameColumn);
    }
}

TEST_F(ReplayRun, ChangedOutputTensorGivesThatTensorsCurves) {
    const Recording& recording = sRecordings.at("net1");
    ASSERT_NE(Curves(recording.rows.at("2")), Curves(recording.rows.at("4")));
    const fs::path dumps = CopyDumps("net1", "changed");
    // Frames 2 and 4 share their records, so frame 2 with frame 4's output must cook frame 4's curves.
    fs::copy_file(FindDump(dumps, "_f4_", ".odat"), FindDump(dumps, "_f2_", ".odat"),
                  fs::copy_options::overwrite_existing);
    const Replayed replayed =
        Replay(dumps, sDir / "cases" / "changed-out", {"--meta", recording.meta.string()});
    // The reference model, run on frame 2's inputs, tells the changed output apart.
    EXPECT_EQ(replayed.result.exitCode, 1);
    const std::vector<std::string> lines = SimLines(replayed.result.err);
    ASSERT_EQ(lines.size(), 1U) << replayed.result.err;
    EXPECT_NE(lines[0].find(FindDump(dumps, "_f2_", ".odat").filename().string() +
                            ": the device's output differs from the reference model's"),
              std::string::npos)
        << lines[0];
    ExpectRecords(replayed.rows, recording, "2");
    for (const Row& row : replayed.rows) {
        if (row.at(kFrameColumn) == "2") {
            EXPECT_EQ(Curves(row), Curves(recording.rows.at("4")));
        }
    }
}

// Each damage is named on one line with its file, and the other runs still replay exactly.
TEST_F(ReplayRun, DamagedFoldersNameTheFileAndReplayTheRest) {
    struct Damage {
        const char* name;
        std::string brokenFrame;                         // empty: every run replays
        std::function<fs::path(const fs::path&)> apply;  // returns the file the message must name
    };
    const std::vector<Damage> damages = {
        {"truncated", "1",
         [](const fs::path& dumps) {
             const fs::path file = FindDump(dumps, "_f1_", ".odat");
             fs::resize_file(file, 100);
             return file;
         }},
        {"no-info", "3",
         [](const fs::path& dumps) {
             const fs::path file = FindDump(dumps, "_f3_", "_CTmcInfo.yaml");
             fs::remove(file);
             return file;
         }},
        {"torn-info", "5",
         [](const fs::path& dumps) {
             const fs::path file = FindDump(dumps, "_f5_", "_CTmcInfo.yaml");
             fs::resize_file(file, fs::file_size(file) / 2);
             return file;
         }},
        {"foreign", "",
         [](const fs::path& dumps) {
             std::ofstream(dumps / "notes.txt") << "collected on Tuesday\n";
             return dumps / "notes.txt";
         }},
    };
    const Recording& recording = sRecordings.at("net1");
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        const fs::path dumps = CopyDumps("net1", damage.name);
        const std::string file = damage.apply(dumps).filename().string();
        const Replayed replayed = Replay(dumps, sDir / "cases" / (std::string(damage.name) + "-out"),
                                         {"--meta", recording.meta.string()});
        EXPECT_EQ(replayed.result.exitCode, 1);
        const std::vector<std::string> lines = SimLines(replayed.result.err);
        ASSERT_EQ(lines.size(), 1U) << replayed.result.err;
        EXPECT_NE(lines[0].find(file), std::string::npos) << lines[0];
        ExpectRecords(replayed.rows, recording, damage.brokenFrame);
        EXPECT_EQ(replayed.rows.size(), static_cast<size_t>(kFrames));
        for (const Row& row : replayed.rows) {
            if (row.at(kFrameColumn) == damage.brokenFrame) {
                EXPECT_EQ(row.at(kSourceColumn), "not replayed");
            }
        }
    }
}

TEST_F(ReplayRun, TwoHandlesInOneFolderReplayEachFromItsOwnRuns) {
    const fs::path dumps = CopyDumps("net1", "two-handles");
    fs::copy(sRecordings.at("net3").dumps, dumps);
    const Recording& main = sRecordings.at("net1");
    const Recording& front = sRecordings.at("net3");
    // One metadata file serves both: their frames carry the same dr and singleFrame.
    const Replayed replayed =
        Replay(dumps, sDir / "cases" / "two-handles-out", {"--meta", main.meta.string()});
    EXPECT_EQ(replayed.result.exitCode, 0) << replayed.result.err;
    ASSERT_EQ(replayed.rows.size(), static_cast<size_t>(2 * kFrames));
    // Ordered by time text: the main camera's handle was recorded first.
    std::vector<Row> first(replayed.rows.begin(), replayed.rows.begin() + kFrames);
    std::vector<Row> second(replayed.rows.begin() + kFrames, replayed.rows.end());
    ExpectRecords(first, main);
    ExpectRecords(second, front);
}

}  // namespace
}  // namespace KorvelSimTest

namespace KorvelSimTest {
namespace {

// A copy of the installed configuration of network `network` with `from` replaced by `to`.
fs::path ChangedConfig(const fs::path& dir, uint32_t network, const std::string& from,
                       const std::string& to) {
    static const char* const names[] = {"NetConfigLtmAiOff.txt", "NetConfigLtmAiOn.txt",
                                        "NetConfigLtmVivid.txt", "NetConfigLtmFront.txt",
                                        "NetConfigLtmProffesional.txt"};
    std::string text =
        ReadText(fs::path(KORVEL_SIM_DEVICE_ROOT) / "chip_prod/etc/camera/cnnmodel/korvel" / names[network]);
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    const fs::path path =
        dir / ("changed_" + std::to_string(network) + "_" + std::to_string(text.size()) + ".txt");
    std::ofstream(path) << text;
    return path;
}

// B with a changed cooking key gives what the library itself gives with that file on the same frames.
TEST_F(ReplayRun, WhatIfCookingChangeMatchesARunWithThatConfiguration) {
    const Network& network = kNetworks[1];
    const fs::path dir = sDir / "what-if";
    fs::create_directories(dir);
    const fs::path changed = ChangedConfig(dir, 1, "gainCurve = 3", "gainCurve = 2.5");
    std::vector<std::string> options = network.options;
    options.insert(options.end(), {"--config", "1=" + changed.string()});
    const Recording withB = Record(sDir / "what-if-b", options, network.meta);
    const Recording& device = sRecordings.at(network.name);
    const Replayed replayed = Replay(device.dumps, dir / "replay",
                                     {"--meta", device.meta.string(), "--b-config", "1=" + changed.string()});
    EXPECT_EQ(replayed.result.exitCode, 0) << replayed.result.err;
    ExpectRecords(replayed.rows, device);
    const std::vector<Row> rowsB = ReadCsv(dir / "replay" / "curves_b.csv");
    ASSERT_EQ(rowsB.size(), static_cast<size_t>(kFrames + 1));
    ExpectRecords(std::vector<Row>(rowsB.begin() + 1, rowsB.end()), withB);
    EXPECT_NE(Curves(rowsB[1]), Curves(device.rows.at(rowsB[1].at(kFrameColumn))));
    EXPECT_TRUE(fs::exists(dir / "replay" / "ab_summary.txt"));
}

TEST_F(ReplayRun, WhatIfModelChangeIsRefusedWhenTheDumpedInputsDoNotFit) {
    const fs::path dir = sDir / "what-if-model";
    fs::create_directories(dir);
    // Network 2's model takes three statistics, a picture of 340 rows and no face mask; network 1
    // dumped two statistics, 344 rows and a face mask.
    const fs::path changed =
        ChangedConfig(dir, 1, "modelName = korvel_ltm_aion.onnx", "modelName = korvel_ltm_vivid.onnx");
    const Recording& device = sRecordings.at("net1");
    const Replayed replayed = Replay(device.dumps, dir / "replay",
                                     {"--meta", device.meta.string(), "--b-config", "1=" + changed.string()});
    EXPECT_EQ(replayed.result.exitCode, 1);
    const std::vector<std::string> lines = SimLines(replayed.result.err);
    ASSERT_EQ(lines.size(), 1U) << replayed.result.err;
    EXPECT_NE(lines[0].find("--b-config changes modelName of network 1 and the dumped inputs do not fit"),
              std::string::npos)
        << lines[0];
    ExpectRecords(replayed.rows, device);
    for (const Row& row : ReadCsv(dir / "replay" / "curves_b.csv")) {
        EXPECT_TRUE(row.at(kSourceColumn) == "not replayed" || row.at(kSourceColumn) == "source");
    }
}

}  // namespace
}  // namespace KorvelSimTest
