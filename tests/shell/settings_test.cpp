// settings_test.cpp - the settings file: where it is, its values as defaults the command line
// overrides, and the warnings of lines it cannot use, after which the rest still applies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "parseoptions.h"
#include "shell/settings.h"
#include "testsupport.h"

namespace {

TEST(Settings, TheFileIsInTheConfigFolder) {
    struct Case {
        const char* Xdg;
        const char* Home;
        const char* Path; // nullptr: none
    };
    const Case cases[] = {{"/x", "/h", "/x/vantorel/vantorel.conf"},
                          {"", "/h", "/h/.config/vantorel/vantorel.conf"},
                          {nullptr, "/h", "/h/.config/vantorel/vantorel.conf"},
                          {nullptr, nullptr, nullptr},
                          {"", "", nullptr}};
    for (const Case& c : cases) {
        const char* path = SettingsFilePath(c.Xdg, c.Home);
        if (c.Path)
            EXPECT_STREQ(path, c.Path);
        else
            EXPECT_EQ(path, nullptr);
    }
}

class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override { folder = MakeTemporaryFolder("settings"); }
    void TearDown() override { RemoveFolder(folder); }
    std::string Write(const std::string& text) {
        const std::string path = folder + "/vantorel.conf";
        EXPECT_TRUE(WriteTestFile(path, text));
        return path;
    }
    std::string folder;
};

// Every setting applies; what the command line gives wins; a missing file is no fault.
TEST_F(SettingsFile, EverySettingAppliesAndTheCommandLineWins) {
    const std::string path = Write("# my settings\n"
                                   "stereo = red-cyan\n"
                                   "\n"
                                   "  comfort=on   # easier\n"
                                   "fit = aspect\n"
                                   "window = yes\n"
                                   "size = 800x600\r\n"
                                   "mute = true\n"
                                   "volume = 40\n"
                                   "osd = off\n"
                                   "screenshot-dir = /my pictures\n"
                                   "pause-on-focus-loss = 1\n");
    ASSERT_TRUE(Parse({}, path.c_str()));
    EXPECT_EQ(Options.Stereo, StereoMode::RedCyan);
    EXPECT_TRUE(Options.Comfort);
    EXPECT_EQ(Options.Fit, FitMode::Aspect);
    EXPECT_TRUE(Options.Window);
    EXPECT_EQ(Options.WindowWidth, 800);
    EXPECT_EQ(Options.WindowHeight, 600);
    EXPECT_TRUE(Options.Mute);
    EXPECT_EQ(Options.Volume, 40);
    EXPECT_TRUE(Options.NoOsd);
    EXPECT_STREQ(Options.ScreenshotFolder, "/my pictures");
    EXPECT_TRUE(Options.PauseOnFocusLoss);
    EXPECT_EQ(Settings.Warnings, 0);

    ASSERT_TRUE(Parse({"--stereo", "sbs", "--fit=integer", "--size", "1024x768", "--volume", "70",
                       "--screenshot-dir", "/elsewhere"},
                      path.c_str()));
    EXPECT_EQ(Options.Stereo, StereoMode::Sbs);
    EXPECT_EQ(Options.Fit, FitMode::Integer);
    EXPECT_EQ(Options.WindowWidth, 1024);
    EXPECT_EQ(Options.Volume, 70);
    EXPECT_STREQ(Options.ScreenshotFolder, "/elsewhere");
    EXPECT_TRUE(Options.Window); // the file's still

    // The file's player settings do not make an offline run's command line wrong.
    ASSERT_TRUE(Parse({"--shots", folder, "--at", "5"}, path.c_str()));
    EXPECT_EQ(Options.Mode, RunMode::Shots);

    // "~/" is the home folder ($HOME, here this test's folder).
    const char* before = std::getenv("HOME");
    const std::string home = before ? before : "";
    setenv("HOME", folder.c_str(), 1);
    const bool parsed = Parse({}, Write("screenshot-dir = ~/pictures\n").c_str());
    if (before) {
        setenv("HOME", home.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
    ASSERT_TRUE(parsed);
    EXPECT_EQ(std::string(Options.ScreenshotFolder), folder + "/pictures");

    ASSERT_TRUE(Parse({}, (folder + "/missing.conf").c_str()));
    EXPECT_EQ(Options.Stereo, StereoMode::RedBlue);
    EXPECT_EQ(Options.Volume, 100);
}

// Each line it cannot use is a warning naming the file and the line; the others apply.
TEST_F(SettingsFile, ABadLineWarnsAndTheRestApplies) {
    const std::string path = Write("stereo = purple\n" // 1: a wrong value
                                   "volume = 30\n"     // 2
                                   "colour = red\n"    // 3: no such setting
                                   "just words\n"      // 4: no '='
                                   "window = maybe\n"  // 5: not on or off
                                   "fit = aspect\n"    // 6
                                   "volume = 101\n"    // 7: out of range
                                   "size =\n"          // 8: no value
                                   "osd = off");       // 9, without a line end
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(Parse({}, path.c_str()));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    for (int line : {1, 3, 4, 5, 7, 8})
        EXPECT_NE(errors.find(path + ":" + std::to_string(line) + ": "), std::string::npos)
            << line << ": " << errors;
    for (int line : {2, 6, 9})
        EXPECT_EQ(errors.find(path + ":" + std::to_string(line) + ": "), std::string::npos)
            << line << ": " << errors;
    EXPECT_EQ(Settings.Warnings, 6);
    EXPECT_EQ(Options.Stereo, StereoMode::RedBlue);
    EXPECT_EQ(Options.Volume, 30);
    EXPECT_FALSE(Options.Window);
    EXPECT_EQ(Options.Fit, FitMode::Aspect);
    EXPECT_TRUE(Options.NoOsd);
}

} // namespace
