// The program's start-up as a user sees it: the console log written to a file, and the
// run-time errors of missing and short data files.
#include <gtest/gtest.h>

#include <filesystem>

#include "testsupport.h"

namespace {

// No audio device and no display: the start-up log runs to its end, then the display
// fails and the program ends with "error" and exit code 0.
const std::vector<std::string> Headless = {"SDL_AUDIODRIVER=nonexistent", "SDL_VIDEODRIVER=nonexistent"};

std::string Tagged(const std::string& text, const std::string& tag) {
    return text + std::string(70 - text.size(), ' ') + tag + "\n";
}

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
    EXPECT_EQ(run.ExitCode, 0);
    const std::string expected = "\nKorvane Blazmoor Demo Engine v0.7\n\n" +
                                 Tagged("Finding Console Window Handle", "[ DONE ]") +
                                 "Bass Init\nbass error: 1\n" + Tagged("bass error: 2", "[ DONE ]") +
                                 Tagged("Loading Music", "[ ERROR ]") +
                                 Tagged("bass error: 2", "[ DONE ]") + "error\n";
    EXPECT_EQ(run.Output, expected);
    EXPECT_EQ(run.Output.find('\x1b'), std::string::npos);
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
        RemoveFolder(data);
    }
}

} // namespace
