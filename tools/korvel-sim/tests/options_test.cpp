/*
 * Checks the command-line parser and the helpers that interpret its results. ParseOptions gets the
 * arguments without a program name, fills a SimOptions and reports failure through its return
 * value and one line of error text. The tests cover defaults, both ways of attaching a value,
 * refused values and combinations, and the agreement of the help texts. The last test feeds parsed
 * options to ExposureGainAt to see the gain a given frame ends up with.
 */
#include <gtest/gtest.h>

#include "SimOptions.h"

namespace KorvelSim {
namespace {

TEST(Options, NoArgumentsRunTheScenarioWithDefaults) {
    SimOptions options;
    std::string error;
    ASSERT_TRUE(ParseOptions({}, options, error)) << error;
    EXPECT_TRUE(options.input.empty());
    EXPECT_TRUE(options.image.empty());
    EXPECT_EQ(options.outDir, "out");
    // Zero can stand for "not given" because an explicit --frames 0 is refused. In the same way -1
    // lies outside the frame numbers that --manual-exposure is given here.
    EXPECT_EQ(options.frames, 0u);
    EXPECT_EQ(options.manualExposureFrom, -1);
}

// A value may follow as the next argument or after an equals sign. For --config=3=y.txt the first
// equals sign ends the option name and the second separates network 3 from its file, so the split
// must stop at the first one.
TEST(Options, EveryOptionInBothSpellings) {
    SimOptions options;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--input",
                              "a.raw",
                              "--size=640x480",
                              "--meta",
                              "m.jsonl",
                              "--frames=12",
                              "--camera",
                              "4",
                              "--mode",
                              "2",
                              "--manual-exposure",
                              "5",
                              "--single-frame",
                              "--dump",
                              "--config",
                              "1=x.txt",
                              "--config=3=y.txt",
                              "--out",
                              "o",
                              "--quiet"},
                             options, error))
        << error;
    EXPECT_EQ(options.input, "a.raw");
    EXPECT_EQ(options.width, 640u);
    EXPECT_EQ(options.height, 480u);
    EXPECT_EQ(options.meta, "m.jsonl");
    EXPECT_EQ(options.frames, 12u);
    EXPECT_EQ(options.cameraType, 4u);
    EXPECT_EQ(options.captureMode, 2u);
    EXPECT_EQ(options.manualExposureFrom, 5);
    EXPECT_TRUE(options.singleFrame);
    EXPECT_TRUE(options.dump);
    // An assertion that stops the test, because the lines below index into the list. The entries
    // keep command-line order.
    ASSERT_EQ(options.configs.size(), 2u);
    EXPECT_EQ(options.configs[0].network, 1u);
    EXPECT_EQ(options.configs[0].file, "x.txt");
    EXPECT_EQ(options.configs[1].network, 3u);
    EXPECT_EQ(options.configs[1].file, "y.txt");
    EXPECT_EQ(options.outDir, "o");
    EXPECT_TRUE(options.quiet);

    // Reuses the object filled above, which still holds an input and the quiet flag. Those exclude
    // --image and --verbose, so this call succeeds only if values left from an earlier parse do
    // not count against the new arguments.
    ASSERT_TRUE(ParseOptions(
        {"--image=p.jpg", "--config-dir", "d", "--b-config=2=z.txt", "--b-config-dir=e", "--check-config",
         "c.txt", "--verbose", "-h", "--version", "--notes", "--json", "--aelv=40"},
        options, error))
        << error;
    EXPECT_EQ(options.image, "p.jpg");
    EXPECT_EQ(options.configDir, "d");
    ASSERT_EQ(options.configsB.size(), 1u);
    EXPECT_EQ(options.configsB[0].network, 2u);
    EXPECT_EQ(options.configsB[0].file, "z.txt");
    EXPECT_EQ(options.configDirB, "e");
    EXPECT_EQ(options.checkConfig, "c.txt");
    EXPECT_TRUE(options.verbose);
    EXPECT_TRUE(options.help);
    EXPECT_TRUE(options.version);
    EXPECT_TRUE(options.notes);
    EXPECT_TRUE(options.json);
    EXPECT_EQ(options.aeLV, 40);
}

