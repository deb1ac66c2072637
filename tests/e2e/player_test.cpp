// player_test.cpp - what a user sees when something is missing: no display, no sound
// device, no music, no data file; the log read while the demo runs; Ctrl-C and SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testsupport.h"

namespace {

const std::string BuildMusic = std::string(VANTOREL_BUILD_DIR) + "/data/Sound/QZX2-1.mp3";

class PlayerTest : public testing::Test {
  protected:
    void SetUp() override {
        folder = MakeTemporaryFolder("player");
        ASSERT_TRUE(WriteMinimalDataFolder(folder));
    }
    void TearDown() override { RemoveFolder(folder); }
    // The build's real music in the minimal folder (false when the build has none yet).
    bool UseRealMusic() {
        std::error_code error;
        std::filesystem::copy_file(BuildMusic, folder + "/Sound/QZX2-1.mp3",
                                   std::filesystem::copy_options::overwrite_existing, error);
        return !error;
    }
    std::string folder;
};

// Debian's SDL falls back to its offscreen driver when no display answers; unless the
// user chose a driver, that is no display: "error", the reason on standard error, exit 5
// (README), within 2 s.
TEST_F(PlayerTest, NoDisplayIsAnErrorAtOnceNamingWhatWasTried) {
    struct Case {
        const char* name;
        std::vector<std::string> environment; // through env(1), which can also unset
        const char* where;
    };
    // A display number with no server behind it.
    int unused = 99;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(unused)))
        ++unused;
    const std::string dead = "DISPLAY=:" + std::to_string(unused);
    const Case cases[] = {
        {"unset", {"-u", "DISPLAY"}, "DISPLAY is not set"},
        {"dead server", {dead}, "DISPLAY=:"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {"env", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER"};
        argv.insert(argv.end(), c.environment.begin(), c.environment.end());
        for (const std::string& a :
             {std::string("SDL_AUDIODRIVER=nonexistent"), std::string(VANTOREL_EXECUTABLE),
              std::string("--data"), folder})
            argv.push_back(a);
        const auto start = std::chrono::steady_clock::now();
        const ProgramResult run = RunProgram(argv, {}, 20);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_FALSE(run.TimedOut) << c.name << ": the demo played without a display";
        EXPECT_LT(seconds, 2.0) << c.name; // measured about 0.3 s
        EXPECT_EQ(run.ExitCode, 5) << c.name;
        EXPECT_NE(run.Output.find("\nerror\n"), std::string::npos) << c.name << run.Output;
        EXPECT_NE(run.Errors.find("vantorel: display: no display ("), std::string::npos)
            << c.name << run.Errors;
        EXPECT_NE(run.Errors.find(c.where), std::string::npos) << c.name << run.Errors;
        EXPECT_NE(run.Errors.find("tried x11 ("), std::string::npos) << c.name << run.Errors;
        EXPECT_EQ(run.Errors.find("XDG_RUNTIME_DIR"), std::string::npos) << run.Errors;
    }
}

// Chosen by SDL_VIDEODRIVER, the offscreen driver plays (no picture) until the end or a
// signal; the log is read while it runs. SIGTERM and SIGINT end it with 143 and 130 after
// the music is stopped (its failure without a device is logged) and the console restored.
TEST_F(PlayerTest, TheLogIsReadableWhileItPlaysAndSignalsEndIt) {
    ASSERT_TRUE(UseRealMusic()) << BuildMusic;
    for (const int signal : {SIGTERM, SIGINT}) {
        RunningProgram demo =
            StartProgram({VANTOREL_EXECUTABLE, "--window", "--data", folder},
                         {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=nonexistent"});
        ASSERT_GT(demo.Pid, 0);
        const std::string loaded = Tagged("Loading Music", "[ DONE ]");
        std::string log;
        for (int i = 0; i < 300 && log.find(loaded) == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            log = ReadTestFile(demo.OutputPath);
        }
        EXPECT_NE(log.find(loaded), std::string::npos) << "log while it runs: " << log;
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // into the frame loop
        ASSERT_TRUE(ProgramRunning(demo));
        kill(demo.Pid, signal);
        const ProgramResult run = FinishProgram(demo, 20);
        EXPECT_FALSE(run.TimedOut);
        EXPECT_EQ(run.ExitCode, 128 + signal) << run.Output << run.Errors;
        // StopMusic ran, as a step of its own: without a device there is nothing to stop.
        EXPECT_NE(run.Output.find(loaded + Tagged("Stopping Music", "[ DONE ]")), std::string::npos)
            << run.Output;
        EXPECT_EQ(run.Output.find("bass error: 8"), std::string::npos) << run.Output;
    }
}

// No device: the Part's numbered lines, and one line with SDL's reason; the music loads
// ("Loading Music" fails only when the file cannot be loaded).
TEST_F(PlayerTest, SoundFailuresSayWhyAndLoadingFailsOnlyForTheFile) {
    ASSERT_TRUE(UseRealMusic()) << BuildMusic;
    const std::vector<std::string> headless = {"SDL_AUDIODRIVER=nonexistent",
                                               "SDL_VIDEODRIVER=nonexistent"};
    const std::string noDevice =
        "\n" + Tagged("Bass Init", "[ ERROR ]") + "bass error: 1\nbass error: 2\n";
    ProgramResult run = RunVantorel({"--data", folder}, headless, 60);
    EXPECT_NE(run.Output.find(noDevice + Tagged("Loading Music", "[ DONE ]") + "error\n"),
              std::string::npos)
        << run.Output;
    EXPECT_NE(run.Errors.find("vantorel: no sound device: Audio target 'nonexistent' not "
                              "available; playing in silence\n"),
              std::string::npos)
        << run.Errors;

    std::filesystem::remove(folder + "/Sound/QZX2-1.mp3");
    run = RunVantorel({"--data", folder}, headless, 60);
    EXPECT_NE(run.Output.find(noDevice + Tagged("Loading Music", "[ ERROR ]") + "bass error: 4\n"),
              std::string::npos)
        << run.Output;
    EXPECT_NE(run.Errors.find("vantorel: the music cannot be loaded: " + folder +
                              "/Sound/QZX2-1.mp3: No such file or directory; playing in "
                              "silence\n"),
              std::string::npos)
        << run.Errors;
}

// After the RunError line of the Part: the real path, the system's words, the data folder
// and --data.
TEST_F(PlayerTest, MissingDataNamesThePathTheReasonAndTheDataOption) {
    struct Case {
        const char* file;
        bool unreadable; // else removed
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"images/open.tga", false, "RunError #2 at OpenDataFile data\\images\\open.tga\n",
         "No such file or directory"},
        {"3d/rock.pdo", true, "RunError #13 at OpenDataFile data\\3d\\rock.pdo\n",
         "Permission denied"},
    };
    for (const Case& c : cases) {
        const std::string path = folder + "/" + c.file;
        if (c.unreadable)
            chmod(path.c_str(), 0);
        else
            std::filesystem::remove(path);
        if (c.unreadable && geteuid() == 0) continue; // root reads it anyway
        const ProgramResult run =
            RunVantorel({"--data", folder}, {"SDL_AUDIODRIVER=nonexistent"}, 60);
        EXPECT_EQ(run.ExitCode, 4) << c.file;
        EXPECT_NE(run.Output.find(c.line), std::string::npos) << run.Output;
        EXPECT_NE(run.Errors.find("vantorel: " + path + ": " + c.reason + "\n"), std::string::npos)
            << run.Errors;
        EXPECT_NE(run.Errors.find("vantorel: the data folder is " + folder +
                                  "; give another one with --data DIR\n"),
                  std::string::npos)
            << run.Errors;
        chmod(path.c_str(), 0644);
    }
}

// --shots shows the progress bar of --record on a terminal, and nothing on a file.
TEST_F(PlayerTest, ShotsShowProgressOnATerminalOnly) {
    const std::string shots = MakeTemporaryFolder("player-shots");
    const std::string command = std::string(VANTOREL_EXECUTABLE) + " --data " + folder +
                                " --shots " + shots + " --at 20,150 >/dev/null";
    const ProgramResult terminal = RunProgram({"script", "-qec", command, "/dev/null"}, {}, 60);
    EXPECT_EQ(terminal.ExitCode, 0) << terminal.Output;
    EXPECT_NE(terminal.Output.find("\r[####"), std::string::npos) << terminal.Output;
    EXPECT_NE(terminal.Output.find("100.0%  frame 151/151"), std::string::npos) << terminal.Output;
    const ProgramResult file = RunVantorel({"--data", folder, "--shots", shots, "--at", "20,150"});
    EXPECT_EQ(file.ExitCode, 0);
    EXPECT_EQ(file.Errors, "");
    EXPECT_TRUE(std::filesystem::is_regular_file(shots + "/150.png"));
    RemoveFolder(shots);
}

} // namespace
