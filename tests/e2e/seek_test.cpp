// seek_test.cpp - a seek lands on the frame that a run from the start gives: --shots with
// --start T (the seek of playing: set-ups re-run, silent rendering where the scenes carry
// state) against --shots from 0, for times in every scene window and at the edges where a
// seek changes its way (4500/4501, 4700/4701, 5500/5501, 7000/7001, 7928/7929).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sharedshots.h"
#include "testsupport.h"

namespace {

// One row of the seek table. DemoTime is at once the start of the seek, the moment of the picture
// and the picture's file name; Scene only labels a failure.
struct SeekCase {
    int DemoTime;
    const char* Scene;
};

// Edges come as pairs, the last time drawn one way and the first drawn another, such as 4500 and
// 4501. A new time needs a picture in the full run too, and must not repeat a row, because it
// names that row's output folder.
const SeekCase SeekCases[] = {
    {0, "first frame"},
    {1500, "text scroll over stars and globe"},
    {2700, "scroll fading out"},
    {3300, "globe with the fighter"},
    {4500, "last frame drawn at once"},
    {4501, "star wipe, rendered from 4500"},
    {4700, "last frame of the star wipe"},
    {4701, "target display, rendered from 4700"},
    {5000, "target display"},
    {5500, "last frame of the target display"},
    {5501, "star stream, rendered from 5500"},
    {5800, "star stream speeding up"},
    {6500, "star stream trails, tunnel and rocks cross-fading"},
    {7000, "last frame of the cross-fade"},
    {7001, "tunnel and rocks, rendered from 5999"},
    {7100, "tunnel and rocks"},
    {7500, "3D title and tile burst"},
    {7928, "last frame of the tile burst"},
    {7929, "title, drawn at once"},
    {8800, "star streaks and star object"},
    {9150, "cube cross-fading over the streaks"},
    {10000, "cube over checkerboards"},
    {11450, "first room fading in"},
    {13000, "first room, on the scrolled tunnel texture"},
    {14550, "cube field with credits"},
    {15550, "stone circle fading in"},
    {17000, "stone circle with subtitle"},
    {19150, "second room fading in"},
    {21000, "second room with phrases"},
    {23150, "second cube field"},
    {25550, "group logo fading in"},
    {26100, "group logo with the name"},
    {26791, "last frame"},
};

// The seeks at most two at a time, as CTest counts them (PROCESSORS in tests/CMakeLists.txt).
constexpr std::size_t SeeksAtOnce = 2;

TEST(Seek, LandsOnTheFrameOfARunFromTheStart) {
    const std::string data = std::string(VANTOREL_BUILD_DIR) + "/data";
    ASSERT_TRUE(std::filesystem::exists(data + "/images/open.tga"))
        << "the data target was not built";
    const std::string out = MakeTemporaryFolder("seek");
    const auto startSeek = [&](const SeekCase& c) {
        const std::string t = std::to_string(c.DemoTime);
        return StartProgram({VANTOREL_EXECUTABLE, "--data", data, "--shots", out + "/seek-" + t,
                             "--start", t, "--at", t});
    };
    // The first seeks run while the shared render of the whole schedule from the start is
    // read (or made); each seek that ends makes room for the next.
    std::vector<RunningProgram> seeks;
    for (std::size_t i = 0; i < SeeksAtOnce && i < std::size(SeekCases); ++i)
        seeks.push_back(startSeek(SeekCases[i]));
    const RenderedShots& full = SharedShots(GeneratedShots);
    ASSERT_TRUE(full.Made) << full.Errors;
    ASSERT_EQ(full.ExitCode, 0) << full.Errors;
    for (std::size_t i = 0; i < std::size(SeekCases); ++i) {
        const SeekCase& c = SeekCases[i];
        const ProgramResult seek = FinishProgram(seeks[i], 600);
        if (i + SeeksAtOnce < std::size(SeekCases))
            seeks.push_back(startSeek(SeekCases[i + SeeksAtOnce]));
        if (seek.ExitCode != 0) {
            ADD_FAILURE() << c.DemoTime << " ended with " << seek.ExitCode << ": " << seek.Errors;
            continue;
        }
        const std::string t = std::to_string(c.DemoTime);
        const std::vector<std::uint8_t> expected =
            ReadTestFileBytes(full.Folder + "/" + t + ".png");
        const std::vector<std::uint8_t> landed =
            ReadTestFileBytes(out + "/seek-" + t + "/" + t + ".png");
        ASSERT_FALSE(expected.empty()) << t;
        EXPECT_TRUE(landed == expected)
            << "DemoTime " << t << " (" << c.Scene << "): the seek landed on another picture";
    }
    RemoveFolder(out);
}

TEST(Seek, StartTakesATimeOrASceneName) {
    struct Case {
        const char* Start;
        int ExitCode;
        const char* Message;
    };
    // 26791 and 26792 are the two sides of the upper limit. Messages are looked for as substrings,
    // so the last row gives only the beginning of its error.
    const Case cases[] = {
        {"logo", 0, ""},
        {"26791", 0, ""},
        {"26792", 2, "--start: '26792' is neither a DemoTime of 0 to 26791 nor a scene name"},
        {"nowhere", 2, "--start: 'nowhere' is neither"},
    };
    const std::string data = MakeTemporaryFolder("seek-data");
    // Only the exit code and the error text are checked here, not the pictures, so the minimal
    // data is enough.
    ASSERT_TRUE(WriteMinimalDataFolder(data));
    for (const Case& c : cases) {
        const std::string out = MakeTemporaryFolder("seek-start");
        // The shot is taken at the last DemoTime, so no accepted start lies after it.
        const ProgramResult run = RunVantorel(
            {"--data", data, "--shots", out, "--start", c.Start, "--at", "26791"}, {}, 120);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Start << run.Errors;
        EXPECT_NE(run.Errors.find(c.Message), std::string::npos) << c.Start << run.Errors;
        RemoveFolder(out);
    }
    RemoveFolder(data);
}

} // namespace
