// robustness_test.cpp - however the demo ends, it leaves nothing behind: signals during
// --shots and --record end it with 128 + n and no partial file, ffmpeg never runs on alone,
// the terminal gets its colour and title back (after a signal, a window close or a lost X
// connection), and missing data files are clear run-time errors.
//
// The terminal cases run the demo on a pseudo-terminal, where it writes its ANSI sequences:
// it pushes the title (ESC [22;0t) at start and must pop it (ESC [23;0t) and reset the
// colour (ESC [0m) on every way out. --record runs a stand-in ffmpeg that writes its
// process id, creates the partial file it is given, and then sleeps without reading: the
// demo is blocked writing its first frames when the signal comes.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testsupport.h"
#include "xvfbfixture.h"

namespace {

namespace fs = std::filesystem;

const std::string PushTitle = "\x1b[22;0t";
const std::string Restore = "\x1b[0m\x1b[23;0t";

bool WaitFor(const std::function<bool()>& condition, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// True while pid is a live process (a zombie waiting for its parent counts as ended).
bool Alive(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

std::vector<std::string> PartialFiles(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().string().find(".partial") != std::string::npos)
            found.push_back(entry.path().filename().string());
    return found;
}

// The demo on a pseudo-terminal: its standard output and error are the terminal.
struct TerminalRun {
    int Pid = 0;
    int Master = -1;
    std::string Output;
};

TerminalRun StartOnTerminal(const std::vector<std::string>& arguments,
                            const std::vector<std::string>& environment = {}) {
    TerminalRun run;
    std::vector<std::string> argv = {VANTOREL_EXECUTABLE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    winsize size{24, 100, 0, 0};
    run.Pid = forkpty(&run.Master, nullptr, nullptr, &size);
    if (run.Pid == 0) {
        for (const std::string& e : environment)
            putenv(const_cast<char*>(e.c_str()));
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    return run;
}

// Collects what the terminal shows until the demo has ended (or timeoutSeconds); returns
// its exit code, 128 + n when a signal killed it, -1 on a time-out.
int FinishOnTerminal(TerminalRun& run, int timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    char buffer[4096];
    for (;;) {
        pollfd p{run.Master, POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
            const ssize_t n = read(run.Master, buffer, sizeof buffer);
            if (n > 0) {
                run.Output.append(buffer, std::size_t(n));
                continue;
            }
            break; // EIO: the demo's side is closed
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(run.Pid, SIGKILL);
            break;
        }
    }
    int status = 0;
    waitpid(run.Pid, &status, 0);
    close(run.Master);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return std::chrono::steady_clock::now() > deadline ? -1 : WEXITSTATUS(status);
}

// The output shows the title pushed and, after its last colour change, the terminal restored.
void ExpectTerminalRestored(const std::string& output) {
    EXPECT_NE(output.find(PushTitle), std::string::npos);
    const std::size_t restored = output.rfind(Restore);
    ASSERT_NE(restored, std::string::npos) << "colour and title are not restored";
    const std::size_t lastColour = output.rfind("\x1b[3");
    EXPECT_TRUE(lastColour == std::string::npos || lastColour < restored);
    EXPECT_EQ(output.find(Restore), restored) << "restored twice";
}

class Robustness : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!data.empty()) return;
        data = MakeTemporaryFolder("robust-data");
        ASSERT_TRUE(WriteMinimalDataFolder(data, MusicFile::Missing));
        bin = MakeTemporaryFolder("robust-bin");
        // The stand-in ffmpeg: its last argument is the output file.
        ASSERT_TRUE(WriteTestFile(bin + "/ffmpeg",
                                  "#!/bin/sh\n"
                                  "for last; do :; done\n"
                                  ": > \"$last\"\n"
                                  "echo $$ > \"$FFMPEG_PID_FILE.new\"\n"
                                  "mv \"$FFMPEG_PID_FILE.new\" \"$FFMPEG_PID_FILE\"\n"
                                  "exec sleep 600\n"));
        fs::permissions(bin + "/ffmpeg", fs::perms::owner_all);
    }
    void SetUp() override {
        out = MakeTemporaryFolder("robust-out");
        pidFile = out + ".ffmpeg-pid"; // beside the output folder, which must stay empty
    }
    void TearDown() override {
        RemoveFolder(out);
        fs::remove(pidFile);
    }

    std::vector<std::string> FfmpegEnvironment() const {
        const char* path = std::getenv("PATH");
        return {"PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin"),
                "FFMPEG_PID_FILE=" + pidFile};
    }
    const std::string& PidFile() const { return pidFile; }

