// jobs_test.cpp - --jobs N gives the output of one process: the same shots byte for byte and
// the same lossless frames and music, over a stretch whose scenes carry state from frame to
// frame (4501 to 7928) and the ranges' edges; a failing worker or an ending signal leaves no
// file and no process behind; a --jobs that cannot be given ends with exit code 2.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport.h"

namespace {

std::string Data() {
    return std::string(VANTOREL_BUILD_DIR) + "/data";
}

// The MD5 of each decoded frame of the video, then of its decoded sound.
std::string FramesAndSound(const std::string& file) {
    const ProgramResult frames = RunProgram({"ffmpeg", "-v", "error", "-i", file, "-map", "0:v:0",
                                             "-f", "framemd5", "-pix_fmt", "rgb24", "-"});
    const ProgramResult sound =
        RunProgram({"ffmpeg", "-v", "error", "-i", file, "-map", "0:a:0", "-f", "md5", "-"});
    std::string md5s;
    std::istringstream lines(frames.Output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#') md5s += line.substr(line.rfind(',') + 1) + "\n";
    return md5s + sound.Output;
}

// The files of a folder, sorted by name.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Whether any process's command line names text (the workers and ffmpeg of a run name its
// temporary folder).
bool ProcessNames(const std::string& text) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string cmdline = ReadTestFile(entry.path().string() + "/cmdline");
        if (cmdline.find(text) != std::string::npos) return true;
    }
    return false;
}

