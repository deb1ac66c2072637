// display_test.cpp - the demo in a real window under Xvfb: it starts, its picture is on the
// screen, Escape ends it with exit code 0, and closing the window ends it at once with 0.
//
// Xvfb runs with -retro, so the root window shows the black and white weave: wherever the
// demo draws, the weave is gone. Screenshots come from ImageMagick's import, keys from
// xdotool, the close request (WM_DELETE_WINDOW, what a window manager sends for Alt+F4)
// from libX11 itself.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport.h"

#include "xvfbfixture.h"

namespace {

using namespace xvfb;

TEST_F(XvfbDisplay, StartsFullScreenShowsItsPictureAndEscapeEndsWithZero) {
    const Screenshot before = Shoot();
    ASSERT_EQ(before.Width, ScreenW);
    ASSERT_GE(WeavePixels(before, 0, 0, ScreenW, ScreenH), ScreenW * ScreenH / 8);

    StartDemo({});
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    const ProgramResult wmClass = Tool({"xprop", "-id", window, "WM_CLASS"});
    EXPECT_NE(wmClass.Output.find("\"dxunit\""), std::string::npos) << wmClass.Output;
    const ProgramResult geometry = Tool({"xdotool", "getwindowgeometry", window});
    EXPECT_NE(geometry.Output.find("Geometry: 1280x800"), std::string::npos) << geometry.Output;

    const Screenshot shown = WaitForPicture();
    // Black bars beside the picture, which keeps its 4:3 aspect.
    for (int y = 0; y < ScreenH; y += 7)
        for (int x : {0, BarW - 2, ScreenW - BarW + 1, ScreenW - 1}) {
            const std::uint8_t* p = shown.At(x, y);
            ASSERT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0) << "bar pixel " << x << "," << y;
        }

    ASSERT_TRUE(Escape(window));
    const ProgramResult run = FinishProgram(demo, 30);
    EXPECT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, 0) << run.Output << run.Errors;
    EXPECT_EQ(run.Output.find("\nerror\n"), std::string::npos) << run.Output;
}

// The opening picture (the fixture's open.tga: blue (x + 37) mod 256) stays on screen for at
// least 4 s before the music starts, and Escape during it ends the demo at once.
TEST_F(XvfbDisplay, TheOpeningPictureStaysFourSecondsAndEscapeEndsItAtOnce) {
    StartDemo({"--window"});
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    const int x0 = (ScreenW - 640) / 2, y0 = (ScreenH - 480) / 2;
    const auto opening = [&](const Screenshot& s) {
        return s.Width == ScreenW && s.At(x0 + 100, y0 + 240)[2] == 137;
    };
    for (int i = 0; i < 300 && !opening(Shoot()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto seen = std::chrono::steady_clock::now();
    int checked = 0;
    for (int i = 0; i < 3; ++i) {
        const Screenshot s = Shoot();
        const double after =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - seen).count();
        if (after > 3.5) break; // a busy machine: later pictures may be the first scene
        for (int x : {0, 100, 300, 639}) {
            const std::uint8_t* p = s.At(x0 + x, y0 + 240);
            EXPECT_EQ(p[2], (x + 37) & 0xFF) << "x " << x << " after " << after << " s, rgb "
                                             << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
        }
        ++checked;
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    }
    EXPECT_GE(checked, 2);
    const auto escape = std::chrono::steady_clock::now();
    ASSERT_TRUE(Escape(window));
    const ProgramResult run = FinishProgram(demo, 30);
    EXPECT_EQ(run.ExitCode, 0) << run.Output << run.Errors;
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - escape).count(),
              5.0);
}

