// offline_test.cpp - the offline renderer as a user runs it: --shots pictures of the
// timeline's edge cases, reproducible to the bit; --record's video, its failures and
// interruption; the command line's faults.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sharedshots.h"
#include "shell/options.h"
#include "shell/schedule.h"
#include "testsupport.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/text.h"

namespace {

struct Picture {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgb;
    std::uint32_t At(int x, int y) const {
        const std::uint8_t* p = &Rgb[(static_cast<std::size_t>(y) * Width + x) * 3];
        return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
};

Picture ReadShot(const std::string& path) {
    Picture p;
    EXPECT_TRUE(ReadPngRgb(path, p.Width, p.Height, p.Rgb)) << path;
    return p;
}

// The band below the picture as DrawText writes it with the fixture's font.
std::vector<std::uint32_t> ExpectedScreen(const char* text, int spacing) {
    static std::vector<Pixel> screen(ScreenPixels);
    Buffers.ScreenBuffer = screen.data();
    std::vector<std::uint32_t> top = MinimalFontImage();
    std::vector<Pixel> image(top.size());
    for (int r = 0; r < FontImageHeight; ++r)
        std::memcpy(&image[r * FontImageWidth], &top[(FontImageHeight - 1 - r) * FontImageWidth],
                    FontImageWidth * sizeof(Pixel));
    CutFont(image.data());
    DrawText(text, 320, 435, static_cast<std::int16_t>(spacing));
    return std::vector<std::uint32_t>(screen.begin(), screen.end());
}

void ExpectBandShows(const Picture& shot, const char* text, int spacing, const std::string& what) {
    const std::vector<std::uint32_t> expected = ExpectedScreen(text, spacing);
    int mismatches = 0;
    for (int y = 440; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (shot.At(x, y) != (expected[y * ScreenWidth + x] & 0xFFFFFF)) ++mismatches;
    EXPECT_EQ(mismatches, 0) << what << " does not show \"" << text << "\"";
}

bool RowsBlack(const Picture& shot, int first, int last) {
    for (int y = first; y <= last; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (shot.At(x, y) != 0) return false;
    return true;
}

// The shared renders of the minimal data: every test here reads its pictures from them.
class Offline : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!data.empty()) return;
        data = MakeTemporaryFolder("offline-data");
        ASSERT_TRUE(WriteMinimalDataFolder(data));
    }
    void SetUp() override { out = MakeTemporaryFolder("offline-out"); }
    void TearDown() override { RemoveFolder(out); }
    static const RenderedShots& Shots(const ShotRender& render) {
        const RenderedShots& shots = SharedShots(render);
        EXPECT_TRUE(shots.Made) << shots.Errors;
        return shots;
    }
    static std::string data;
    std::string out;
};
std::string Offline::data;

// The shared renders, each CTest's fixture set-up of the tests that read it.
TEST(SharedRenders, MinimalDataEdgesEndWith0) {
    ExpectRendered(EdgeShots, 0);
}

TEST(SharedRenders, MinimalDataSecondRunEndsWith0) {
    ExpectRendered(SecondRunShots, 0);
}

TEST(SharedRenders, MinimalDataHalfRateEndsWith0) {
    ExpectRendered(HalfRateShots, 0);
}

TEST_F(Offline, ShotsOfTheSubtitleAndEndEdges) {
    const RenderedShots& run = Shots(EdgeShots);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    const std::string shots = run.Folder;
    for (const char* t : {"0", "16000", "16300", "19477", "19478", "26791"})
        ASSERT_TRUE(std::filesystem::is_regular_file(shots + "/" + t + ".png")) << t;
    const Picture first = ReadShot(shots + "/0.png");
    EXPECT_EQ(first.Width, 640);
    EXPECT_EQ(first.Height, 480);
    EXPECT_TRUE(RowsBlack(first, 0, 39) && RowsBlack(first, 440, 479)); // empty bands
    ExpectBandShows(ReadShot(shots + "/16000.png"), "strange...", 1, "16000");
    // 16300: "strange..." is drawn and at once replaced by the next subtitle.
    ExpectBandShows(ReadShot(shots + "/16300.png"),
                    "i   feel   that   i   have   seen   this   once...", 1, "16300");
    ExpectBandShows(ReadShot(shots + "/19477.png"), "new  worlds", 5, "19477");
    ExpectBandShows(ReadShot(shots + "/19478.png"), "new  places", 5, "19478");
    const Picture last = ReadShot(shots + "/26791.png");
    EXPECT_TRUE(RowsBlack(last, 40, 439)); // the logo faded to level 0
    ExpectBandShows(last, "korvane  blazmoor  2oo1", 5, "26791");
}

// Two runs of their own at the same frame rate, with other lists of times: the shots they
// share are the same bytes.
TEST_F(Offline, ShotsAreReproducibleToTheBit) {
    const RenderedShots& first = Shots(HalfRateShots);
    const RenderedShots& second = Shots(SecondRunShots);
    ASSERT_EQ(first.ExitCode, 0) << first.Errors;
    ASSERT_EQ(second.ExitCode, 0) << second.Errors;
    const std::string a = ReadTestFile(first.Folder + "/16000.png");
    const std::string b = ReadTestFile(first.Folder + "/19500.png");
    EXPECT_EQ(ReadTestFile(second.Folder + "/16000.png"), a);
    EXPECT_EQ(ReadTestFile(second.Folder + "/19500.png"), b);
    EXPECT_FALSE(a.empty());
    EXPECT_FALSE(b.empty());
}

// At 50 frames per second only even DemoTimes are visited: 19477 takes the frame of 19478.
TEST_F(Offline, AShotIsTheFirstFrameAtOrAfterItsTime) {
    const RenderedShots& run = Shots(HalfRateShots);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    ExpectBandShows(ReadShot(run.Folder + "/19477.png"), "new  places", 5, "19477 at 50 fps");
}

// Beyond the schedule the closing picture, turned upright, stays while the music plays out
// (here until the clock passes 27300: the fixture's music does not open).
TEST_F(Offline, AfterTheScheduleComesTheClosingPicture) {
    const RenderedShots& run = Shots(EdgeShots);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    const Picture end = ReadShot(run.Folder + "/27250.png");
    // close.tga of the fixture: stored row s (bottom first) has green s * 255 / 480, so the
    // upright picture's row y has green (479 - y) * 255 / 480; red x * 255 / 640.
    for (int y : {0, 100, 479})
        for (int x : {0, 320, 639}) {
            const std::uint32_t p = end.At(x, y);
            EXPECT_EQ((p >> 8) & 0xFF, static_cast<std::uint32_t>((479 - y) * 255 / 480))
                << x << "," << y;
            EXPECT_EQ((p >> 16) & 0xFF, static_cast<std::uint32_t>(x * 255 / 640)) << x << "," << y;
        }
}

// Found before the first frame: nothing is rendered, no shot is written.
TEST_F(Offline, AShotNoFrameReachesIsAnError) {
    const ProgramResult run =
        RunVantorel({"--data", data, "--shots", out, "--at", "100,90000", "--fps", "50"}, {}, 120);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Errors.find("90000"), std::string::npos) << run.Errors;
    EXPECT_FALSE(std::filesystem::exists(out + "/100.png"));
    EXPECT_FALSE(std::filesystem::exists(out + "/90000.png"));
}