// Whether a process naming text in its command line is still there after a bounded wait: a
// worker's ffmpeg that the worker's end kills (its parent-death signal, when the worker ends
// between starting it and noting it) is gone a moment after the worker, not with it.
bool ProcessNamesRemain(const std::string& text) {
    for (int i = 0; i < 100; ++i) {
        if (!ProcessNames(text)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool EnoughProcessors() {
    return std::thread::hardware_concurrency() >= 4;
}

TEST(Jobs, FourProcessesGiveTheShotsOfOne) {
    if (!EnoughProcessors()) GTEST_SKIP() << "fewer than 4 processors";
    // Every 17th DemoTime from 4300 to 8300: the globe's last, the star wipe, the target, the
    // star stream and its trails, the rocks, the tunnel and the tile burst, the title; and the
    // closing picture's hold, which the last range renders.
    std::string at;
    for (int t = 4300; t <= 8300; t += 17)
        at += std::to_string(t) + ",";
    at += "26900";
    const std::string out = MakeTemporaryFolder("jobs-shots");
    for (const char* jobs : {"1", "4"}) {
        const ProgramResult run = RunVantorel(
            {"--data", Data(), "--shots", out + "/" + jobs, "--at", at, "--jobs", jobs}, {}, 600);
        ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    }
    const std::vector<std::string> names = Names(out + "/1");
    ASSERT_EQ(names.size(), 237u);
    ASSERT_EQ(Names(out + "/4"), names);
    for (const std::string& name : names)
        EXPECT_EQ(ReadTestFileBytes(out + "/4/" + name), ReadTestFileBytes(out + "/1/" + name))
            << name;
    RemoveFolder(out);
}

TEST(Jobs, FourProcessesGiveTheLosslessFramesAndMusicOfOne) {
    if (!EnoughProcessors()) GTEST_SKIP() << "fewer than 4 processors";
    if (RunProgram({"ffmpeg", "-version"}, {}, 30).ExitCode != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    struct Case {
        const char* Name;
        std::vector<std::string> Arguments;
    };
    const Case cases[] = {
        // The ranges may start inside the stateful stretch (their seeks replay it).
        {"the stateful stretch", {"--fps", "100", "--start", "4300", "--end", "8100"}},
        {"from the tunnel into the room orbit, red-cyan",
         {"--fps", "100", "--start", "7500", "--end", "11600", "--stereo", "red-cyan"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string out = MakeTemporaryFolder("jobs-record");
        for (const char* jobs : {"1", "4"}) {
            std::vector<std::string> args = {
                "--data", Data(),   "--record", out + "/" + jobs + ".mkv", "--lossless", "--scale",
                "1",      "--jobs", jobs};
            args.insert(args.end(), c.Arguments.begin(), c.Arguments.end());
            const ProgramResult run = RunVantorel(args, {}, 600);
            ASSERT_EQ(run.ExitCode, 0) << run.Errors;
        }
        EXPECT_EQ(Names(out), (std::vector<std::string>{"1.mkv", "4.mkv"}))
            << "a segment or partial file was left";
        const std::string one = FramesAndSound(out + "/1.mkv");
        ASSERT_GT(one.size(), 1000u);
        EXPECT_TRUE(FramesAndSound(out + "/4.mkv") == one)
            << "the frames or the music of --jobs 4 differ from --jobs 1";
        RemoveFolder(out);
    }
}

TEST(Jobs, AFailingWorkerOrASignalLeavesNoFileAndNoProcess) {
    if (!EnoughProcessors()) GTEST_SKIP() << "fewer than 4 processors";
    if (RunProgram({"ffmpeg", "-version"}, {}, 30).ExitCode != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    const std::string out = MakeTemporaryFolder("jobs-failure");
    const std::vector<std::string> record = {"--data",     Data(),   "--record", out + "/demo.mkv",
                                             "--lossless", "--jobs", "4",        "--scale",
                                             "1",          "--fps",  "100"};
    // The second worker's segment cannot be made: a folder stands at its name.
    std::filesystem::create_directory(out + "/demo.partial.job1.mkv");
    const ProgramResult failed = RunVantorel(record, {}, 600);
    EXPECT_EQ(failed.ExitCode, 1) << failed.Errors;
    EXPECT_NE(failed.Errors.find("a worker of --jobs failed"), std::string::npos) << failed.Errors;
    EXPECT_EQ(Names(out), (std::vector<std::string>{"demo.partial.job1.mkv"}));
    EXPECT_FALSE(ProcessNamesRemain(out)) << "a worker or its ffmpeg runs on";
    std::filesystem::remove(out + "/demo.partial.job1.mkv");

    // SIGTERM while the workers render.
    std::vector<std::string> argv = {VANTOREL_EXECUTABLE};
    argv.insert(argv.end(), record.begin(), record.end());
    RunningProgram run = StartProgram(argv);
    ASSERT_GT(run.Pid, 0);
    for (int i = 0; i < 200 && Names(out).size() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GE(Names(out).size(), 3u) << "the workers did not start their segments";
    kill(run.Pid, SIGTERM);
    const ProgramResult ended = FinishProgram(run, 60);
    EXPECT_EQ(ended.ExitCode, 143) << ended.Errors;
    EXPECT_TRUE(Names(out).empty()) << Names(out).front();
    EXPECT_FALSE(ProcessNamesRemain(out)) << "a worker or its ffmpeg runs on";
    RemoveFolder(out);
}

TEST(Jobs, CommandLinesThatCannotUseThemEndWithCode2) {
    struct Case {
        std::vector<std::string> Arguments;
        const char* Message;
    };
    const Case cases[] = {
        {{"--shots", "x", "--at", "0", "--jobs", "0"}, "--jobs: '0' is not a number of processes"},
        {{"--shots", "x", "--at", "0", "--jobs", "100000"}, "--jobs: '100000' is not a number"},
        {{"--shots", "x", "--at", "0", "--jobs", "-2"}, "--jobs: '-2' is not a number"},
        {{"--jobs", "2"}, "--jobs belongs to --shots or --record"},
        {{"--record", "demo.mp4", "--jobs", "2"}, "--record --jobs needs --lossless"},
        {{"--record", "demo.mkv", "--lossless", "--jobs", "2"}, "--jobs needs --fps 100"},
    };
    for (const Case& c : cases) {
        const ProgramResult run = RunVantorel(c.Arguments, {}, 60);
        EXPECT_EQ(run.ExitCode, 2) << c.Message << run.Errors;
        EXPECT_NE(run.Errors.find(c.Message), std::string::npos) << run.Errors;
    }
}

} // namespace