// Non-integer scales, nearest-neighbour: every screen pixel of the picture shows the source
// pixel under its centre (on an edge between two, either one). Full screen on the 1280x800
// screen the picture is scaled by 5/3 to 1066x800; in a 1000x700 window, centred on the
// screen, by 35/24 to 933x700 with bars of 33 and 34 pixels, with the demo's own choice of
// renderer and with SDL's GL renderer kept (the same screen both ways). The fixture's opening
// picture names each source pixel: blue (x + 37) mod 256 and red x * 255 / 640 give its
// column, green (479 - y) * 255 / 480 its row y (the picture is stored bottom row first), to
// one of two rows.
TEST_F(XvfbDisplay, TheScaledPictureShowsTheSourcePixelUnderEachScreenPixel) {
    struct Case {
        std::vector<std::string> Options;
        bool Gl; // SDL's GL renderer kept (SDL_RENDER_DRIVER), else the one the demo picks
        int WindowX, WindowW;    // the window's columns on the screen
        int X, Y, Width, Height; // the picture's rectangle on the screen
    };
    const Case cases[] = {
        {{}, false, 0, ScreenW, BarW, 0, PictureW, ScreenH},
        {{"--window", "--size", "1000x700", "--fit", "aspect"},
         false,
         140,
         1000,
         173,
         50,
         933,
         700},
        {{"--window", "--size", "1000x700", "--fit", "aspect"}, true, 140, 1000, 173, 50, 933, 700},
    };
    const auto under = [](int i, int length, int source, int s) {
        return 2LL * s * length <= (2LL * i + 1) * source &&
               (2LL * i + 1) * source <= 2LL * (s + 1) * length;
    };
    const std::vector<std::string> plain = environment;
    std::vector<Screenshot> screens;
    for (const Case& c : cases) {
        environment = plain;
        if (c.Gl) environment.push_back("SDL_RENDER_DRIVER=opengl");
        const auto opening = [&](const Screenshot& s) {
            const int y = c.Y + c.Height / 2;
            return s.Width == ScreenW && s.At(c.X, y)[2] == 37 &&
                   s.At(c.X + c.Width - 1, y)[2] == ((639 + 37) & 0xFF);
        };
        StartDemo(c.Options);
        const std::string window = WaitForWindow();
        ASSERT_FALSE(window.empty());
        Screenshot shown;
        for (int i = 0; i < 300 && !opening(shown = Shoot()) && ProgramRunning(demo); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!opening(shown) && !ProgramRunning(demo)) {
            const ProgramResult run = FinishProgram(demo, 10);
            FAIL() << "on " << name << " the demo ended (exit " << run.ExitCode
                   << ") before its opening picture showed at " << c.Width << ": " << run.Output
                   << run.Errors;
        }
        ASSERT_TRUE(opening(shown)) << "the opening picture never showed at " << c.Width;
        int wrongColumns = 0, wrongRows = 0, firstWrong = -1;
        for (int y = c.Y; y < c.Y + c.Height; ++y)
            for (int x = c.X; x < c.X + c.Width; ++x) {
                const std::uint8_t* p = shown.At(x, y);
                int column = -1;
                for (int k = (p[2] - 37) & 0xFF; k < 640 && column < 0; k += 256)
                    if (k * 255 / 640 == p[0]) column = k;
                if (column < 0 || !under(x - c.X, c.Width, 640, column)) {
                    ++wrongColumns;
                    if (firstWrong < 0) firstWrong = y * ScreenW + x;
                }
                const int near = (y - c.Y) * 480 / c.Height;
                bool row = false;
                for (int r = std::max(0, near - 1); r <= std::min(479, near + 1); ++r)
                    row =
                        row || ((479 - r) * 255 / 480 == p[1] && under(y - c.Y, c.Height, 480, r));
                wrongRows += !row;
            }
        EXPECT_EQ(wrongColumns, 0)
            << c.Width << ": first at " << firstWrong % ScreenW << "," << firstWrong / ScreenW;
        EXPECT_EQ(wrongRows, 0) << c.Width;
        for (int y = c.Y; y < c.Y + c.Height; y += 5)
            for (int x : {c.WindowX, c.X - 1, c.X + c.Width, c.WindowX + c.WindowW - 1}) {
                const std::uint8_t* p = shown.At(x, y);
                ASSERT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0)
                    << c.Width << ": bar pixel " << x << "," << y;
            }
        ASSERT_TRUE(Escape(window));
        EXPECT_EQ(FinishProgram(demo, 30).ExitCode, 0);
        screens.push_back(shown);
    }
    // The same window through either renderer: the same screen, pixel for pixel.
    EXPECT_TRUE(screens[1].Rgb == screens[2].Rgb);
}

