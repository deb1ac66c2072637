// install_test.cpp - cmake --install puts the program, its data and the desktop launcher in
// place, and the installed program finds its data from any working folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testsupport.h"

namespace {

TEST(Install, ProgramDataAndLauncherInPlace) {
    if (!std::filesystem::is_directory(std::string(VANTOREL_BUILD_DIR) + "/data/images"))
        GTEST_SKIP() << "the build has no data folder yet (the data target makes it)";
    const std::string prefix = MakeTemporaryFolder("install");
    const ProgramResult install =
        RunProgram({"cmake", "--install", VANTOREL_BUILD_DIR, "--prefix", prefix}, {}, 300);
    ASSERT_EQ(install.ExitCode, 0) << install.Output << install.Errors;
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/bin/vantorel"));
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/share/vantorel/images/open.tga"));
    std::ifstream launcher(prefix + "/share/applications/vantorel.desktop");
    std::ostringstream text;
    text << launcher.rdbuf();
    EXPECT_NE(text.str().find("\nStartupWMClass=dxunit\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("\nExec=vantorel\n"), std::string::npos) << text.str();

    // Run from a folder without data: the program must take share/vantorel beside bin/.
    const std::string shots = prefix + "/shots";
    const ProgramResult run = RunProgram(
        {"sh", "-c", "cd / && exec \"$0\" --shots \"$1\" --at 0", prefix + "/bin/vantorel", shots},
        {}, 300);
    EXPECT_EQ(run.ExitCode, 0) << run.Output << run.Errors;
    EXPECT_TRUE(std::filesystem::is_regular_file(shots + "/0.png"));
    RemoveFolder(prefix);
}

} // namespace