    // Starts a recording into out/x.mp4 and waits until the stand-in ffmpeg runs.
    RunningProgram StartRecording(int& ffmpegPid) {
        RunningProgram demo = StartProgram(
            {VANTOREL_EXECUTABLE, "--data", data, "--record", out + "/x.mp4"}, FfmpegEnvironment());
        ffmpegPid = 0;
        if (WaitFor([&] { return fs::exists(PidFile()); }, 30))
            ffmpegPid = std::stoi(ReadTestFile(PidFile()));
        return demo;
    }

    static std::string data, bin;
    std::string out, pidFile;
};
std::string Robustness::data, Robustness::bin;

// Each ending signal during --record: 128 + n, ffmpeg gone, no partial file, and a video
// that was there before is untouched.
TEST_F(Robustness, SignalsDuringRecordEndFfmpegAndLeaveTheOldVideo) {
    for (int number : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) {
        SCOPED_TRACE(strsignal(number));
        ASSERT_TRUE(WriteTestFile(out + "/x.mp4", std::string("the video of yesterday")));
        std::filesystem::remove(PidFile());
        int ffmpeg = 0;
        RunningProgram demo = StartRecording(ffmpeg);
        ASSERT_GT(ffmpeg, 0) << "the stand-in ffmpeg did not start";
        ASSERT_TRUE(WaitFor([&] { return fs::exists(out + "/x.partial.mp4"); }, 10));
        kill(demo.Pid, number);
        const ProgramResult run = FinishProgram(demo, 30);
        EXPECT_EQ(run.ExitCode, 128 + number) << run.Errors;
        EXPECT_TRUE(WaitFor([&] { return !Alive(ffmpeg); }, 5)) << "ffmpeg runs on";
        if (Alive(ffmpeg)) kill(ffmpeg, SIGKILL);
        EXPECT_TRUE(PartialFiles(out).empty());
        EXPECT_EQ(ReadTestFile(out + "/x.mp4"), "the video of yesterday");
    }
}

// SIGKILL cannot be handled: the system ends ffmpeg with the demo.
TEST_F(Robustness, FfmpegEndsWhenTheDemoIsKilled) {
    int ffmpeg = 0;
    RunningProgram demo = StartRecording(ffmpeg);
    ASSERT_GT(ffmpeg, 0);
    kill(demo.Pid, SIGKILL);
    EXPECT_EQ(FinishProgram(demo, 30).ExitCode, 128 + SIGKILL);
    EXPECT_TRUE(WaitFor([&] { return !Alive(ffmpeg); }, 5)) << "ffmpeg runs on after SIGKILL";
    if (Alive(ffmpeg)) kill(ffmpeg, SIGKILL);
}

// A signal while a shot is being written: 128 + n, its temporary file is gone and the log
// is written out whole. The signal is sent as soon as a temporary PNG file appears.
TEST_F(Robustness, SignalsDuringShotsLeaveNoPartialFile) {
    std::string times;
    for (int t = 0; t < 256; ++t)
        times += (t ? "," : "") + std::to_string(t);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        const std::string shots = out + "/" + std::to_string(number);
        fs::create_directories(shots);
        const int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, shots.c_str(), IN_CREATE), 0);
        RunningProgram demo =
            StartProgram({VANTOREL_EXECUTABLE, "--data", data, "--shots", shots, "--at", times});
        bool sent = false;
        alignas(inotify_event) char events[4096];
        while (!sent) {
            pollfd p{watch, POLLIN, 0};
            if (poll(&p, 1, 30000) <= 0) break;
            const ssize_t n = read(watch, events, sizeof events);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len && std::string(event->name).find(".partial") != std::string::npos &&
                    !sent) {
                    kill(demo.Pid, number);
                    sent = true;
                }
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        close(watch);
        ASSERT_TRUE(sent) << "no shot was started";
        const ProgramResult run = FinishProgram(demo, 30);
        EXPECT_EQ(run.ExitCode, 128 + number) << run.Errors;
        EXPECT_TRUE(PartialFiles(shots).empty());
        // The log is complete, its last line (held for its tag) included.
        const std::size_t music = run.Output.find("Loading Music");
        ASSERT_NE(music, std::string::npos) << run.Output;
        const std::string line = run.Output.substr(music, run.Output.find('\n', music) - music);
        EXPECT_EQ(line.find("[ "), 70u) << "no tag at column 71: " << run.Output;
    }
}

