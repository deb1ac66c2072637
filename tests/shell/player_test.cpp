// player_test.cpp - the player's options and the seek targets of its keys.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "parseoptions.h"
#include "platform/audio.h"
#include "platform/display.h"
#include "shell/music.h"
#include "shell/options.h"
#include "shell/osd.h"
#include "shell/player.h"
#include "shell/schedule.h"

namespace {

TEST(PlayerOptions, FitSizeScaleAndStart) {
    struct Case {
        std::vector<std::string> Args;
        bool Good;
        FitMode Fit;
        int Width, Height;
    };
    const Case cases[] = {
        {{}, true, FitMode::Auto, 0, 0},
        {{"--fit", "integer"}, true, FitMode::Integer, 0, 0},
        {{"--fit=aspect"}, true, FitMode::Aspect, 0, 0},
        {{"--fit", "stretch"}, false, FitMode::Auto, 0, 0},
        {{"--size", "800x600"}, true, FitMode::Auto, 800, 600},
        {{"--size", "800x600x"}, false, FitMode::Auto, 0, 0},
        {{"--size", "10x10"}, false, FitMode::Auto, 0, 0},
        {{"--window-scale", "2"}, true, FitMode::Auto, 1280, 960},
        {{"--window-scale", "0"}, false, FitMode::Auto, 0, 0},
        {{"--shots", "d", "--at", "1", "--fit", "integer"}, false, FitMode::Auto, 0, 0},
        {{"--record", "v.mp4", "--start", "10"}, true, FitMode::Auto, 0, 0}, // a stretch
        {{"--record", "v.mp4", "--window-scale", "2"}, false, FitMode::Auto, 0, 0},
    };
    for (const Case& c : cases) {
        std::string all;
        for (const std::string& a : c.Args)
            all += a + " ";
        ASSERT_EQ(Parse(c.Args), c.Good) << all;
        if (!c.Good) continue;
        EXPECT_EQ(Options.Fit, c.Fit) << all;
        EXPECT_EQ(Options.WindowWidth, c.Width) << all;
        EXPECT_EQ(Options.WindowHeight, c.Height) << all;
    }
    ASSERT_TRUE(Parse({"--shots", "d", "--at", "5", "--start", "title"}));
    EXPECT_STREQ(Options.Start, "title");
}

TEST(PlayerOptions, StartTimesAndSceneNames) {
    std::int32_t t = -1;
    EXPECT_TRUE(ParseStartTime("0", t));
    EXPECT_EQ(t, 0);
    EXPECT_TRUE(ParseStartTime("26791", t));
    EXPECT_EQ(t, 26791);
    EXPECT_TRUE(ParseStartTime("stonecircle", t));
    EXPECT_EQ(t, 15501);
    for (const char* bad : {"26792", "-1", "12x", "", "Logo", " 5000", "+5000", "\t5"})
        EXPECT_FALSE(ParseStartTime(bad, t)) << bad;
    // Every scene window's name is a --start name for its First. The names users type
    // today, in the schedule's order.
    const char* const names[] = {"scroll",      "globe",     "fighter", "starwipe",    "target",
                                 "starstream",  "rocks",     "tunnel",  "title",       "streaks",
                                 "checkercube", "roomorbit", "credits", "stonecircle", "roomflight",
                                 "cubeflight",  "logo"};
    ASSERT_EQ(SceneWindowCount, static_cast<int>(std::size(names)));
    for (int i = 0; i < SceneWindowCount; ++i) {
        EXPECT_STREQ(SceneWindows[i].Name, names[i]);
        ASSERT_TRUE(ParseStartTime(SceneWindows[i].Name, t));
        EXPECT_EQ(t, SceneWindows[i].First);
    }
}

TEST(PlayerSeek, KeyTargets) {
    struct Case {
        std::int32_t Now;
        int SceneStep;
        std::int32_t TimeStep, Target;
    };
    // Stepping back depends on how far into the scene the time is: 12000 is 599 past 11401 and
    // returns there, but 11450 is only 49 past it and goes on to 9000. Stepping forward from
    // exactly 15501 moves to the next start, 19101. Past the last start, 26000 lands on 25501.
    const Case cases[] = {
        {5000, 0, 1000, 6000}, {500, 0, -1000, 0},    {26500, 0, 1000, 26791}, {12000, 1, 0, 14501},
        {12000, -1, 0, 11401}, {11450, -1, 0, 9000},  {0, -1, 0, 0},           {26000, 1, 0, 25501},
        {15501, 1, 0, 19101},  {15550, -1, 0, 14501},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SeekTimeFrom(c.Now, c.SceneStep, c.TimeStep), c.Target)
            << c.Now << " " << c.SceneStep << " " << c.TimeStep;
}

// The volume keys and the wheel, one after the other: what the music keeps and what the audio
// layer applies to the samples (0 while muted, the volume kept for unmuting, clamped).
TEST(PlayerVolume, NineZeroMuteAndTheWheelStepTheVolumeOfTheSamples) {
    const auto key = [](DisplayKey k) {
        return DisplayEvent{DisplayEventKind::KeyDown, 0, k, false};
    };
    const auto wheel = [](int notches) {
        return DisplayEvent{DisplayEventKind::Wheel, notches, DisplayKey::Other, false};
    };
    struct Step {
        DisplayEvent Event;
        int Volume, Heard;
        bool Muted;
    };
    const Step steps[] = {
        {key(DisplayKey::Nine), 90, 90, false},
        {key(DisplayKey::Nine), 80, 80, false},
        {key(DisplayKey::M), 80, 0, true},
        {key(DisplayKey::M), 80, 80, false},
        {key(DisplayKey::M), 80, 0, true},
        {key(DisplayKey::Zero), 90, 90, false},
        {key(DisplayKey::Zero), 100, 100, false},
        {key(DisplayKey::Zero), 100, 100, false},
        {wheel(-3), 70, 70, false},
        {wheel(1), 80, 80, false},
        {wheel(-20), 0, 0, false},
        {wheel(2), 20, 20, false},
    };
    SetMusicVolume(100, false);
    int i = 0;
    for (const Step& step : steps) {
        if (step.Event.Kind == DisplayEventKind::KeyDown)
            EXPECT_TRUE(PlayerKey(step.Event)) << i;
        else
            PlayerPointer(step.Event);
        EXPECT_EQ(Music.Volume, step.Volume) << i;
        EXPECT_EQ(Music.Muted, step.Muted) << i;
        EXPECT_EQ(Audio.Volume.load(), step.Heard) << i;
        // The on-screen notice of the change.
        EXPECT_EQ(std::string(Osd.Notice),
                  step.Muted ? std::string("muted") : "volume " + std::to_string(step.Volume))
            << i;
        ++i;
    }
    SetMusicVolume(100, false);
}

// A lost focus pauses only with --pause-on-focus-loss; a gained focus never resumes, and a
// pause asked for by Space stays.
TEST(PlayerFocus, ALostFocusPausesOnlyWhenAskedFor) {
    struct Step {
        bool Setting, Paused, Focused, PausedAfter;
    };
    const Step steps[] = {{false, false, false, false},
                          {true, false, false, true},
                          {true, true, true, true},
                          {true, true, false, true},
                          {false, true, false, true}};
    for (const Step& step : steps) {
        Options.PauseOnFocusLoss = step.Setting;
        Player.Paused = step.Paused;
        PlayerFocus(step.Focused);
        EXPECT_EQ(Player.Paused, step.PausedAfter) << step.Setting << step.Paused << step.Focused;
    }
    Player.Paused = false;
    PauseMusic(false);
    Options.PauseOnFocusLoss = false;
}

// A seek a key asked for gives the notice of where it landed, in m:ss of the music and the
// scene's name; one the keys did not ask for (--start) gives none.
TEST(PlayerSeek, TheLandingsNotice) {
    Osd.Notice[0] = '\0';
    Player.SeekNotice = false;
    PlayerSeekLanded(3000);
    EXPECT_STREQ(Osd.Notice, "");
    struct Case {
        std::int32_t Time;
        const char* Notice;
    };
    const Case cases[] = {{0, "0:00 scroll"},          {3059, "0:30 globe"},
                          {3060, "0:30 fighter"}, // a window that begins inside another
                          {9000, "1:30 checkercube"},  {19100, "3:11 stonecircle"},
                          {LastFrameTime, "4:27 logo"}};
    for (const Case& c : cases) {
        Player.SeekNotice = true;
        PlayerSeekLanded(c.Time);
        EXPECT_STREQ(Osd.Notice, c.Notice) << c.Time;
    }
    EXPECT_FALSE(Player.SeekNotice);
}

} // namespace
