// options_test.cpp - what the command-line parser makes of good arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parseoptions.h"
#include "shell/options.h"

namespace {

// Checks what Parse leaves in the global Options when nothing overrides a default. A null folder
// or a frame rate of 0 means that none was given: the command line refuses --fps 0, so that 0
// cannot be mistaken for a user's choice.
TEST(Options, NoArgumentPlaysFullScreenWithEveryDefault) {
    ASSERT_TRUE(Parse({}));
    EXPECT_EQ(Options.Mode, RunMode::Play);
    EXPECT_FALSE(Options.Window);
    EXPECT_FALSE(Options.Mute);
    EXPECT_EQ(Options.Depth, 0);
    EXPECT_EQ(Options.DataFolder, nullptr);
    EXPECT_EQ(Options.Fps, 0);
    EXPECT_EQ(Options.Scale, 2);
    EXPECT_EQ(Options.ScreenshotFolder, nullptr);
    EXPECT_FALSE(Options.NoOsd);
}

// The player's --screenshot-dir and --no-osd; offline runs accept them (a settings file may
// give them) and do not use them.
TEST(Options, ScreenshotFolderAndNoOsd) {
    ASSERT_TRUE(Parse({"--screenshot-dir", "/tmp/pictures", "--no-osd"}));
    // The folder is a C string, so it is compared by its characters; EXPECT_EQ would compare the
    // addresses.
    EXPECT_STREQ(Options.ScreenshotFolder, "/tmp/pictures");
    EXPECT_TRUE(Options.NoOsd);
    // The second folder differs from the first, so a value left over from the previous Parse would
    // be noticed.
    ASSERT_TRUE(Parse({"--shots", "/tmp/x", "--at", "5", "--screenshot-dir=/y", "--no-osd"}));
    EXPECT_EQ(Options.Mode, RunMode::Shots);
    EXPECT_STREQ(Options.ScreenshotFolder, "/y");
}

TEST(Options, ValuesAsNextArgumentOrAfterEquals) {
    struct Case {
        std::vector<std::string> Args;
        int Depth;
    };
    // Each case expects another depth, so none can pass on the result of the one before. That
    // --depth parses four times in a row also shows that the check for repeated options starts
    // afresh with each Parse.
    const Case cases[] = {{{"--depth", "32"}, 32},
                          {{"--depth=24"}, 24},
                          {{"--depth", "16"}, 16},
                          {{"--depth=15"}, 15}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Parse(c.Args)) << c.Args[0];
        EXPECT_EQ(Options.Depth, c.Depth);
    }
    ASSERT_TRUE(Parse({"--window", "--mute", "--data=/x/y"}));
    EXPECT_TRUE(Options.Window);
    EXPECT_TRUE(Options.Mute);
    EXPECT_STREQ(Options.DataFolder, "/x/y");
}

TEST(Options, ShotTimesAreSortedWithoutRepeats) {
    ASSERT_TRUE(Parse({"--shots", "/tmp/s", "--at", "26791,0,16000,0", "--fps", "50"}));
    EXPECT_EQ(Options.Mode, RunMode::Shots);
    EXPECT_STREQ(Options.ShotsFolder, "/tmp/s");
    // Four times are given and 0 occurs twice, which leaves three: 0, 16000, 26791. A wrong count
    // ends the test here, before the entries are read.
    ASSERT_EQ(Options.ShotCount, 3);
    EXPECT_EQ(Options.ShotTimes[0], 0);
    EXPECT_EQ(Options.ShotTimes[1], 16000);
    EXPECT_EQ(Options.ShotTimes[2], 26791);
    EXPECT_EQ(Options.Fps, 50);
}

TEST(Options, StereoNamesTheOutputMode) {
    ASSERT_TRUE(Parse({}));
    EXPECT_EQ(Options.Stereo, StereoMode::RedBlue);
    // The cast needs the modes to be numbered from 0 without gaps. A mode added below
    // StereoModeCount is then tested in both argument forms without a change here.
    for (int m = 0; m < StereoModeCount; ++m) {
        const StereoMode mode = static_cast<StereoMode>(m);
        ASSERT_TRUE(Parse({"--stereo", StereoModeName(mode)})) << StereoModeName(mode);
        EXPECT_EQ(Options.Stereo, mode);
        ASSERT_TRUE(Parse({std::string("--stereo=") + StereoModeName(mode), "--window"}));
        EXPECT_EQ(Options.Stereo, mode);
    }
    // Here the names are spelled out, so renaming tb or sbs fails the test; the loop above takes
    // its names from StereoModeName and would follow the change.
    ASSERT_TRUE(Parse({"--shots", "/tmp/x", "--at", "5", "--stereo", "tb"}));
    EXPECT_EQ(Options.Stereo, StereoMode::Tb);
    ASSERT_TRUE(Parse({"--record", "/tmp/x.mkv", "--stereo", "sbs", "--scale", "3"}));
    EXPECT_EQ(Options.Stereo, StereoMode::Sbs);
    // One capture spans an unknown name, a missing value and an empty one. Only the first has its
    // message checked.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Parse({"--stereo", "3d"}));
    EXPECT_FALSE(Parse({"--stereo"}));
    EXPECT_FALSE(Parse({"--stereo="}));
    const std::string errors = testing::internal::GetCapturedStderr();
    // The match stops at the first name of the list, so modes may be added after red-blue.
    EXPECT_NE(errors.find("--stereo: '3d' is not one of red-blue"), std::string::npos) << errors;
}