// On a terminal, a signal during --shots or --record restores the colour and the title.
TEST_F(Robustness, SignalsRestoreTheTerminal) {
    struct Case {
        const char* Mode;
        int Signal;
    };
    for (const Case c : {Case{"--shots", SIGTERM}, Case{"--shots", SIGINT}, Case{"--shots", SIGHUP},
                         Case{"--record", SIGTERM}}) {
        SCOPED_TRACE(std::string(c.Mode) + " " + strsignal(c.Signal));
        std::filesystem::remove(PidFile());
        const bool record = std::string(c.Mode) == "--record";
        const std::vector<std::string> arguments =
            record ? std::vector<std::string>{"--data", data, "--record", out + "/x.mp4"}
                   : std::vector<std::string>{"--data", data, "--shots", out, "--at", "26000"};
        TerminalRun run =
            StartOnTerminal(arguments, record ? FfmpegEnvironment() : std::vector<std::string>{});
        ASSERT_GT(run.Pid, 0);
        // Once the log is on the terminal, the start-up is under way.
        char buffer[4096];
        WaitFor(
            [&] {
                pollfd p{run.Master, POLLIN, 0};
                if (poll(&p, 1, 0) > 0) {
                    const ssize_t n = read(run.Master, buffer, sizeof buffer);
                    if (n > 0) run.Output.append(buffer, std::size_t(n));
                }
                return run.Output.find("Loading Music") != std::string::npos;
            },
            30);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(run.Pid, c.Signal);
        EXPECT_EQ(FinishOnTerminal(run, 30), 128 + c.Signal);
        ExpectTerminalRestored(run.Output);
        if (record && fs::exists(PidFile())) {
            const int ffmpeg = std::stoi(ReadTestFile(PidFile()));
            EXPECT_TRUE(WaitFor([&] { return !Alive(ffmpeg); }, 5));
        }
        EXPECT_TRUE(PartialFiles(out).empty());
    }
}

// A normal end and a failure restore it too (the exit procedure), once.
TEST_F(Robustness, NormalEndsRestoreTheTerminalOnce) {
    for (const std::string at : {"100", "90000"}) {
        SCOPED_TRACE(at);
        TerminalRun run = StartOnTerminal({"--data", data, "--shots", out, "--at", at});
        ASSERT_GT(run.Pid, 0);
        EXPECT_EQ(FinishOnTerminal(run, 120), at == "100" ? 0 : 1);
        ExpectTerminalRestored(run.Output);
    }
}

// A log that nobody reads (standard output a pipe whose reader has gone, as in
// `vantorel --shots ... | true`) neither ends the run by SIGPIPE nor loses its pictures.
TEST_F(Robustness, AClosedLogPipeEndsNothing) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]); // the reader is gone before the first line
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        dup2(fds[1], STDOUT_FILENO);
        const std::string at = "100,2000";
        execl(VANTOREL_EXECUTABLE, VANTOREL_EXECUTABLE, "--data", data.c_str(), "--shots",
              out.c_str(), "--at", at.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_TRUE(fs::is_regular_file(out + "/100.png"));
    EXPECT_TRUE(fs::is_regular_file(out + "/2000.png"));
}

