// xvfbfixture.h - a fixture for the demo in a real window under Xvfb: a fresh server of
// its own, screenshots through ImageMagick's import, keys through xdotool, and the minimal
// data folder.
//
// Xvfb runs with -retro, so the root window shows the black and white weave: wherever the
// demo draws, the weave is gone.
#pragma once

#include <gtest/gtest.h>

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

struct Screenshot {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgb;
    const std::uint8_t* At(int x, int y) const {
        return &Rgb[(static_cast<std::size_t>(y) * Width + x) * 3];
    }
};

class XvfbDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!OnPath("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh --test installs it)";
        // Xvfb picks a free display itself and writes its number to standard output.
        server = StartProgram({"Xvfb", "-displayfd", "1", "-screen", "0",
                               std::to_string(ScreenW) + "x" + std::to_string(ScreenH) + "x24",
                               "-retro", "-nolisten", "tcp"});
        ASSERT_GT(server.Pid, 0);
        for (int i = 0; i < 1000 && name.empty() && ProgramRunning(server); ++i) {
            std::ifstream in(server.OutputPath);
            std::string number;
            if (std::getline(in, number) && !in.eof() && !number.empty())
                name = ":" + number;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_FALSE(name.empty()) << "Xvfb did not start";
        environment = {"DISPLAY=" + name};
        // The server takes clients once a client's first request is answered (on a busy
        // machine that can lag behind the number it wrote).
        bool answering = false;
        for (int i = 0; i < 200 && !answering && ProgramRunning(server); ++i) {
            answering =
                RunProgram({"xprop", "-root", "_NET_SUPPORTED"}, environment, 10).ExitCode == 0;
            if (!answering) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(answering) << "Xvfb on " << name << " does not answer";
        data = MakeTemporaryFolder("e2e-display");
        ASSERT_TRUE(WriteMinimalDataFolder(data));
        shots = MakeTemporaryFolder("e2e-shots");
    }
    void TearDown() override {
        if (demo.Pid > 0) {
            kill(demo.Pid, SIGKILL);
            FinishProgram(demo, 10);
        }
        if (server.Pid > 0) {
            kill(server.Pid, SIGTERM);
            FinishProgram(server, 10);
        }
        if (!data.empty()) RemoveFolder(data);
        if (!shots.empty()) RemoveFolder(shots);
    }

    ProgramResult Tool(const std::vector<std::string>& argv) {
        return RunProgram(argv, environment, 30);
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
            const ProgramResult r = Tool(
                {"xdotool", "search", "--onlyvisible", "--name", "Vantorel - Korvane Blazmoor"});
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
    RunningProgram server{0, "", ""};
    RunningProgram demo{0, "", ""};
    std::string data, shots;
};

} // namespace xvfb
