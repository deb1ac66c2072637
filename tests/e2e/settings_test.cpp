// settings_test.cpp - the settings file in real runs: its stereo mode applies to --shots and
// the command line's wins, and no test ever reads the user's own settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "testsupport.h"

namespace {

class SettingsRuns : public ::testing::Test {
  protected:
    void SetUp() override {
        data = MakeTemporaryFolder("settings-data");
        ASSERT_TRUE(WriteMinimalDataFolder(data));
        config = MakeTemporaryFolder("settings-config");
        ASSERT_TRUE(WriteTestFile(config + "/vantorel/vantorel.conf",
                                  std::string("stereo = red-cyan\ncolour = red\n")));
    }
    void TearDown() override {
        RemoveFolder(data);
        RemoveFolder(config);
    }
    // The bytes of the --shots picture of DemoTime 500 with the options and settings folder.
    std::string Shot(const std::vector<std::string>& options, const std::string& settings,
                     std::string* errors = nullptr) {
        const std::string shots = MakeTemporaryFolder("settings-shots");
        std::vector<std::string> argv = {"--data", data, "--shots", shots, "--at", "500"};
        argv.insert(argv.end(), options.begin(), options.end());
        const ProgramResult run = RunVantorel(argv, {"XDG_CONFIG_HOME=" + settings});
        EXPECT_EQ(run.ExitCode, 0) << run.Errors;
        if (errors) *errors = run.Errors;
        std::ifstream in(shots + "/500.png", std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        RemoveFolder(shots);
        return bytes;
    }
    std::string data, config;
};

TEST_F(SettingsRuns, TheFilesStereoModeAppliesAndTheCommandLineWins) {
    const std::string none = config + "/none";
    std::string errors;
    const std::string fromFile = Shot({}, config, &errors);
    EXPECT_FALSE(fromFile.empty());
    EXPECT_TRUE(fromFile == Shot({"--stereo", "red-cyan"}, none));
    EXPECT_FALSE(fromFile == Shot({}, none));
    EXPECT_NE(errors.find(config + "/vantorel/vantorel.conf:2: no setting is named 'colour'"),
              std::string::npos)
        << errors;
    EXPECT_TRUE(Shot({"--stereo", "mono"}, config) == Shot({"--stereo", "mono"}, none));
}

// The demos the tests start get a settings folder that does not exist, whatever this
// process's XDG_CONFIG_HOME says (here: a folder whose file warns).
TEST_F(SettingsRuns, TheTestsNeverReadTheUsersSettings) {
    const char* before = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = before ? before : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const ProgramResult run = RunVantorel({"--version"});
    if (before)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Errors, "");
    const ProgramResult named = RunVantorel({"--version"}, {"XDG_CONFIG_HOME=" + config});
    EXPECT_NE(named.Errors.find("vantorel.conf:2: "), std::string::npos) << named.Errors;
}

} // namespace