TEST(CommandLine, WrongOptionsAndValuesExitWith2) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--depth", "8"},
        {"--depth"},
        {"--depth", "32x"},
        {"--shots", "/tmp/x"},
        {"--at", "100"},
        {"--shots", "/tmp/x", "--at", "1,,2"},
        {"--shots", "/tmp/x", "--at", "-5"},
        {"--shots", "/tmp/x", "--at", "1", "--fps", "0"},
        {"--record", "/tmp/x.mp4", "--scale", "0"},
        {"--scale", "2"},
        {"--fps", "60"},
        {"--record", "/tmp/x.mp4", "--shots", "/tmp/x"},
        {"--window=1"},
        {"extra"},
    };
    for (const std::vector<std::string>& args : cases) {
        const ProgramResult run = RunVantorel(args, {}, 30);
        std::string joined;
        for (const std::string& a : args)
            joined += a + " ";
        EXPECT_EQ(run.ExitCode, 2) << joined;
        EXPECT_NE(run.Errors.find("vantorel: "), std::string::npos) << joined;
        EXPECT_TRUE(run.Output.empty()) << joined;
    }
}

// --help is made from the option table: every option with a help text has its own line
// (name, value's name, what goes with it, the text's first line), an option shown with
// another is named with its value there, -h is --help, and --start lists every scene
// window's name. --version is one line: the name, the version, and the commit when the
// build knew it.
TEST(CommandLine, HelpListsEveryOptionOfTheTableAndVersionHasItsForm) {
    const ProgramResult help = RunVantorel({"--help"}, {}, 30);
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_TRUE(help.Errors.empty()) << help.Errors;
    ASSERT_GT(OptionRowCount, 0);
    for (int i = 0; i < OptionRowCount; ++i) {
        const OptionRow& row = OptionRows[i];
        for (int j = 0; j < i; ++j)
            EXPECT_STRNE(row.Name, OptionRows[j].Name) << "a second row is never reached";
        std::string usage = row.Name;
        if (row.Value) usage += std::string(" ") + row.Value;
        if (row.Help) {
            if (row.With) usage += std::string(" ") + row.With;
            const std::string first(row.Help, std::strcspn(row.Help, "\n"));
            // The text beside the option, or on the next line when the option is long.
            const std::size_t at = help.Output.find("\n  " + usage);
            ASSERT_NE(at, std::string::npos) << usage << " has no line:\n" << help.Output;
            const std::size_t after = at + 3 + usage.size();
            ASSERT_NE(std::string(" \n").find(help.Output.at(after)), std::string::npos) << usage;
            const std::size_t text = help.Output.find_first_not_of(" \n", after);
            EXPECT_EQ(help.Output.compare(text, first.size(), first), 0) << usage;
        } else if (row.Name[1] == '-') {
            EXPECT_NE(help.Output.find(usage), std::string::npos) << usage << " is not named";
        }
    }
    const ProgramResult shortHelp = RunVantorel({"-h"}, {}, 30);
    EXPECT_EQ(shortHelp.ExitCode, 0);
    EXPECT_EQ(shortHelp.Output, help.Output);
    const std::size_t scenes = help.Output.find("or at a scene:");
    ASSERT_NE(scenes, std::string::npos);
    std::istringstream names(
        help.Output.substr(scenes + 14, help.Output.find("\n  --", scenes) - scenes - 14));
    std::vector<std::string> listed;
    for (std::string name; names >> name;)
        listed.push_back(name);
    ASSERT_EQ(listed.size(), static_cast<std::size_t>(SceneWindowCount));
    for (int i = 0; i < SceneWindowCount; ++i)
        EXPECT_EQ(listed[i], SceneWindows[i].Name);

    const ProgramResult version = RunVantorel({"--version"}, {}, 30);
    EXPECT_EQ(version.ExitCode, 0);
    const std::string name = "vantorel " VANTOREL_VERSION;
    ASSERT_EQ(version.Output.compare(0, name.size(), name), 0) << version.Output;
    EXPECT_TRUE(std::regex_match(version.Output.substr(name.size()),
                                 std::regex(" \\(commit [0-9a-f]{7,40}(-dirty)?\\)\n|\n")))
        << version.Output;
}

