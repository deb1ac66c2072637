// setup_test.cpp - scripts/setup.sh on a system without apt (a PATH without apt-get and
// dpkg): it installs nothing, succeeds when everything is present, and otherwise names on
// standard error what is missing with the package names of Debian/Ubuntu, Fedora and Arch,
// and fails, also where the C++ compiler itself is missing. And a
// configure without GoogleTest and Google Benchmark: the demo is built, the tests and
// benchmarks are skipped with a message, unless they are asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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
    ProgramResult Setup(const std::vector<std::string>& environment,
                        const std::vector<std::string>& arguments = {}) {
        std::vector<std::string> env = {"PATH=" + bin};
        env.insert(env.end(), environment.begin(), environment.end());
        std::vector<std::string> argv = {bin + "/bash", VANTOREL_SOURCE_DIR "/scripts/setup.sh"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return RunProgram(argv, env, 120);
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
        EXPECT_NE(run.Errors.find(line), std::string::npos) << line << " in\n" << run.Errors;
    EXPECT_EQ(run.Errors.find("CMake"), std::string::npos) << "present, so not listed";
    EXPECT_EQ(run.Errors.find("DejaVu"), std::string::npos) << "present, so not listed";
}

TEST_F(SetupWithoutApt, WithoutACppCompilerNamesItAndWhatNeedsIt) {
    // A fresh machine has no compiler: every check that needs one must fail by itself and be
    // listed, rather than the script ending silently before it can say or install anything.
    for (const char* compiler : {"c++", "g++", "clang++"})
        std::filesystem::remove(bin + "/" + compiler);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"--test"}}) {
        const ProgramResult run = Setup({"CXX="}, arguments);
        const std::string mode = arguments.empty() ? "setup.sh" : "setup.sh --test";
        EXPECT_EQ(run.ExitCode, 1) << mode << "\n" << run.Output << run.Errors;
        EXPECT_NE(run.Errors.find("a C compiler and a C++20 compiler\n      Debian/Ubuntu: g++"),
                  std::string::npos)
            << mode << "\n"
            << run.Errors;
        EXPECT_EQ(run.Errors.find("AddressSanitizer") != std::string::npos, !arguments.empty())
            << mode << ": the sanitizers are a need of the tests only\n"
            << run.Errors;
    }
}

// Configures a scratch build folder as if GoogleTest and Google Benchmark were not installed.
ProgramResult ConfigureWithoutTestLibraries(const std::string& folder,
                                            const std::vector<std::string>& settings) {
    std::vector<std::string> argv = {"cmake",
                                     "-S",
                                     VANTOREL_SOURCE_DIR,
                                     "-B",
                                     folder,
                                     "-G",
                                     "Ninja",
                                     "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
                                     "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"};
    argv.insert(argv.end(), settings.begin(), settings.end());
    return RunProgram(argv, {}, 300);
}

TEST(ConfigureWithoutTestLibraries, BuildsTheDemoAndSaysThatTestsAndBenchmarksAreSkipped) {
    const std::string folder = MakeTemporaryFolder("configure-no-gtest");
    const ProgramResult run = ConfigureWithoutTestLibraries(folder, {});
    EXPECT_EQ(run.ExitCode, 0) << run.Output << run.Errors;
    EXPECT_NE(run.Output.find("The tests: skipped, GTest not found (Debian/Ubuntu libgtest-dev"),
              std::string::npos)
        << run.Output;
    EXPECT_NE(run.Output.find("The benchmarks: skipped, benchmark not found"), std::string::npos)
        << run.Output;
    std::ifstream ninja(folder + "/build.ninja");
    std::ostringstream rules;
    rules << ninja.rdbuf();
    EXPECT_NE(rules.str().find("build vantorel:"), std::string::npos) << "the demo is built";
    EXPECT_NE(rules.str().find("build data:"), std::string::npos) << "and its data";
    EXPECT_EQ(rules.str().find("test_e2e"), std::string::npos) << "no tests";
    EXPECT_EQ(rules.str().find("vantorel-bench"), std::string::npos) << "no benchmarks";
    RemoveFolder(folder);
}

TEST(ConfigureWithoutTestLibraries, TestsAskedForAreRequired) {
    const std::string folder = MakeTemporaryFolder("configure-no-gtest-on");
    const ProgramResult run = ConfigureWithoutTestLibraries(folder, {"-DVANTOREL_TESTS=ON"});
    EXPECT_NE(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Errors.find("GTest"), std::string::npos) << run.Errors;
    RemoveFolder(folder);
}

} // namespace
