// setup_test.cpp - scripts/setup.sh on a system without apt (a PATH without apt-get and
// dpkg): it installs nothing, succeeds when everything is present, and otherwise names what
// is missing with the package names of Debian/Ubuntu, Fedora and Arch, and fails.
#include <gtest/gtest.h>

#include <string>

#include "testsupport.h"

namespace {

class SetupWithoutApt : public testing::Test {
  protected:
    void SetUp() override {
        bin = MakeTemporaryFolder("no-apt");
        // Every command of PATH but apt's and dpkg's, as links in one folder.
        const ProgramResult linked = RunProgram(
            {"sh", "-c",
             "IFS=:; for d in $PATH; do for f in \"$d\"/*; do n=${f##*/}; case $n in apt*|dpkg*) "
             "continue;; esac; [ -x \"$f\" ] && [ ! -e \"$0/$n\" ] && ln -s \"$f\" \"$0/$n\"; "
             "done; done; exit 0",
             bin},
            {}, 120);
        ASSERT_EQ(linked.ExitCode, 0) << linked.Errors;
    }
    void TearDown() override { RemoveFolder(bin); }
    ProgramResult Setup(const std::vector<std::string>& environment) {
        std::vector<std::string> env = {"PATH=" + bin};
        env.insert(env.end(), environment.begin(), environment.end());
        return RunProgram({bin + "/bash", VANTOREL_SOURCE_DIR "/scripts/setup.sh"}, env, 120);
    }
    std::string bin;
};

TEST_F(SetupWithoutApt, SucceedsWithoutInstallingWhenEverythingIsPresent) {
    const ProgramResult run = Setup({});
    EXPECT_EQ(run.ExitCode, 0) << run.Output << run.Errors;
    EXPECT_EQ(run.Output.find("Installing"), std::string::npos) << run.Output;
}

TEST_F(SetupWithoutApt, NamesWhatIsMissingForEachDistribution) {
    // No pkg-config file found: every library is missing; the commands are all there.
    const ProgramResult run = Setup({"PKG_CONFIG_LIBDIR=/nonexistent", "PKG_CONFIG_PATH="});
    EXPECT_EQ(run.ExitCode, 1) << run.Output << run.Errors;
    EXPECT_EQ(run.Output.find("Installing"), std::string::npos) << run.Output;
    for (const char* line :
         {"SDL2 (pkg-config sdl2)\n      Debian/Ubuntu: libsdl2-dev   Fedora: SDL2-devel   Arch: "
          "sdl2",
          "libmpg123 (pkg-config libmpg123)", "libpng (pkg-config libpng)",
          "FreeType (pkg-config freetype2)", "the GLU tessellator (pkg-config glu)"})
        EXPECT_NE(run.Output.find(line), std::string::npos) << line << " in\n" << run.Output;
    EXPECT_EQ(run.Output.find("CMake"), std::string::npos) << "present, so not listed";
    EXPECT_EQ(run.Output.find("DejaVu"), std::string::npos) << "present, so not listed";
}

} // namespace