bool HaveFfmpeg() {
    return RunProgram({"ffmpeg", "-version"}, {}, 30).ExitCode == 0;
}

// The minimal data folder with a real music file: seconds of silence encoded by ffmpeg.
bool WriteDataFolderWithSilence(const std::string& folder, int seconds) {
    return WriteMinimalDataFolder(folder, MusicFile::Missing) &&
           RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                       "anullsrc=r=44100:cl=stereo", "-t", std::to_string(seconds),
                       folder + "/Sound/QZX2-1.mp3"})
                   .ExitCode == 0;
}

class Record : public Offline {};

TEST_F(Record, WritesAnH264VideoOfTheWholeSchedule) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh installs it)";
    // A data folder with a real music file: a second of silence.
    const std::string music = MakeTemporaryFolder("record-data");
    ASSERT_TRUE(WriteDataFolderWithSilence(music, 1));
    const std::string video = out + "/demo.mp4";
    const ProgramResult run =
        RunVantorel({"--data", music, "--record", video, "--fps", "4", "--scale", "1"}, {}, 600);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_NE(run.Errors.find("100.0%"), std::string::npos) << run.Errors; // the progress bar
    ASSERT_TRUE(std::filesystem::is_regular_file(video));
    EXPECT_FALSE(std::filesystem::exists(out + "/demo.partial.mp4"));
    const ProgramResult probe =
        RunProgram({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height",
                    "-show_entries", "format=duration", "-of", "default=nw=1", video});
    ASSERT_EQ(probe.ExitCode, 0) << probe.Errors;
    EXPECT_NE(probe.Output.find("codec_name=h264"), std::string::npos) << probe.Output;
    EXPECT_NE(probe.Output.find("width=640"), std::string::npos) << probe.Output;
    EXPECT_NE(probe.Output.find("codec_name=aac"), std::string::npos) << probe.Output;
    const std::size_t at = probe.Output.find("duration=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::stod(probe.Output.substr(at + 9)), 268.0, 1.5);
    RemoveFolder(music);
}

