// xvfbfixture.h - a fixture for the demo in a real window under Xvfb: a fresh server of
// its own, screenshots through ImageMagick's import, keys through xdotool, and the minimal
// data folder.
//
// Xvfb runs with -retro, so the root window shows the black and white weave: wherever the
// demo draws, the weave is gone.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport.h"

namespace xvfb {

constexpr int ScreenW = 1280, ScreenH = 800;   // 16:10: the 4:3 picture gets bars left and right
constexpr int PictureW = ScreenH * 4 / 3;      // 1066
constexpr int BarW = (ScreenW - PictureW) / 2; // 107

inline bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = list.find(':', start);
        const std::string dir =
            list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// What a window manager sends for the close button or Alt+F4.
inline bool SendCloseRequest(const std::string& display, unsigned long window) {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    if (!x11) return false;
    auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto intern =
        reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(x11, "XInternAtom"));
    auto send = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(
        dlsym(x11, "XSendEvent"));
    auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XFlush"));
    auto close = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
    if (!open || !intern || !send || !flush || !close) return false;
    Display* d = open(display.c_str());
    if (!d) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = intern(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(intern(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = send(d, window, False, NoEventMask, &event) != 0;
    flush(d);
    close(d);
    return sent;
}

struct Screenshot {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgb;
    const std::uint8_t* At(int x, int y) const {
        return &Rgb[(static_cast<std::size_t>(y) * Width + x) * 3];
    }
};

// A fresh Xvfb of its own. It picks a free display itself and writes its number to
// standard output; Start returns once the server has answered a client's request (on a busy
// machine that can lag behind the number it wrote). -noreset: without it the server resets
// when its last client leaves, and a demo started again in the same test can find no
// display while the reset runs.
struct XvfbServer {
    RunningProgram Process{0, "", ""};
    std::string Name; // ":N"

    ::testing::AssertionResult Start(int width, int height, bool retro) {
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::vector<std::string> argv = {"Xvfb", "-displayfd", "1",   "-screen", "0",
                                         screen, "-nolisten",  "tcp", "-noreset"};
        if (retro) argv.push_back("-retro");
        Process = StartProgram(argv);
        if (Process.Pid <= 0) return ::testing::AssertionFailure() << "Xvfb did not start";
        for (int i = 0; i < 1000 && Name.empty() && ProgramRunning(Process); ++i) {
            std::ifstream in(Process.OutputPath);
            std::string number;
            if (std::getline(in, number) && !in.eof() && !number.empty())
                Name = ":" + number;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (Name.empty()) return ::testing::AssertionFailure() << "Xvfb gave no display";
        for (int i = 0; i < 200 && ProgramRunning(Process); ++i) {
            if (RunProgram({"xprop", "-root", "_NET_SUPPORTED"}, {"DISPLAY=" + Name}, 10)
                    .ExitCode == 0)
                return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return ::testing::AssertionFailure() << "Xvfb on " << Name << " does not answer";
    }
    void Stop() {
        if (Process.Pid <= 0) return;
        kill(Process.Pid, SIGTERM);
        FinishProgram(Process, 10);
        Process.Pid = 0;
    }
};

class XvfbDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!OnPath("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh --test installs it)";
        ASSERT_TRUE(server.Start(ScreenW, ScreenH, true));
        name = server.Name;
        data = MakeTemporaryFolder("e2e-display");
        // No settings file: the settings folder is one that does not exist.
        environment = {"DISPLAY=" + name, "XDG_CONFIG_HOME=" + data + "/no-settings"};
        ASSERT_TRUE(WriteMinimalDataFolder(data));
        shots = MakeTemporaryFolder("e2e-shots");
    }
    void TearDown() override {
        if (demo.Pid > 0) {
            kill(demo.Pid, SIGKILL);
            FinishProgram(demo, 10);
        }
        server.Stop();
        if (!data.empty()) RemoveFolder(data);
        if (!shots.empty()) RemoveFolder(shots);
    }

    ProgramResult Tool(const std::vector<std::string>& argv) {
        return RunProgram(argv, environment, 30);
    }

    // Presses and releases the keys in the demo's window.
    ::testing::AssertionResult Keys(const std::string& window,
                                    const std::vector<std::string>& keys) {
        std::vector<std::string> argv = {"xdotool", "key", "--window", window};
        argv.insert(argv.end(), keys.begin(), keys.end());
        return Sent(Tool(argv));
    }
    // Escape ends the demo, which may take its window away while xdotool is still talking
    // to it: a failed send counts when the demo ends within 10 s all the same. To the focused
    // window xdotool presses the key on the server itself, and when the window is gone before
    // the release, the key stays down and the server repeats it into the next demo's window;
    // so the key is always released afterwards.
    ::testing::AssertionResult Escape(const std::string& window) {
        const ProgramResult run = Tool({"xdotool", "key", "--window", window, "Escape"});
        for (int i = 0; i < 100 && run.ExitCode != 0 && ProgramRunning(demo); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Tool({"xdotool", "keyup", "Escape"});
        return run.ExitCode == 0 || !ProgramRunning(demo) ? ::testing::AssertionSuccess()
                                                          : Sent(run);
    }
    static ::testing::AssertionResult Sent(const ProgramResult& run) {
        if (run.ExitCode == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "xdotool exit " << run.ExitCode << ": " << run.Output << run.Errors;
    }

    Screenshot Shoot() {
        Screenshot s;
        const std::string path = shots + "/screen.png";
        const ProgramResult run = Tool({"import", "-window", "root", "png24:" + path});
        EXPECT_EQ(run.ExitCode, 0) << run.Errors;
        EXPECT_TRUE(ReadPngRgb(path, s.Width, s.Height, s.Rgb));
        return s;
    }

    void StartDemo(const std::vector<std::string>& options) {
        std::vector<std::string> argv = {VANTOREL_EXECUTABLE, "--data", data, "--mute"};
        argv.insert(argv.end(), options.begin(), options.end());
        demo = StartProgram(argv, environment);
        ASSERT_GT(demo.Pid, 0);
    }

    // The demo's window id, once it is mapped (within 30 s: the machine may be busy with
    // other tests).
    std::string WaitForWindow() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            // By the demo's process id (_NET_WM_PID), so that no other test's demo is found.
            const ProgramResult r =
                Tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(demo.Pid)});
            if (r.ExitCode == 0 && !r.Output.empty())
                return r.Output.substr(0, r.Output.find('\n'));
            if (!ProgramRunning(demo)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const bool running = ProgramRunning(demo);
        const ProgramResult run = FinishProgram(demo, 5);
        ADD_FAILURE() << "the demo's window did not appear ("
                      << (running ? "still running" : "ended") << ", exit " << run.ExitCode
                      << "): " << run.Output << run.Errors;
        return std::string();
    }

    // Pixels of the rectangle that still show the root's weave (white on this screen only
    // where nothing was drawn).
    static int WeavePixels(const Screenshot& s, int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::uint8_t* p = s.At(x, y);
                if (p[0] == 255 && p[1] == 255 && p[2] == 255) ++count;
            }
        return count;
    }

    // Waits until the whole screen is drawn over: no weave left anywhere.
    Screenshot WaitForPicture() {
        Screenshot s;
        for (int i = 0; i < 100; ++i) {
            s = Shoot();
            if (s.Width == ScreenW && WeavePixels(s, 0, 0, ScreenW, ScreenH) == 0) return s;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "the picture never covered the screen";
        return s;
    }

    // --window: a 640x480 window in the middle of the screen is drawn over, the rest of the
    // screen keeps its weave.
    void WaitForPictureInWindow() {
        const int x0 = (ScreenW - 640) / 2, y0 = (ScreenH - 480) / 2;
        for (int i = 0; i < 100; ++i) {
            const Screenshot s = Shoot();
            if (s.Width == ScreenW && WeavePixels(s, x0, y0, x0 + 640, y0 + 480) == 0) {
                EXPECT_GT(WeavePixels(s, 0, 0, ScreenW, y0), 0);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "the picture never covered the window";
    }

    std::string name;
    std::vector<std::string> environment;
    XvfbServer server;
    RunningProgram demo{0, "", ""};
    std::string data, shots;
};

} // namespace xvfb