// The interleaved modes on a passive 3D screen: each eye is scaled to the picture's rectangle
// and the screen's own rows, columns or checker cells take the eyes in turn, counted from the
// screen's top left, the left eye's on even ones: a window moved to an odd position and a
// non-integer fit (933x700 in a 1000x700 window) still give screen row 51 the right eye. By
// the eye rule the fixture's opening picture (see above) shows the left eye as the grey
// level red = x * 255 / 640 of its source column x, the right eye as (x + 37) mod 256; a
// pixel whose level both eyes could give is not counted. rows also with SDL's GL renderer
// kept, whose mapping the scaling then follows, and checker also at depth 24 (3-byte pixels,
// whose levels stay exact).
TEST_F(XvfbDisplay, TheInterleavedModesTakeTheEyesByTheScreensOwnRowsColumnsAndCells) {
    struct Case {
        const char* Mode;
        bool Windowed;
        bool Gl;                 // SDL_RENDER_DRIVER=opengl, else the demo's own choice
        const char* Depth;       // --depth, or nullptr: the demo's own choice
        int X, Y, Width, Height; // the picture's rectangle on the screen
    };
    const Case cases[] = {
        {"rows", true, false, nullptr, 141 + 33, 51, 933, 700},
        {"rows", true, true, nullptr, 141 + 33, 51, 933, 700},
        {"checker", true, false, nullptr, 141 + 33, 51, 933, 700},
        {"checker", true, false, "24", 141 + 33, 51, 933, 700},
        {"columns", false, false, nullptr, BarW, 0, PictureW, ScreenH},
    };
    const std::vector<std::string> plain = environment;
    const auto under = [](int i, int length, int source, int s) {
        return 2LL * s * length <= (2LL * i + 1) * source &&
               (2LL * i + 1) * source <= 2LL * (s + 1) * length;
    };
    for (const Case& c : cases) {
        std::vector<std::string> options = {"--stereo", c.Mode, "--fit", "aspect"};
        if (c.Windowed) options.insert(options.end(), {"--window", "--size", "1000x700"});
        if (c.Depth) options.insert(options.end(), {"--depth", c.Depth});
        environment = plain;
        if (c.Gl) environment.push_back("SDL_RENDER_DRIVER=opengl");
        StartDemo(options);
        const std::string window = WaitForWindow();
        ASSERT_FALSE(window.empty());
        if (c.Windowed) {
            ASSERT_EQ(Tool({"xdotool", "windowmove", window, "141", "51"}).ExitCode, 0);
        }
        // The eye of a screen pixel by its grey level: 0 left, 1 right, -1 either or neither.
        const auto eyeOf = [&](const Screenshot& s, int x, int y) {
            const std::uint8_t* p = s.At(x, y);
            bool left = false, right = false;
            for (int k = std::max(0, (x - c.X) * 640 / c.Width - 1);
                 k <= std::min(639, (x - c.X) * 640 / c.Width + 1); ++k)
                if (under(x - c.X, c.Width, 640, k)) {
                    left = left || k * 255 / 640 == p[0];
                    right = right || ((k + 37) & 0xFF) == p[0];
                }
            return p[0] != p[2] || left == right ? -1 : right ? 1 : 0;
        };
        const auto wantEye = [&](int x, int y) {
            const std::string mode = c.Mode;
            return (mode == "rows" ? y : mode == "columns" ? x : x + y) % 2;
        };
        // Shown once the rectangle's corners hold the eyes their screen pixels want.
        const auto shownThere = [&](const Screenshot& s) {
            if (s.Width != ScreenW) return false;
            for (int y : {c.Y, c.Y + 1})
                for (int x : {c.X, c.X + 1})
                    if (eyeOf(s, x, y) != wantEye(x, y)) return false;
            return true;
        };
        Screenshot shown;
        for (int i = 0; i < 300 && !shownThere(shown = Shoot()) && ProgramRunning(demo); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        int counted = 0, wrong = 0, firstWrong = -1;
        for (int y = c.Y; y < c.Y + c.Height; ++y)
            for (int x = c.X; x < c.X + c.Width; ++x) {
                const int eye = eyeOf(shown, x, y);
                if (eye < 0) continue;
                ++counted;
                if (eye != wantEye(x, y)) {
                    ++wrong;
                    if (firstWrong < 0) firstWrong = y * ScreenW + x;
                }
            }
        EXPECT_GT(counted, c.Width * c.Height * 9 / 10)
            << c.Mode << (c.Gl ? " (GL)" : "") << (c.Depth ? " depth " : "")
            << (c.Depth ? c.Depth : "");
        EXPECT_EQ(wrong, 0) << c.Mode << (c.Gl ? " (GL)" : "") << (c.Depth ? " depth " : "")
                            << (c.Depth ? c.Depth : "") << ": first at " << firstWrong % ScreenW
                            << "," << firstWrong / ScreenW;
        ASSERT_TRUE(Escape(window));
        EXPECT_EQ(FinishProgram(demo, 30).ExitCode, 0);
    }
}

TEST_F(XvfbDisplay, ClosingTheWindowEndsAtOnceWithZero) {
    StartDemo({"--window"});
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    WaitForPictureInWindow();
    ASSERT_TRUE(SendCloseRequest(name, std::stoul(window)));
    const ProgramResult run = FinishProgram(demo, 10);
    EXPECT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, 0) << run.Output << run.Errors;
}