// Music that outlasts the schedule: the closing picture stays until the music has played
// out, so the video and its sound end together, on the closing picture.
TEST_F(Record, TheVideoEndsOnTheClosingPictureWithTheMusic) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh installs it)";
    const std::string music = MakeTemporaryFolder("record-end");
    ASSERT_TRUE(WriteDataFolderWithSilence(music, 270));
    const std::string video = out + "/end.mp4";
    const ProgramResult run =
        RunVantorel({"--data", music, "--record", video, "--fps", "10", "--scale", "1"}, {}, 600);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    const ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-show_entries",
                                            "stream=codec_type,duration", "-of", "csv=p=0", video});
    ASSERT_EQ(probe.ExitCode, 0) << probe.Errors;
    double videoEnd = 0, audioEnd = 0;
    std::istringstream lines(probe.Output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t comma = line.find(',');
        if (comma == std::string::npos) continue;
        (line.substr(0, comma) == "video" ? videoEnd : audioEnd) =
            std::stod(line.substr(comma + 1));
    }
    EXPECT_NEAR(audioEnd, 270.0, 0.1) << probe.Output;
    EXPECT_NEAR(videoEnd, audioEnd, 0.1) << probe.Output;
    // The last frame is the fixture's closing picture (red x * 255 / 640, green by row).
    const std::string last = out + "/last.png";
    ASSERT_EQ(RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-sseof", "-0.3", "-i",
                          video, "-update", "1", "-y", last})
                  .ExitCode,
              0);
    const Picture end = ReadShot(last);
    for (int x : {40, 320, 600}) {
        const std::uint32_t p = end.At(x, 240);
        EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), x * 255 / 640, 12) << x;
        EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 239 * 255 / 480, 12) << x;
    }
    RemoveFolder(music);
}

TEST_F(Record, AMissingFfmpegIsAClearError) {
    const ProgramResult run =
        RunVantorel({"--data", data, "--record", out + "/x.mp4"}, {"PATH=/nonexistent"}, 60);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Errors.find("ffmpeg"), std::string::npos) << run.Errors;
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

// The fixture's music file is not an MP3: ffmpeg fails, and no file is left behind.
TEST_F(Record, AFailingFfmpegLeavesNoFile) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    const ProgramResult run = RunVantorel({"--data", data, "--record", out + "/x.mp4"}, {}, 300);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Errors.find("no video was written"), std::string::npos) << run.Errors;
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

// A run-time error after ffmpeg has started (the font is missing) leaves no file either.
TEST_F(Record, ARunTimeErrorLeavesNoFile) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string broken = MakeTemporaryFolder("record-broken");
    ASSERT_TRUE(WriteMinimalDataFolder(broken, MusicFile::Missing));
    std::filesystem::remove(broken + "/images/text.tga");
    const ProgramResult run = RunVantorel({"--data", broken, "--record", out + "/x.mp4"}, {}, 60);
    EXPECT_EQ(run.ExitCode, 4);
    EXPECT_NE(run.Output.find("RunError #2"), std::string::npos) << run.Output;
    EXPECT_TRUE(std::filesystem::is_empty(out));
    RemoveFolder(broken);
}

TEST_F(Record, AnInterruptionLeavesNoFile) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string silent = MakeTemporaryFolder("record-interrupt");
    ASSERT_TRUE(WriteMinimalDataFolder(silent, MusicFile::Missing));
    RunningProgram program = StartProgram(
        {VANTOREL_EXECUTABLE, "--data", silent, "--record", out + "/x.mp4", "--fps", "60"});
    ASSERT_GT(program.Pid, 0);
    // Wait until the partial file exists, then interrupt.
    for (int i = 0; i < 2000 && !std::filesystem::exists(out + "/x.partial.mp4"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(out + "/x.partial.mp4"));
    kill(program.Pid, SIGINT);
    const ProgramResult run = FinishProgram(program, 60);
    EXPECT_EQ(run.ExitCode, 128 + SIGINT);
    EXPECT_TRUE(std::filesystem::is_empty(out));
    RemoveFolder(silent);
}

} // namespace