// A missing data file of each reader is a run-time error naming it (exit code 4); a
// missing music file is no error: the demo runs in silence.
TEST_F(Robustness, MissingDataFilesAreRunErrors) {
    const std::string broken = MakeTemporaryFolder("robust-missing");
    for (const char* file : {"3d/kb.ase", "3d/fighter.pdo", "3d/rock.pdo", "3d/naptar.3sb"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(WriteMinimalDataFolder(broken, MusicFile::Missing));
        fs::remove(broken + "/" + file);
        const ProgramResult run =
            RunVantorel({"--data", broken, "--shots", out, "--at", "100"}, {}, 120);
        EXPECT_EQ(run.ExitCode, 4) << run.Output << run.Errors;
        std::string demoPath = std::string("data\\") + file;
        demoPath[demoPath.find('/')] = '\\';
        EXPECT_NE(run.Output.find("RunError #2 at OpenDataFile " + demoPath), std::string::npos)
            << run.Output;
        EXPECT_FALSE(fs::exists(out + "/100.png"));
    }
    ASSERT_TRUE(WriteMinimalDataFolder(broken, MusicFile::Missing));
    const ProgramResult silent =
        RunVantorel({"--data", broken, "--shots", out, "--at", "100"}, {}, 120);
    EXPECT_EQ(silent.ExitCode, 0) << silent.Output << silent.Errors;
    EXPECT_TRUE(fs::is_regular_file(out + "/100.png"));
    RemoveFolder(broken);
}

// Every run-time error says the same on standard error: the path as tried, the reason (the
// system's or the reader's) and the data folder, whichever reader or step it comes from.
TEST_F(Robustness, RunErrorsNameThePathTheReasonAndTheDataFolder) {
    const std::string broken = MakeTemporaryFolder("robust-explained");
    ASSERT_TRUE(WriteMinimalDataFolder(broken, MusicFile::Missing));
    ASSERT_TRUE(WriteTestFile(broken + "/images/tac01.ppm", std::string("P6\n99999 99999\n255\n")));
    const std::string longFolder = out + "/" + std::string(5000, 'd');
    struct ErrorCase {
        const char* Name;
        std::string DataFolder, Path;
        const char* Number;
        const char* Reason;
    };
    const ErrorCase cases[] = {
        {"a data folder path too long", longFolder, longFolder + "/", "RunError #36",
         "File name too long"},
        {"a PPM header's size", broken, broken + "/images/tac01.ppm", "RunError #100",
         "a size of 99999x99999"},
        {"a missing folder", out + "/none", out + "/none/", "RunError #2",
         "No such file or directory"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const ProgramResult run =
            RunVantorel({"--data", c.DataFolder, "--shots", out + "/s", "--at", "100"}, {}, 120);
        EXPECT_EQ(run.ExitCode, 4);
        EXPECT_NE(run.Output.find(c.Number), std::string::npos) << run.Output;
        EXPECT_NE(run.Errors.find("vantorel: " + c.Path), std::string::npos) << run.Errors;
        EXPECT_NE(run.Errors.find(c.Reason), std::string::npos) << run.Errors;
        EXPECT_NE(run.Errors.find("the data folder is " + c.DataFolder + ";"), std::string::npos)
            << run.Errors;
    }
    RemoveFolder(broken);
}

// A damaged mesh file is read as far as it goes (the picture lacks what it lost), but said:
// one line on standard error naming the file and what is wrong, and exit code 3 at the end
// of the run, with the pictures written.
TEST_F(Robustness, DamagedMeshFilesAreReportedAndEndWithCode3) {
    const std::string broken = MakeTemporaryFolder("robust-damaged");
    std::string random(21025, '\0');
    for (std::size_t i = 0; i < random.size(); ++i)
        random[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::string whole = ReadTestFile(data + "/3d/kb.ase");
    ASSERT_FALSE(whole.empty());
    // At the start of the second vertex line: the lines read are whole, the rest is missing.
    const std::size_t second = whole.find("*MESH_VERTEX ", whole.find("*MESH_VERTEX ") + 1);
    ASSERT_NE(second, std::string::npos);
    const std::size_t cut = whole.rfind('\n', second) + 1;
    std::string huge = whole;
    const std::size_t count = huge.find("*MESH_NUMVERTEX ");
    ASSERT_NE(count, std::string::npos);
    huge.replace(count, huge.find('\n', count) - count, "*MESH_NUMVERTEX 99999");
    struct DamageCase {
        const char* Name;
        const char* File;
        std::string Bytes;
        const char* What;
    };
    const DamageCase cases[] = {
        {"an empty ASE file", "3d/kb.ase", "", "no mesh in it"},
        {"random bytes for ASE", "3d/kb.ase", random, "no mesh in it"},
        {"an ASE file cut in its vertices", "3d/kb.ase", whole.substr(0, cut),
         "the file ends before the vertices and faces its counts promise"},
        {"an ASE file cut in half", "3d/kb.ase", whole.substr(0, whole.size() / 2),
         "the file ends before"},
        {"a huge ASE count", "3d/kb.ase", huge, "a vertex or face count that does not parse"},
        {"random bytes for 3SB", "3d/naptar.3sb", random, "a vertex or quad count beyond"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(WriteMinimalDataFolder(broken, MusicFile::Missing));
        ASSERT_TRUE(WriteTestFile(broken + "/" + c.File, c.Bytes));
        RemoveFolder(out);
        const ProgramResult run =
            RunVantorel({"--data", broken, "--shots", out, "--at", "100"}, {}, 120);
        EXPECT_EQ(run.ExitCode, 3) << run.Errors;
        EXPECT_NE(run.Errors.find("vantorel: " + broken + "/" + c.File + ": " + c.What),
                  std::string::npos)
            << run.Errors;
        EXPECT_TRUE(fs::is_regular_file(out + "/100.png"));
    }
    ASSERT_TRUE(WriteMinimalDataFolder(broken, MusicFile::Missing));
    const ProgramResult wholeRun =
        RunVantorel({"--data", broken, "--shots", out, "--at", "100"}, {}, 120);
    EXPECT_EQ(wholeRun.ExitCode, 0) << wholeRun.Errors;
    EXPECT_EQ(wholeRun.Errors.find("read on"), std::string::npos) << wholeRun.Errors;
    RemoveFolder(broken);
}

// --- In a window under Xvfb, on a terminal ----------------------------------------------

class RobustnessOnX : public Robustness {
  protected:
    void SetUp() override {
        Robustness::SetUp();
        if (RunProgram({"sh", "-c", "command -v Xvfb && command -v xdotool"}, {}, 10).ExitCode)
            GTEST_SKIP() << "Xvfb and xdotool are not installed (scripts/setup.sh --test)";
        ASSERT_TRUE(server.Start(800, 600, false));
        display = server.Name;
    }
    void TearDown() override {
        server.Stop();
        Robustness::TearDown();
    }
    // The demo's window, once mapped.
    unsigned long WaitForWindow(TerminalRun& run) {
        std::string id;
        WaitFor(
            [&] {
                char buffer[4096];
                pollfd p{run.Master, POLLIN, 0};
                if (poll(&p, 1, 0) > 0) {
                    const ssize_t n = read(run.Master, buffer, sizeof buffer);
                    if (n > 0) run.Output.append(buffer, std::size_t(n));
                }
                const ProgramResult r = RunProgram(
                    {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(run.Pid)},
                    {"DISPLAY=" + display}, 10);
                id = r.ExitCode == 0 ? r.Output.substr(0, r.Output.find('\n')) : "";
                return !id.empty() || !Alive(run.Pid);
            },
            60);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return id.empty() ? 0 : std::stoul(id);
    }
    xvfb::XvfbServer server;
    std::string display;
};

// Every way out while playing restores the terminal: SIGINT (130), SIGTERM (143), closing
// the window (0, at once), a lost X connection (Xlib's exit, 1).
TEST_F(RobustnessOnX, EveryWayOutOfPlayingRestoresTheTerminal) {
    struct Case {
        const char* Name;
        std::function<bool(int pid, unsigned long window)> End;
        int ExitCode;
    };
    const Case cases[] = {
        {"SIGINT", [](int pid, unsigned long) { return kill(pid, SIGINT) == 0; }, 130},
        {"SIGTERM", [](int pid, unsigned long) { return kill(pid, SIGTERM) == 0; }, 143},
        {"window closed", [&](int, unsigned long w) { return xvfb::SendCloseRequest(display, w); },
         0},
        {"X connection lost",
         [&](int, unsigned long w) {
             return RunProgram({"xdotool", "windowkill", std::to_string(w)}, {"DISPLAY=" + display},
                               10)
                        .ExitCode == 0;
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TerminalRun run =
            StartOnTerminal({"--data", data, "--mute", "--window"}, {"DISPLAY=" + display});
        const unsigned long window = WaitForWindow(run);
        ASSERT_NE(window, 0u) << run.Output;
        ASSERT_TRUE(c.End(run.Pid, window));
        EXPECT_EQ(FinishOnTerminal(run, 30), c.ExitCode);
        ExpectTerminalRestored(run.Output);
    }
}

} // namespace
