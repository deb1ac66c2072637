// demosh_test.cpp - ./demo.sh runs the demo in the folder it was started from (where F12 and s
// save their pictures), with the arguments it was given, whatever folder the clone is in. The
// set-up, CMake and the demo itself are stand-ins: only the script's own steps run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "testsupport.h"

namespace {

bool WriteScript(const std::string& path, const std::string& text) {
    return WriteTestFile(path, "#!/bin/sh\n" + text) && chmod(path.c_str(), 0755) == 0;
}

TEST(DemoSh, RunsTheDemoInTheFolderItWasStartedFrom) {
    const std::string clone = MakeTemporaryFolder("demosh-clone");
    const std::string tools = MakeTemporaryFolder("demosh-tools");
    const std::string here = MakeTemporaryFolder("demosh-here");
    std::ifstream in(std::string(VANTOREL_SOURCE_DIR) + "/demo.sh", std::ios::binary);
    const std::string script{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(script.empty());
    ASSERT_TRUE(WriteTestFile(clone + "/demo.sh", script));
    ASSERT_TRUE(WriteScript(clone + "/scripts/setup.sh", "exit 0\n"));
    ASSERT_TRUE(WriteScript(tools + "/cmake", "exit 0\n"));
    ASSERT_TRUE(WriteScript(clone + "/build/release/vantorel",
                            "echo \"folder $(pwd)\"; echo \"arguments $*\"\n"));
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    const ProgramResult run = RunProgram(
        {"sh", "-c", "cd '" + here + "' && bash '" + clone + "/demo.sh' --window --mute"},
        {"PATH=" + tools + ":" + path});
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    char resolved[4096];
    ASSERT_NE(realpath(here.c_str(), resolved), nullptr);
    EXPECT_NE(run.Output.find("folder " + std::string(resolved) + "\n"), std::string::npos)
        << run.Output;
    EXPECT_NE(run.Output.find("arguments --window --mute\n"), std::string::npos) << run.Output;
    RemoveFolder(clone);
    RemoveFolder(tools);
    RemoveFolder(here);
}

} // namespace