TEST(Options, BadCommandLinesGiveOneClearLine) {
    // Each row needs at least one argument, since the loop prints args[0]. Where a row is about
    // one bad value, the other arguments are there to satisfy the remaining rules: --exposure 2x
    // comes with a video input because exposure without an input is an error of its own. Some rows
    // sit just past a limit: 4294967296 is 2^32, 2147483648 is 2^31, and 5:1,5:2 repeats a frame
    // where the numbers must strictly rise. 0x10 is read as width 0 and height 10, not as a
    // hexadecimal number.
    const struct {
        std::vector<std::string> args;
        const char* expected;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'; valid options: --input FILE|DIR, --size WxH"},
        {{"--exposure", "0"}, "--exposure '0': expected a gain from 1/64 to 64"},
        {{"--exposure", "2x", "--input", "v.mp4"}, "--exposure '2x'"},
        {{"--exposure", "2"}, "the built-in scenario has its own exposure story"},
        {{"--exposure", "2", "--input", "a.raw", "--size", "2x2"}, "raw frames are used as they are"},
        {{"--exposure-schedule", "0:1,60", "--input", "v.mp4"}, "expected FRAME:GAIN"},
        {{"--exposure-schedule", "5:1,5:2", "--input", "v.mp4"}, "the frames must rise (5 after 5)"},
        {{"--exposure-schedule", "0:100", "--input", "v.mp4"}, "gains from 1/64 to 64"},
        {{"--preview-frames", "1,,2"}, "expected frame numbers separated by commas"},
        {{"--tone-video", "mp4"}, "--tone-video 'mp4': expected avi or png"},
        {{"--batch", "d", "--input", "v.mp4"}, "--batch excludes --input"},
        {{"--batch", "d", "--b-config", "0=x"}, "--batch and --b-config exclude each other"},
        {{"-x"}, "unknown option '-x'; valid options:"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--input", "a.raw"}, "--input needs --size"},
        {{"--input", "a", "--image", "b", "--size", "2x2"}, "exclude each other"},
        {{"--size", "641x480"}, "width must be even"},
        {{"--size", "640"}, "expected WIDTHxHEIGHT"},
        {{"--size", "70000x10"}, "expected WIDTHxHEIGHT"},
        {{"--size", "0x10"}, "expected WIDTHxHEIGHT"},
        {{"--frames", "0"}, "--frames '0': expected a whole number from 1"},
        {{"--frames", "-3"}, "--frames '-3'"},
        {{"--camera", "4294967296"}, "--camera"},
        {{"--config", "5=x"}, "expected N=FILE with N from 0 to 4"},
        {{"--config", "1="}, "expected N=FILE"},
        {{"--config", "1=a", "--config", "1=b"}, "network 1 is given twice"},
        {{"--out"}, "option --out needs a value"},
        {{"--out="}, "option --out needs a value"},
        {{"--batch", ""}, "option --batch needs a value"},
        {{"--help=yes"}, "option --help takes no value"},
        {{"--aelv", "-1"}, "option --aelv '-1': expected a whole number from 0"},
        {{"--aelv", "2147483648"},
         "option --aelv '2147483648': expected a whole number from 0 to 2147483647"},
        {{"--dump=1"}, "takes no value"},
        {{"--quiet", "--verbose"}, "exclude each other"},
    };
    for (const auto& c : cases) {
        SimOptions options;
        std::string error;
        EXPECT_FALSE(ParseOptions(c.args, options, error)) << c.args[0];
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.args[0] << " gave: " << error;
        // Holds for the unknown-option message too, so the list of valid options it carries must
        // not be wrapped over several lines.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(Options, ValidListNamesEveryOptionOfTheUsage) {
    const std::string usage = UsageText();
    const std::string valid = ValidOptionsText();
    // This list is kept by hand: a new option is covered only once its name is added here, and it
    // must then appear in both texts.
    for (const char* name : {"--input",
                             "--size",
                             "--meta",
                             "--image",
                             "--frames",
                             "--camera",
                             "--mode",
                             "--manual-exposure",
                             "--single-frame",
                             "--dump",
                             "--config",
                             "--out",
                             "--quiet",
                             "--verbose",
                             "--help",
                             "--exposure",
                             "--exposure-schedule",
                             "--config-dir",
                             "--b-config",
                             "--b-config-dir",
                             "--batch",
                             "--tone-video",
                             "--preview-frames",
                             "--check-config",
                             "--notes",
                             "--json",
                             "--aelv",
                             "--version"}) {
        EXPECT_NE(valid.find(name), std::string::npos) << name;
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    }
}

TEST(Options, InputKindExposureScheduleAndPreviewList) {
    EXPECT_EQ(InputKindOf(""), InputKind::NONE);
    // The upper-case extension shows that case is ignored when the kind is chosen.
    EXPECT_EQ(InputKindOf("clip.RAW"), InputKind::RAW);
    EXPECT_EQ(InputKindOf("clip.yuv"), InputKind::RAW);
    EXPECT_EQ(InputKindOf("clip.mp4"), InputKind::VIDEO);
    // The current directory exists wherever the test runs, so it serves as a folder input without
    // any setup.
    EXPECT_EQ(InputKindOf("."), InputKind::PICTURES);

    SimOptions options;
    std::string error;
    // The fixed exposure and the schedule are given together on purpose, because their gains
    // multiply.
    ASSERT_TRUE(ParseOptions({"--input", "v.mp4", "--exposure", "0.5", "--exposure-schedule",
                              "0:1,10:4,20:0.25", "--preview-frames", "30,5,5", "--tone-video", "png"},
                             options, error))
        << error;
    const struct {
        uint32_t frame;
        double gain;
    } cases[] = {{0, 0.5}, {9, 0.5}, {10, 2.0}, {19, 2.0}, {20, 0.125}, {1000, 0.125}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ExposureGainAt(options, c.frame), c.gain) << "frame " << c.frame;
    }
    // Given as 30,5,5: the list comes out sorted and without the duplicate.
    EXPECT_EQ(options.previewFrames, (std::vector<uint32_t>{5, 30}));
    EXPECT_EQ(options.toneVideo, ToneVideo::PNG);
}

}  // namespace
}  // namespace KorvelSim
