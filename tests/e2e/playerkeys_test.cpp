// playerkeys_test.cpp - the player's keys in a real window under Xvfb: Space pauses and
// resumes, F11 and Alt+Enter toggle full screen, Right and Left seek, F12 saves the shown
// picture, a seek lands on the frame --shots gives for that DemoTime, and the keys outside
// the key table do nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "shell/schedule.h" // the scene windows, whose Firsts PgUp and PgDn go to
#include "xvfbfixture.h"

namespace {

using namespace xvfb;

class PlayerKeys : public XvfbDisplay {
  protected:
    void Key(const std::string& window, const std::string& key) {
        ASSERT_TRUE(key == "Escape" ? Escape(window) : Keys(window, {key})) << key;
    }
    std::string Geometry(const std::string& window) {
        const std::string out = Tool({"xdotool", "getwindowgeometry", window}).Output;
        const std::size_t at = out.find("Geometry: ");
        return at == std::string::npos ? out : out.substr(at + 10, out.find('\n', at) - at - 10);
    }
    // Waits (up to 10 s) until the window has the geometry.
    bool WaitForGeometry(const std::string& window, const std::string& geometry) {
        for (int i = 0; i < 100; ++i) {
            if (Geometry(window) == geometry) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // key takes the 800x600 window to full screen (the screen's 1280x800) and back.
    void ExpectFullScreenToggles(const std::string& window, const std::string& key) {
        Key(window, key);
        EXPECT_TRUE(WaitForGeometry(window, "1280x800")) << key << ": " << Geometry(window);
        Key(window, key);
        EXPECT_TRUE(WaitForGeometry(window, "800x600")) << key << ": " << Geometry(window);
    }
    // StartDemo with folder as the demo's current folder, where F12 writes its pictures.
    void StartDemoIn(const std::string& folder, const std::vector<std::string>& options) {
        const std::filesystem::path here = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        StartDemo(options);
        std::filesystem::current_path(here);
    }
    // The 640x480 window in the middle of the screen.
    static std::vector<std::uint8_t> WindowPixels(const Screenshot& s) {
        std::vector<std::uint8_t> rgb;
        const int x0 = (ScreenW - 640) / 2, y0 = (ScreenH - 480) / 2;
        for (int y = y0; y < y0 + 480; ++y)
            rgb.insert(rgb.end(), s.At(x0, y), s.At(x0, y) + 640 * 3);
        return rgb;
    }
    // Waits (up to 15 s) until the demo plays: the picture moves at two looks in a row (the
    // opening picture stands for its first 4 s, so one change, onto it, is not yet playing).
    bool WaitForPlaying() {
        std::vector<std::uint8_t> last = WindowPixels(Shoot());
        int changes = 0;
        for (int i = 0; i < 150; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::vector<std::uint8_t> now = WindowPixels(Shoot());
            changes = now != last ? changes + 1 : 0;
            if (changes >= 2) return true;
            last = now;
        }
        return false;
    }
    // Waits (up to 10 s) until the window's picture stands: the same at three looks in a
    // row. Returns it, or nothing when it never stood.
    std::vector<std::uint8_t> WaitForStillPicture() {
        std::vector<std::uint8_t> last = WindowPixels(Shoot());
        int same = 0;
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::vector<std::uint8_t> now = WindowPixels(Shoot());
            same = now == last ? same + 1 : 0;
            if (same == 2) return now;
            last = now;
        }
        return {};
    }
    // Waits (up to 10 s) until the window's picture is no longer picture.
    bool WaitForPictureOtherThan(const std::vector<std::uint8_t>& picture) {
        for (int i = 0; i < 100; ++i) {
            if (WindowPixels(Shoot()) != picture) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The screen pictures F12 saved in folder, by name (not the temporary file a picture
    // is written to before it is renamed).
    static std::vector<std::string> Saved(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(PlayerKeys, SpaceFreezesThePictureAndTheClockAndResumes) {
    StartDemo({"--window"});
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    WaitForPictureInWindow();
    ASSERT_TRUE(WaitForPlaying()) << "the demo never played";
    Key(window, "space");
    const std::vector<std::uint8_t> paused = WaitForStillPicture();
    ASSERT_FALSE(paused.empty()) << "the picture never stood after Space";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(WindowPixels(Shoot()) == paused) << "the picture moved while paused";
    Key(window, "space");
    EXPECT_TRUE(WaitForPictureOtherThan(paused)) << "the picture stayed after resuming";
    Key(window, "Escape");
    EXPECT_EQ(FinishProgram(demo, 30).ExitCode, 0);
}

TEST_F(PlayerKeys, F11AndAltEnterToggleFullScreen) {
    StartDemo({"--window", "--size", "800x600"});
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(WaitForGeometry(window, "800x600")) << Geometry(window);
    ExpectFullScreenToggles(window, "F11");
    Key(window, "alt+Return");
    EXPECT_TRUE(WaitForGeometry(window, "1280x800")) << Geometry(window);
    Key(window, "Return"); // without Alt: nothing
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(Geometry(window), "1280x800");
    Key(window, "alt+Return");
    EXPECT_TRUE(WaitForGeometry(window, "800x600")) << Geometry(window);
    Key(window, "Escape");
    EXPECT_EQ(FinishProgram(demo, 30).ExitCode, 0);

    // Started full screen, F11 gives the window of --window-scale.
    StartDemo({"--window-scale", "1"});
    const std::string full = WaitForWindow();
    ASSERT_FALSE(full.empty());
    EXPECT_TRUE(WaitForGeometry(full, "1280x800")) << Geometry(full);
    Key(full, "F11");
    EXPECT_TRUE(WaitForGeometry(full, "640x480")) << Geometry(full);
    Key(full, "F11");
    EXPECT_TRUE(WaitForGeometry(full, "1280x800")) << Geometry(full);
    Key(full, "Escape");
    EXPECT_EQ(FinishProgram(demo, 30).ExitCode, 0);
}

TEST_F(PlayerKeys, ASeekWhilePausedLandsOnTheShotsFrameAndF12SavesIt) {
    const std::string pictures = MakeTemporaryFolder("player-f12");
    // Without the notices: a landing is seen as the paused picture's change, which a notice
    // (of the seek or the save) would give before it (the notices: osd_test.cpp).
    StartDemoIn(pictures, {"--window", "--no-osd"});
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    WaitForPictureInWindow();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Key(window, "space");
    ASSERT_FALSE(WaitForStillPicture().empty()) << "the picture never stood after Space";
    // Right: 10 s on from the paused time; Left: back to it (the set-ups run again); Next
    // (PgDn): the start of the scene after it. The DemoTime of each landing is read from
    // the name F12 gives its picture.
    const std::regex name("vantorel-([0-9]+)\\.png");
    std::vector<int> times;
    for (const char* key : {"Right", "Left", "Next"}) {
        const std::vector<std::string> before = Saved(pictures);
        const std::vector<std::uint8_t> shown = WindowPixels(Shoot());
        Key(window, key);
        // Landed: the paused picture changes once.
        for (int i = 0; i < 100 && WindowPixels(Shoot()) == shown; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Key(window, "F12");
        for (int i = 0; i < 100 && Saved(pictures).size() == before.size(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::vector<std::string> added;
        for (const std::string& file : Saved(pictures))
            if (std::find(before.begin(), before.end(), file) == before.end())
                added.push_back(file);
        ASSERT_EQ(added.size(), 1u) << key;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(added[0], m, name))
            << key << " after " << ::testing::PrintToString(times) << ": " << added[0];
        times.push_back(std::stoi(m[1]));
    }
    Key(window, "Escape");
    const ProgramResult run = FinishProgram(demo, 30);
    EXPECT_EQ(run.ExitCode, 0);
    for (int t : times)
        EXPECT_NE(run.Output.find("Screen picture saved as " +
                                  (std::filesystem::absolute(pictures) /
                                   ("vantorel-" + std::to_string(t) + ".png"))
                                      .string() +
                                  "\n"),
                  std::string::npos)
            << run.Output;
    EXPECT_EQ(times[0] - times[1], 1000); // Right, then Left: 10 s apart
    bool sceneStart = false;
    for (const SceneWindow& scene : SceneWindows)
        sceneStart = sceneStart || scene.First == times[2];
    EXPECT_TRUE(sceneStart && times[2] > times[1]) << times[2];
    const std::string shots = MakeTemporaryFolder("player-shots");
    const ProgramResult offline =
        RunVantorel({"--data", data, "--shots", shots, "--at",
                     std::to_string(times[0]) + "," + std::to_string(times[1]) + "," +
                         std::to_string(times[2])});
    ASSERT_EQ(offline.ExitCode, 0) << offline.Errors;
    for (int t : times) {
        const std::string file = "/" + std::to_string(t) + ".png";
        int w = 0, h = 0, sw = 0, sh = 0;
        std::vector<std::uint8_t> expected, got;
        ASSERT_TRUE(ReadPngRgb(shots + file, sw, sh, expected));
        ASSERT_TRUE(ReadPngRgb(pictures + "/vantorel-" + std::to_string(t) + ".png", w, h, got));
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        EXPECT_TRUE(got == expected) << "DemoTime " << t << ": F12 differs from --shots";
    }
    RemoveFolder(shots);
    RemoveFolder(pictures);
}

// The keys of the common players: f and a double click toggle full screen, s saves the
// shown picture as F12 does, q quits with code 0.
TEST_F(PlayerKeys, FAndADoubleClickToggleFullScreenSSavesAndQQuits) {
    const std::string pictures = MakeTemporaryFolder("player-common");
    StartDemoIn(pictures, {"--window", "--size", "800x600"});
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(WaitForGeometry(window, "800x600")) << Geometry(window);
    ExpectFullScreenToggles(window, "f");
    ASSERT_EQ(Tool({"xdotool", "mousemove", "--window", window, "400", "300", "click", "--repeat",
                    "2", "--delay", "80", "1"})
                  .ExitCode,
              0);
    EXPECT_TRUE(WaitForGeometry(window, "1280x800")) << Geometry(window);
    std::this_thread::sleep_for(std::chrono::milliseconds(700)); // not a third click
    ASSERT_EQ(Tool({"xdotool", "mousemove", "--window", window, "600", "400", "click", "--repeat",
                    "2", "--delay", "80", "1"})
                  .ExitCode,
              0);
    EXPECT_TRUE(WaitForGeometry(window, "800x600")) << Geometry(window);
    WaitForPictureInWindow();
    ASSERT_TRUE(WaitForPlaying()) << "the demo never played";
    Key(window, "s");
    for (int i = 0; i < 100 && Saved(pictures).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Saved(pictures).size(), 1u);
    ASSERT_TRUE(Keys(window, {"q"}));
    const ProgramResult run = FinishProgram(demo, 30);
    EXPECT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_NE(run.Output.find("Screen picture saved as "), std::string::npos) << run.Output;
    RemoveFolder(pictures);
}

// Without a sound device the saved picture's line is a plain line: out at once while the
// demo runs (the log goes to a file), never tagged; the music's stop is a step of its own.
TEST_F(PlayerKeys, WithoutSoundTheSavedPictureLineIsUntaggedAndOutAtOnce) {
    const std::string pictures = MakeTemporaryFolder("player-nosound");
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(pictures);
    std::vector<std::string> env = environment;
    env.push_back("SDL_AUDIODRIVER=nonexistent");
    demo = StartProgram({VANTOREL_EXECUTABLE, "--data", data, "--window"}, env);
    std::filesystem::current_path(here);
    ASSERT_GT(demo.Pid, 0);
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    WaitForPictureInWindow();
    ASSERT_TRUE(WaitForPlaying()) << "the demo never played";
    Key(window, "F12");
    std::string log;
    for (int i = 0; i < 100 && log.find(".png\n") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        log = ReadTestFile(demo.OutputPath);
    }
    EXPECT_NE(log.find("Screen picture saved as "), std::string::npos) << log;
    EXPECT_NE(log.find(".png\n"), std::string::npos) << "not out while it runs: " << log;
    Key(window, "Escape");
    const ProgramResult run = FinishProgram(demo, 30);
    EXPECT_EQ(run.ExitCode, 0);
    const std::size_t saved = run.Output.find("Screen picture saved as ");
    ASSERT_NE(saved, std::string::npos) << run.Output;
    const std::string line = run.Output.substr(saved, run.Output.find('\n', saved) - saved);
    EXPECT_EQ(line.find('['), std::string::npos) << line;
    EXPECT_NE(run.Output.find(line + "\n" + Tagged("Stopping Music", "[ DONE ]")),
              std::string::npos)
        << run.Output;
    EXPECT_NE(run.Errors.find("no sound device"), std::string::npos) << run.Errors;
    RemoveFolder(pictures);
}

// --screenshot-dir: the pictures go there, not into the current folder; a folder that cannot
// take them is named (not the temporary file) with what to do, and the demo plays on.
TEST_F(PlayerKeys, ScreenshotDirTakesThePicturesAndAFolderThatCannotIsNamed) {
    const std::string here = MakeTemporaryFolder("player-here");
    const std::string there = MakeTemporaryFolder("player-there");
    const std::string missing = there + "/missing";
    struct Case {
        std::string Folder;
        bool Saves;
    };
    for (const Case& c : {Case{there, true}, Case{missing, false}}) {
        StartDemoIn(here, {"--window", "--screenshot-dir", c.Folder});
        const std::string window = WaitForWindow();
        ASSERT_FALSE(window.empty());
        WaitForPictureInWindow();
        ASSERT_TRUE(WaitForPlaying()) << "the demo never played";
        Key(window, "F12");
        for (int i = 0; i < 100 && c.Saves && Saved(there).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!c.Saves) std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_TRUE(ProgramRunning(demo));
        Key(window, "Escape");
        const ProgramResult run = FinishProgram(demo, 30);
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_TRUE(Saved(here).empty()) << "a picture in the current folder";
        if (c.Saves) {
            ASSERT_EQ(Saved(there).size(), 1u) << run.Output << run.Errors;
            EXPECT_NE(run.Output.find(
                          "Screen picture saved as " +
                          (std::filesystem::absolute(there) / Saved(there)[0]).string() + "\n"),
                      std::string::npos)
                << run.Output;
        } else {
            EXPECT_NE(run.Errors.find("could not be saved in the folder " + missing + ": "),
                      std::string::npos)
                << run.Errors;
            EXPECT_NE(run.Errors.find("--screenshot-dir DIR"), std::string::npos) << run.Errors;
            EXPECT_EQ(run.Errors.find(".partial"), std::string::npos) << run.Errors;
        }
    }
    RemoveFolder(here);
    RemoveFolder(there);
}

// The settings file: its window and size apply, the command line's size wins, a line it
// cannot use is a warning naming the file and the line, and pause-on-focus-loss pauses when
// the window loses the keyboard focus.
TEST_F(PlayerKeys, SettingsFromTheFileApplyAndTheCommandLineWins) {
    const std::string config = MakeTemporaryFolder("player-settings");
    const std::string file = config + "/vantorel/vantorel.conf";
    ASSERT_TRUE(WriteTestFile(file, std::string("window = on\n"
                                                "size = 800x600\n"
                                                "colour = red\n"
                                                "pause-on-focus-loss = on\n")));
    environment.push_back("XDG_CONFIG_HOME=" + config);
    StartDemo({});
    std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(WaitForGeometry(window, "800x600")) << Geometry(window);
    ASSERT_TRUE(WaitForPlaying()) << "the demo never played";
    const std::string root = Tool({"xdotool", "search", "--maxdepth", "0", "--name", ""}).Output;
    ASSERT_EQ(Tool({"xdotool", "windowfocus", root.substr(0, root.find('\n'))}).ExitCode, 0);
    const std::vector<std::uint8_t> paused = WaitForStillPicture();
    ASSERT_FALSE(paused.empty()) << "the picture never stood after the focus was lost";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(WindowPixels(Shoot()) == paused) << "the picture moved after the focus was lost";
    Key(window, "Escape");
    ProgramResult run = FinishProgram(demo, 30);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_NE(run.Errors.find(file + ":3: no setting is named 'colour'"), std::string::npos)
        << run.Errors;

    StartDemo({"--size", "640x480"});
    window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(WaitForGeometry(window, "640x480")) << Geometry(window);
    Key(window, "Escape");
    EXPECT_EQ(FinishProgram(demo, 30).ExitCode, 0);
    RemoveFolder(config);
}

// Keys outside the key table do nothing. Paused, between two pictures F12 saves (the second
// is saved once the keys before it were handled), the clock stands (the second picture has
// the first one's DemoTime and pixels), the window keeps its picture, size and title
// (which names the stereo mode), and the demo goes on running.
TEST_F(PlayerKeys, OtherKeysDoNothing) {
    const std::string pictures = MakeTemporaryFolder("player-other");
    StartDemoIn(pictures, {"--window"});
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    WaitForPictureInWindow();
    ASSERT_TRUE(WaitForPlaying()) << "the demo never played";
    Key(window, "space");
    const std::vector<std::uint8_t> paused = WaitForStillPicture();
    ASSERT_FALSE(paused.empty()) << "the picture never stood after Space";
    const std::string title = Tool({"xdotool", "getwindowname", window}).Output;
    const std::string geometry = Geometry(window);
    // F12, then waits (up to 10 s) for the pictures saved so far to be count.
    const auto saveAndWait = [&](std::size_t count) {
        Key(window, "F12");
        for (int i = 0; i < 100 && Saved(pictures).size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return Saved(pictures);
    };
    const std::vector<std::string> first = saveAndWait(1);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_TRUE(Keys(window, {"x", "a", "Return", "Tab", "BackSpace", "Up", "Down", "Home", "End",
                              "Delete", "F1", "F5", "ctrl+x", "shift+a", "alt+x"}));
    const std::vector<std::string> both = saveAndWait(2);
    ASSERT_EQ(both.size(), 2u) << ::testing::PrintToString(both);
    const std::string t = first[0].substr(0, first[0].size() - 4); // vantorel-T
    EXPECT_EQ(both[0], t + "-2.png") << "the clock moved";
    EXPECT_EQ(both[1], first[0]);
    std::ifstream a(pictures + "/" + first[0], std::ios::binary),
        b(pictures + "/" + t + "-2.png", std::ios::binary);
    const std::string bytesA{std::istreambuf_iterator<char>(a), {}},
        bytesB{std::istreambuf_iterator<char>(b), {}};
    EXPECT_FALSE(bytesA.empty());
    EXPECT_TRUE(bytesA == bytesB) << "the picture shown changed";
    // Once the notice of the save has gone, the paused picture as it was.
    for (int i = 0; i < 100 && WindowPixels(Shoot()) != paused; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(WindowPixels(Shoot()) == paused) << "the window's picture changed";
    EXPECT_EQ(Geometry(window), geometry);
    EXPECT_EQ(Tool({"xdotool", "getwindowname", window}).Output, title);
    EXPECT_TRUE(ProgramRunning(demo));
    Key(window, "Escape");
    EXPECT_EQ(FinishProgram(demo, 30).ExitCode, 0);
    RemoveFolder(pictures);
}

// --fit integer on a 1280x800 screen: the picture at 1x in the middle, bars all around;
// the default there (the screen does not hold it twice) is the aspect-kept fit, which
// reaches the top and bottom edges.
TEST_F(PlayerKeys, FitIntegerShowsWholeMultiplesWithBarsAround) {
    for (const bool integer : {true, false}) {
        StartDemo(integer ? std::vector<std::string>{"--fit", "integer"}
                          : std::vector<std::string>{});
        const std::string window = WaitForWindow();
        ASSERT_FALSE(window.empty());
        WaitForPicture();
        // Lit pixels inside the 640x480 middle and outside it, once the scenes draw.
        int outside = 0, inside = 0;
        for (int attempt = 0; attempt < 100 && inside + outside == 0; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const Screenshot s = Shoot();
            for (int y = 0; y < ScreenH; ++y)
                for (int x = 0; x < ScreenW; ++x) {
                    const std::uint8_t* p = s.At(x, y);
                    if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
                    const bool in1x = x >= 320 && x < 960 && y >= 160 && y < 640;
                    (in1x ? inside : outside)++;
                }
        }
        if (integer)
            EXPECT_EQ(outside, 0) << "picture outside the 640x480 middle";
        else
            EXPECT_GT(outside, 0) << "the aspect fit stayed at 1x";
        EXPECT_GT(inside, 0);
        Key(window, "Escape");
        EXPECT_EQ(FinishProgram(demo, 30).ExitCode, 0);
    }
}

} // namespace
