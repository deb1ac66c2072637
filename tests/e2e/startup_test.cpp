// The program's start-up as a user sees it: the console log written to a file, and the
// run-time errors of missing and short data files.
#include <gtest/gtest.h>

#include <filesystem>

#include "testsupport.h"

namespace {

// No audio device and no display: the start-up log runs to its end, then the display
// fails and the program ends with "error" and exit code 5 (README).
constexpr int NoDisplayCode = 5;
const std::vector<std::string> Headless = {"SDL_AUDIODRIVER=nonexistent",
                                           "SDL_VIDEODRIVER=nonexistent"};

class StartupTest : public testing::Test {
  protected:
    void SetUp() override {
        folder = MakeTemporaryFolder("startup");
        ASSERT_TRUE(WriteMinimalDataFolder(folder));
    }
    void TearDown() override { RemoveFolder(folder); }
    std::string folder;
};

TEST_F(StartupTest, LogToAFileReadsLikeTheConsole) {
    const ProgramResult run = RunVantorel({"--window", "--data", folder}, Headless, 60);
    ASSERT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, NoDisplayCode);
    const std::string expected = "\nKorvane Blazmoor Demo Engine v0.7\n\n" +
                                 Tagged("Finding Console Window Handle", "[ DONE ]") +
                                 Tagged("Bass Init", "[ ERROR ]") +
                                 "bass error: 1\nbass error: 2\n" +
                                 Tagged("Loading Music", "[ ERROR ]") + "bass error: 5\nerror\n";
    EXPECT_EQ(run.Output, expected);
    EXPECT_EQ(run.Output.find('\x1b'), std::string::npos);
}

TEST_F(StartupTest, OnATerminalTagsArePlacedWithCursorMovesAndColours) {
    // script(1) gives the program a pseudo-terminal as its standard output.
    const std::string command = "SDL_AUDIODRIVER=nonexistent SDL_VIDEODRIVER=nonexistent " +
                                std::string(VANTOREL_EXECUTABLE) + " --window --data " + folder;
    const ProgramResult run = RunProgram({"script", "-qec", command, "/dev/null"}, {}, 60);
    ASSERT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, NoDisplayCode);
    // The step's line is ended, then the cursor goes up one line to column 71 for the tag:
    // "[ " in the current colour, DONE in green (ANSI 32), " ]" in light grey (ANSI 37).
    const std::string& out = run.Output;
    const std::size_t step = out.find("Finding Console Window Handle\r\n");
    const std::size_t tag = out.find("\x1b[1A\x1b[71G[ \x1b[32mDONE\x1b[37m ]\r\n", step);
    const std::size_t next = out.find("Bass Init\r\n", step);
    ASSERT_NE(step, std::string::npos) << out;
    EXPECT_LT(tag, next) << out;
    // Between them only the search title and the terminal's own title again.
    EXPECT_EQ(out.substr(step + 31, tag - step - 31),
              "\x1b]0;directsound bass magic\x07\x1b[23;0t\x1b[22;0t");
    EXPECT_NE(out.find("Bass Init\r\n\x1b[1A\x1b[71G[ \x1b[31mERROR\x1b[37m ]\r\nbass error: 1"),
              std::string::npos);
    EXPECT_NE(out.find("Loading Music\r\n\x1b[1A\x1b[71G[ \x1b[31mERROR\x1b[37m ]"),
              std::string::npos);
    EXPECT_NE(run.Output.find("\x1b[23;0t"), std::string::npos); // the title restored at exit
}

TEST_F(StartupTest, MissingAndShortFilesAreRunErrors) {
    struct Case {
        const char* file;
        bool remove; // else cut by one byte
        const char* line;
    };
    const Case cases[] = {
        {"images/target.raw", true, "RunError #2 at OpenDataFile data\\images\\target.raw\n"},
        {"images/close.tga", false, "RunError #100 at ReadDataFile data\\images\\close.tga\n"},
        {"images/tac02.ppm", false, "RunError #100 at ReadDataFile data\\images\\tac02.ppm\n"},
        {"3d/fighter.pdo", true, "RunError #2 at OpenDataFile data\\3d\\fighter.pdo\n"},
        {"3d/rock.pdo", false, "RunError #100 at ReadDataFile data\\3d\\rock.pdo\n"},
    };
    for (const Case& c : cases) {
        const std::string data = MakeTemporaryFolder("broken");
        ASSERT_TRUE(WriteMinimalDataFolder(data));
        const std::filesystem::path path = data + "/" + c.file;
        if (c.remove)
            std::filesystem::remove(path);
        else
            std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
        const ProgramResult run = RunVantorel({"--window", "--data", data}, Headless, 60);
        EXPECT_EQ(run.ExitCode, 4) << c.file;
        EXPECT_NE(run.Output.find(c.line), std::string::npos) << run.Output;
        // Found by the start-up loader: before the music is opened (and the display made).
        EXPECT_EQ(run.Output.find("Finding Console Window Handle"), std::string::npos)
            << c.file << ": " << run.Output;
        RemoveFolder(data);
    }
}

} // namespace