TEST(Options, RecordWithFrameRateAndScale) {
    // Neither 30 nor 3 is a default (those are 0 and 2), so both must come from the arguments.
    ASSERT_TRUE(Parse({"--record", "/tmp/d.mp4", "--fps", "30", "--scale", "3"}));
    EXPECT_EQ(Options.Mode, RunMode::Record);
    EXPECT_STREQ(Options.RecordFile, "/tmp/d.mp4");
    EXPECT_EQ(Options.Fps, 30);
    EXPECT_EQ(Options.Scale, 3);
}

TEST(Options, HelpWinsOverOtherOptions) {
    ASSERT_TRUE(Parse({"--window", "--help"}));
    EXPECT_EQ(Options.Mode, RunMode::Help);
    ASSERT_TRUE(Parse({"-h"}));
    EXPECT_EQ(Options.Mode, RunMode::Help);
    ASSERT_TRUE(Parse({"--version"}));
    EXPECT_EQ(Options.Mode, RunMode::Version);
}

TEST(Options, TooManyShotTimesAreRefused) {
    std::string list;
    // The bound is inclusive, giving MaxShotTimes + 1 times, one too many. They all differ,
    // because repeats are dropped and could bring the list back within the limit.
    for (int t = 0; t <= MaxShotTimes; ++t)
        list += (t ? "," : "") + std::to_string(t);
    EXPECT_FALSE(Parse({"--shots", "/tmp/s", "--at", list}));
}

} // namespace

// Numbers and sizes are digits only, and each option is given once: the forms strtol and
// sscanf would take quietly, and a repeat that would override the first value, are faults.
TEST(Options, LenientFormsAndRepeatsAreRefused) {
    struct Case {
        std::vector<std::string> Args;
        const char* Message;
    };
    // Options that need a companion, such as --at with --shots, are given it, so the expected
    // fault is the one reported. In "5, 6" the message names only ' 6': each entry is judged by
    // itself after the split at commas. Repeating the same value, as in --depth=16 --depth 16, is
    // refused too.
    const Case cases[] = {
        {{"--shots", "s", "--at", " 5"}, "' 5' is not a DemoTime"},
        {{"--shots", "s", "--at", "+5"}, "'+5' is not a DemoTime"},
        {{"--shots", "s", "--at", "5, 6"}, "' 6' is not a DemoTime"},
        {{"--shots", "s", "--at", "5\t"}, "is not a DemoTime"},
        {{"--depth", " 16"}, "--depth: ' 16'"},
        {{"--depth", "+16"}, "--depth: '+16'"},
        {{"--record", "x.mp4", "--fps", "+30"}, "--fps: '+30'"},
        {{"--record", "x.mp4", "--scale", " 3"}, "--scale: ' 3'"},
        {{"--window-scale", "+2"}, "--window-scale: '+2'"},
        {{"--size", " 640x 480"}, "--size: ' 640x 480'"},
        {{"--size", "640x 480"}, "--size: '640x 480'"},
        {{"--size", "+640x480"}, "--size: '+640x480'"},
        {{"--size", "640x480 "}, "--size: '640x480 '"},
        {{"--size", "640x480x2"}, "--size: '640x480x2'"},
        {{"--depth", "16", "--depth", "32"}, "option --depth is given twice"},
        {{"--depth=16", "--depth", "16"}, "option --depth is given twice"},
        {{"--shots", "a", "--shots", "b", "--at", "5"}, "option --shots is given twice"},
        {{"--shots", "s", "--at", "5", "--at", "6"}, "option --at is given twice"},
        {{"--record", "a.mp4", "--record", "b.mp4"}, "option --record is given twice"},
        {{"--mute", "--mute"}, "option --mute is given twice"},
        {{"--data", "a", "--data=b"}, "option --data is given twice"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.Args)
            line += " '" + a + "'";
        SCOPED_TRACE(line);
        // Each case has its own capture, so one case's message cannot satisfy another. The checks
        // up to GetCapturedStderr must not leave the function, as a capture still open would make
        // the next CaptureStderr abort.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Parse(c.Args));
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find(c.Message), std::string::npos) << errors;
    }
    // The strict forms still parse.
    ASSERT_TRUE(Parse({"--size", "640x480", "--depth", "16"}));
    // Width and height differ, so swapping them would show.
    EXPECT_EQ(Options.WindowWidth, 640);
    EXPECT_EQ(Options.WindowHeight, 480);
}
