// The demo clock's formulas, the console-window search and the audio start-up log on a
// machine without an audio device.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/audio.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "shell/music.h"
#include "testsupport.h"

namespace {

struct ClockCase {
    std::uint32_t restart, position;
    std::int32_t demoTime;
    double demoTimeFine;
};

TEST(DemoClock, FormulasOnTheVirtualOutput) {
    AudioSelectMode(AudioMode::Virtual);
    const ClockCase cases[] = {
        {0, 0, 0, 0.0},
        {441 * 1000, 441 * 1000 + 176400, 100, 1600.0}, // one second after the restart
        {441 * 7, 441 * 17, 2, 40.0},                   // position / 441 - start = 10
        {441 * 7, 441 * 7 + 1763, 0, 1763.0 / 441 * 4}, // stays 0 until 4 units
        {441 * 7, 441 * 7 + 1764, 1, 16.0},
    };
    for (const ClockCase& c : cases) {
        AudioSetVirtualPosition(c.restart);
        CreateDemoClock(100);
        EXPECT_EQ(DemoClock.RateFactor, 0.25);
        AudioSetVirtualPosition(c.position);
        UpdateDemoTime();
        UpdateDemoTimeFine();
        EXPECT_EQ(DemoClock.DemoTime, c.demoTime) << c.position;
        EXPECT_DOUBLE_EQ(DemoClock.DemoTimeFine, c.demoTimeFine) << c.position;
    }
    // A restart position that is not a multiple of 441 carries its fraction: DemoTimeFine
    // right after the restart lies in [0, 4).
    AudioSetVirtualPosition(1000);
    RestartDemoClock();
    UpdateDemoTime();
    UpdateDemoTimeFine();
    EXPECT_EQ(DemoClock.DemoTime, 0);
    EXPECT_GE(DemoClock.DemoTimeFine, 0.0);
    EXPECT_LT(DemoClock.DemoTimeFine, 4.0);
    // The top of the unsigned position range converts exactly: start = trunc(1000 / 441) = 2,
    // (4294967295 / 441 - 2) x 0.25 = 2434788.21..., truncated.
    EXPECT_EQ(DemoTimeAt(4294967295u), 2434788);
    AudioSelectMode(AudioMode::Device);
}

class MusicStartTest : public testing::Test {
  protected:
    void SetUp() override {
        folder = MakeTemporaryFolder("music");
        log = folder + "/log.txt";
    }
    void TearDown() override { RemoveFolder(folder); }
    std::string folder, log;
};

TEST_F(MusicStartTest, NoConsoleWindowEndsWithCodeSixBeforeAnyAudioCall) {
    EXPECT_EXIT(
        {
            std::freopen(log.c_str(), "w", stdout);
            Console = ConsoleRecord{};
            Runtime = RuntimeRecord{};
            ConsoleOverrideWindows(nullptr, 0);
            InitMusic(MusicPath);
        },
        testing::ExitedWithCode(6), ""); // README's code for it
    EXPECT_EQ(ReadTestFile(log),
              std::string("\n") + Tagged("Finding Console Window Handle", "[ ERROR ]"));
}

// Playing waits for the new title to show; offline (the virtual output) does not, with the
// same log lines.
TEST_F(MusicStartTest, LastMatchingWindowWinsAndTitleIsRestored) {
    const struct {
        AudioMode Mode;
        int Wait;
    } modes[] = {{AudioMode::Silent, ConsoleSearchWaitMilliseconds}, {AudioMode::Virtual, 0}};
    for (const auto& m : modes) {
        SCOPED_TRACE(static_cast<int>(m.Mode));
        ConsoleWindow windows[3] = {
            {11, "directsound bass magic"}, {12, "other"}, {13, "directsound bass magic"}};
        testing::internal::CaptureStdout();
        Console = ConsoleRecord{};
        Music.SearchWaitMilliseconds = -1;
        InitConsole();
        ConsoleSetTitle("my terminal");
        ConsoleOverrideWindows(windows, 3);
        AudioSelectMode(m.Mode);
        SetDataFolder(folder.c_str());
        InitMusic(MusicPath); // missing: the stream fails, the program goes on
        AudioFree();
        AudioSelectMode(AudioMode::Device);
        ConsoleFlush();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(Music.ConsoleWindowHandle, 13u);
        EXPECT_EQ(Music.SearchWaitMilliseconds, m.Wait);
        char title[ConsoleTitleCapacity];
        ConsoleGetTitle(title, sizeof title);
        EXPECT_STREQ(title, "my terminal");
        EXPECT_EQ(out, std::string("\n") + Tagged("Finding Console Window Handle", "[ DONE ]") +
                           Tagged("Bass Init", "[ DONE ]") + Tagged("Loading Music", "[ ERROR ]") +
                           "bass error: 4\n");
        Console = ConsoleRecord{};
        Runtime.ExitProcedureCount = 0;
    }
}

TEST_F(MusicStartTest, WithoutAnAudioDeviceTheLogShowsTheErrorsAndTheClockRuns) {
    // No audio driver can open a device here (SDL is told to use none that exists).
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    ConsoleWindow console[1] = {{1, "directsound bass magic"}};
    testing::internal::CaptureStdout();
    Console = ConsoleRecord{};
    InitConsole();
    ConsoleOverrideWindows(console, 1);
    SetDataFolder(folder.c_str());
    InitMusic(MusicPath);
    CreateDemoClock(100);
    StartMusic();
    RestartDemoClock();
    ConsoleFlush();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, std::string("\n") + Tagged("Finding Console Window Handle", "[ DONE ]") +
                       Tagged("Bass Init", "[ ERROR ]") + "bass error: 1\nbass error: 2\n" +
                       Tagged("Loading Music", "[ ERROR ]") + "bass error: 4\nbass error: 6\n");
    // The silent clock runs in real time from the moment playback was asked for.
    std::uint32_t first = AudioGetPosition(Music.MusicStream);
    SleepMilliseconds(30);
    std::uint32_t second = AudioGetPosition(Music.MusicStream);
    EXPECT_GT(second, first);
    AudioFree();
    unsetenv("SDL_AUDIODRIVER");
    Console = ConsoleRecord{};
    Runtime.ExitProcedureCount = 0;
}

} // namespace