// Hidden, the application is inactive and its frames are dropped; shown again, it draws.
TEST_F(XvfbDisplay, AHiddenWindowIsInactiveAndDrawsAgainWhenShown) {
    StartDemo({"--window"});
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    WaitForPictureInWindow();
    ASSERT_EQ(Tool({"xdotool", "windowunmap", window}).ExitCode, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(ProgramRunning(demo));
    const Screenshot hidden = Shoot();
    EXPECT_GT(WeavePixels(hidden, (ScreenW - 640) / 2, (ScreenH - 480) / 2, (ScreenW + 640) / 2,
                          (ScreenH + 480) / 2),
              0);
    ASSERT_EQ(Tool({"xdotool", "windowmap", window}).ExitCode, 0);
    WaitForPictureInWindow();
    ASSERT_TRUE(Escape(window));
    EXPECT_EQ(FinishProgram(demo, 30).ExitCode, 0);
}

TEST_F(XvfbDisplay, ForcedDepthsPlayAndEndWithEscape) {
    for (const char* depth : {"24", "16", "15"}) {
        StartDemo({"--window", "--depth", depth});
        const std::string window = WaitForWindow();
        ASSERT_FALSE(window.empty()) << depth;
        WaitForPictureInWindow();
        ASSERT_TRUE(Escape(window));
        const ProgramResult run = FinishProgram(demo, 30);
        EXPECT_EQ(run.ExitCode, 0) << "depth " << depth << ": " << run.Output << run.Errors;
    }
}

// --stereo on the live display: the window's title names the mode, S cycles the modes in
// their order back to the first, the picture stays drawn at every picture size, and Escape
// still ends the demo.
TEST_F(XvfbDisplay, StereoModesShowInTheTitleAndYCyclesThem) {
    StartDemo({"--window", "--depth", "16", "--stereo", "sbs"});
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty());
    const auto waitForTitle = [&](const std::string& title) {
        std::string shown;
        for (int i = 0; i < 100 && shown != title; ++i) {
            const ProgramResult r = Tool({"xdotool", "getwindowname", window});
            shown = r.Output.substr(0, r.Output.find('\n'));
            if (shown != title) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return shown;
    };
    const std::string base = "Vantorel - Korvane Blazmoor";
    EXPECT_EQ(waitForTitle(base + " [stereo sbs]"), base + " [stereo sbs]");
    WaitForPictureInWindow();
    for (const char* mode :
         {"sbs-half", "tb", "tb-half", "mono", "red-cyan-dubois", "green-magenta", "amber-blue",
          "rows", "columns", "checker", "red-blue", "red-cyan", "swap", "sbs"}) {
        ASSERT_TRUE(Keys(window, {"y"}));
        const std::string title =
            std::string(mode) == "red-blue" ? base : base + " [stereo " + mode + "]";
        EXPECT_EQ(waitForTitle(title), title);
        if (std::string(mode) == "tb" || std::string(mode) == "checker") WaitForPictureInWindow();
    }
    EXPECT_TRUE(ProgramRunning(demo));
    ASSERT_TRUE(Escape(window));
    EXPECT_EQ(FinishProgram(demo, 30).ExitCode, 0);
}

// The window's icon is the data folder's icons/vantorel-128.png (the generated one); without
// that file the window has no icon of its own.
TEST_F(XvfbDisplay, TheWindowShowsTheDataFoldersIcon) {
    const std::string icon = std::string(VANTOREL_BUILD_DIR) + "/data/icons/vantorel-128.png";
    if (!std::filesystem::is_regular_file(icon))
        GTEST_SKIP() << "the build has no data folder yet (the data target makes it)";
    for (const bool withIcon : {false, true}) {
        if (withIcon) {
            std::filesystem::create_directories(data + "/icons");
            std::filesystem::copy_file(icon, data + "/icons/vantorel-128.png");
        }
        StartDemo({"--window"});
        const std::string window = WaitForWindow();
        ASSERT_FALSE(window.empty());
        const ProgramResult property = Tool({"xprop", "-id", window, "_NET_WM_ICON"});
        if (withIcon)
            EXPECT_NE(property.Output.find("Icon (128 x 128)"), std::string::npos)
                << property.Output.substr(0, 200);
        else
            EXPECT_NE(property.Output.find("not found"), std::string::npos)
                << property.Output.substr(0, 200);
        ASSERT_TRUE(Escape(window));
        EXPECT_EQ(FinishProgram(demo, 30).ExitCode, 0);
    }
}

} // namespace
