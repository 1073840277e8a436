/*
 * Swaps replacement files into a scratch configuration folder through ConfigOverride and checks
 * that the folder ends up as it began. The tests start from a folder with one original file and
 * read it back after the override has ended by scope exit, by Restore or by a signal, or after
 * Apply has failed. The number given to Apply selects the file name: 1 is NetConfigLtmAiOn.txt,
 * which exists at the start, and 4 is NetConfigLtmProffesional.txt, which does not.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ConfigOverride.h"
#include "ScratchDir.h"

namespace KorvelSim {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ConfigOverrideTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(mDir);
        fs::create_directories(mDir);
        std::ofstream(mDir / "NetConfigLtmAiOn.txt") << "original on\n";
        std::ofstream(mReplacement) << "replacement\n";
    }
    void TearDown() override { fs::remove_all(mScratch); }
    // Members are initialised in the order they are declared, so mScratch has to stay above the
    // two paths built from it.
    fs::path mScratch = KorvelSimTest::ScratchDir("config");
    fs::path mDir = mScratch / "korvel";
    fs::path mReplacement = mScratch / "replacement.txt";
};

TEST_F(ConfigOverrideTest, ReplacesForTheRunAndRestoresAtTheEnd) {
    {
        // The inner scope ends the override's life, so the checks after it see what the destructor
        // left.
        ConfigOverride overrides(mDir.string());
        std::string error;
        std::string note;
        ASSERT_TRUE(overrides.Apply(1, mReplacement.string(), error, note)) << error;
        ASSERT_TRUE(overrides.Apply(4, mReplacement.string(), error, note)) << error;  // no original there
        EXPECT_EQ(ReadAll(mDir / "NetConfigLtmAiOn.txt"), "replacement\n");
        EXPECT_EQ(ReadAll(mDir / "NetConfigLtmProffesional.txt"), "replacement\n");
        EXPECT_FALSE(fs::is_symlink(mDir / "NetConfigLtmAiOn.txt"));
        EXPECT_TRUE(note.empty());
    }
    EXPECT_EQ(ReadAll(mDir / "NetConfigLtmAiOn.txt"), "original on\n");
    EXPECT_FALSE(fs::exists(mDir / "NetConfigLtmProffesional.txt"));
    // Exactly one entry: neither a replacement nor a saved copy stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(mDir), fs::directory_iterator()), 1);
}

TEST_F(ConfigOverrideTest, TheInstalledFileMayBeGivenAsItsOwnReplacement) {
    ConfigOverride overrides(mDir.string());
    std::string error;
    std::string note;
    // Source and target are one path, so setting the original aside must not lose the text that is
    // to be installed.
    ASSERT_TRUE(overrides.Apply(1, (mDir / "NetConfigLtmAiOn.txt").string(), error, note)) << error;
    EXPECT_EQ(ReadAll(mDir / "NetConfigLtmAiOn.txt"), "original on\n");
    overrides.Restore();
    EXPECT_EQ(ReadAll(mDir / "NetConfigLtmAiOn.txt"), "original on\n");
}

TEST_F(ConfigOverrideTest, UnreadableReplacementLeavesTheTreeAlone) {
    ConfigOverride overrides(mDir.string());
    std::string error;
    std::string note;
    // The first path does not exist; the second is a folder, which exists but cannot be read as a
    // file.
    for (const fs::path& unusable : {mDir / "absent.txt", mScratch}) {
        EXPECT_FALSE(overrides.Apply(1, unusable.string(), error, note)) << unusable;
        EXPECT_NE(error.find("cannot read configuration file"), std::string::npos) << unusable;
    }
    EXPECT_EQ(ReadAll(mDir / "NetConfigLtmAiOn.txt"), "original on\n");
}

TEST_F(ConfigOverrideTest, OriginalLeftAsideByAnInterruptedRunIsPutBackFirst) {
    // Builds the state a killed run leaves: the original under its saved name and a replacement in
    // its place. Taking the stale file for the original would lose the real one.
    fs::rename(mDir / "NetConfigLtmAiOn.txt", SavedConfigPath((mDir / "NetConfigLtmAiOn.txt").string()));
    std::ofstream(mDir / "NetConfigLtmAiOn.txt") << "stale replacement\n";
    {
        ConfigOverride overrides(mDir.string());
        std::string error;
        std::string note;
        ASSERT_TRUE(overrides.Apply(1, mReplacement.string(), error, note)) << error;
        EXPECT_NE(note.find("interrupted"), std::string::npos);
    }
    EXPECT_EQ(ReadAll(mDir / "NetConfigLtmAiOn.txt"), "original on\n");
}

TEST_F(ConfigOverrideTest, TerminatingSignalRestoresBeforeTheProcessEnds) {
    for (int signalNumber : {SIGINT, SIGTERM}) {
        // The signal has to end a process, so a child takes it. The child leaves by _exit, since
        // returning would run TearDown there and delete the folder that the parent still checks.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ConfigOverride::InstallSignalRestore();
            ConfigOverride overrides(mDir.string());
            std::string error;
            std::string note;
            if (!overrides.Apply(1, mReplacement.string(), error, note) ||
                ReadAll(mDir / "NetConfigLtmAiOn.txt") != "replacement\n") {
                _exit(3);
            }
            // The destructor does not run on this path, so restoring is left to the signal
            // handling.
            raise(signalNumber);
            _exit(4);  // not reached: the signal ends the process
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The process must die by the signal itself, not by a plain exit. The second round also
        // relies on the original that the first one put back.
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signalNumber);
        EXPECT_EQ(ReadAll(mDir / "NetConfigLtmAiOn.txt"), "original on\n");
        EXPECT_FALSE(fs::exists(SavedConfigPath((mDir / "NetConfigLtmAiOn.txt").string())));
    }
}

}  // namespace
}  // namespace KorvelSim
