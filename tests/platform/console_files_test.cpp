// The console log when standard output is a file, the exit chain, run-time errors and the
// data-file reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "testsupport.h"

namespace {

// Runs body with a fresh console whose standard output is the file path.
template <typename Body> std::string CaptureConsole(Body body) {
    // Output is redirected before InitConsole, so the console starts with standard output already
    // a file.
    testing::internal::CaptureStdout();
    Console = ConsoleRecord{};
    InitConsole();
    body();
    // The console holds back the last finished line so that a tag can still be added to it.
    // Flushing must come before the record is reset, or that line would be lost, and before the
    // captured text is fetched.
    ConsoleFlush();
    Console = ConsoleRecord{};
    // Drops exit procedures that the body may have added, so they do not reach later tests.
    Runtime.ExitProcedureCount = 0;
    return testing::internal::GetCapturedStdout();
}

TEST(ConsoleFileMode, TagLandsAtColumn71OfTheLineAbove) {
    const std::string out = CaptureConsole([] {
        ConsoleWrite("Loading Music");
        ConsoleEndLine();
        // The line has already been ended, yet the tag still joins it. Columns count from 1:
        // column 71 has 70 characters before it, 13 of text and 57 of padding.
        ConsoleMoveToColumnOfLineAbove(71);
        ConsoleWrite("[ ");
        ConsoleSetColour(ConsoleGreen);
        ConsoleWrite("DONE");
        ConsoleSetColour(ConsoleLightGrey);
        ConsoleWrite(" ]");
        ConsoleEndLine();
        ConsoleWrite("next");
        ConsoleEndLine();
    });
    const std::string expected = "Loading Music" + std::string(70 - 13, ' ') + "[ DONE ]\nnext\n";
    EXPECT_EQ(out, expected);
    // Colour changes must leave no escape sequence in a file.
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
}

TEST(ConsoleFileMode, EmptyLinesAndTagOnAnEmptyLine) {
    const std::string out = CaptureConsole([] {
        ConsoleEndLine();
        ConsoleWrite("a");
        ConsoleEndLine();
        ConsoleEndLine();
        // The line above is the empty one just ended, so it is padded with two spaces and "x"
        // lands in column 3.
        ConsoleMoveToColumnOfLineAbove(3);
        ConsoleWrite("x");
        ConsoleEndLine();
    });
    EXPECT_EQ(out, "\na\n  x\n");
}

TEST(ConsoleFileMode, RestoreFlushesTheHeldLineAndInitInstallsNoExitProcedure) {
    Runtime = RuntimeRecord{};
    const std::string out = CaptureConsole([] {
        EXPECT_EQ(Runtime.ExitProcedureCount, 0); // the start order installs RestoreConsole
        ConsoleWrite("held");
        ConsoleEndLine();
        RestoreConsole();
        // -1 means that no line is held. The ConsoleFlush that CaptureConsole makes afterwards
        // then adds nothing, and "held" appears once.
        EXPECT_EQ(Console.HeldLength, -1);
    });
    EXPECT_EQ(out, "held\n");
}

TEST(ConsoleColour, KeepsBackgroundBits) {
    Console = ConsoleRecord{};
    // Set by hand in place of InitConsole, so the test works on the record alone.
    Console.Initialised = true;
    Console.Attribute = 0x17;
    ConsoleSetColour(4);
    EXPECT_EQ(Console.Attribute, 0x14);
    // 18 is 16 + 2: the 2 goes into the low bits and the 16 becomes bit 0x80, while background
    // 0x10 stays, giving 0x92.
    ConsoleSetColour(18);
    EXPECT_EQ(Console.Attribute, 0x10 | 0x82);
    Console = ConsoleRecord{};
}

// Global, so that lambdas without captures can record into it.
std::vector<int> ExitOrder;

TEST(ExitProcedures, RunLatestFirstOnce) {
    Runtime = RuntimeRecord{};
    ExitOrder.clear();
    AddExitProcedure([] { ExitOrder.push_back(1); });
    AddExitProcedure([] { ExitOrder.push_back(2); });
    RunExitProcedures();
    // The second run must find nothing left; otherwise the order would read 2, 1, 2, 1.
    RunExitProcedures();
    EXPECT_EQ(ExitOrder, (std::vector<int>{2, 1}));
}

// RunError itself runs the exit procedures. The procedure writes to stderr because that is the
// stream EXPECT_EXIT matches against.
TEST(ExitProcedures, RunBeforeTheRunErrorReport) {
    EXPECT_EXIT(
        {
            Console = ConsoleRecord{};
            Runtime = RuntimeRecord{};
            AddExitProcedure([] { std::fputs("released\n", stderr); });
            RunError(156, "SeekDataFile data\\x");
        },
        testing::ExitedWithCode(4), "released");
}

TEST(AllocateMemory, ZeroFilledAlignedAndNullForZero) {
    EXPECT_EQ(AllocateMemory(0), nullptr);
    auto* block = static_cast<unsigned char*>(AllocateMemory(1000));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(block[i], 0);
    FreeMemory(block);
}

TEST(AllocateMemory, RefusalIsRunError203) {
    // Under AddressSanitizer a refused allocation is a report unless the allocator may
    // return null: the death test re-runs this program with that option (its options are
    // read at start), and without the sanitizer the variable means nothing.
    const char* options = std::getenv("ASAN_OPTIONS");
    // Copied at once, since setenv may invalidate the pointer that getenv returned.
    const std::string saved = options ? options : "";
    // Options already set are kept, and the new one is joined to them with a colon.
    setenv("ASAN_OPTIONS",
           (saved + (saved.empty() ? "" : ":") + "allocator_may_return_null=1").c_str(), 1);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Runtime = RuntimeRecord{};
            std::fclose(stdout); // keep the death test's output quiet
            AllocateMemory(std::size_t(1) << 62);
        },
        testing::ExitedWithCode(4), "");
    GTEST_FLAG_SET(death_test_style, "fast");
    // A variable that was absent is removed again, not left behind as an empty one.
    if (options)
        setenv("ASAN_OPTIONS", saved.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
}

TEST(DataPaths, BackslashPathsMapIntoTheDataFolder) {
    // The folder ends in a slash here, and the mapped path must still have just one at the join.
    // The leading "data\\" is replaced, later backslashes turn into slashes and letter case is
    // kept.
    SetDataFolder("/tmp/some/data/");
    char path[MaxPathLength];
    MapDataPath("data\\3d\\rock.pdo", path);
    EXPECT_STREQ(path, "/tmp/some/data/3d/rock.pdo");
    MapDataPath("data\\Sound\\QZX2-1.mp3", path);
    EXPECT_STREQ(path, "/tmp/some/data/Sound/QZX2-1.mp3");
}

class DataFileTest : public testing::Test {
  protected:
    void SetUp() override {
        folder = MakeTemporaryFolder("files");
        SetDataFolder(folder.c_str());
    }
    void TearDown() override { RemoveFolder(folder); }
    std::string folder;
};

// Line, byte and block reads share one file position, so each check depends on where the read
// before it stopped.
TEST_F(DataFileTest, LinesBytesAndBlocks) {
    ASSERT_TRUE(WriteTestFile(folder + "/t.txt", std::string("first\r\nsecond\nthird")));
    static DataFile file;
    OpenDataFile(file, "data\\t.txt");
    char line[8];
    ASSERT_TRUE(ReadDataLine(file, line, sizeof line));
    EXPECT_STREQ(line, "first");
    // The limit of 4 includes the terminating zero. The rest, "ond" and its line end, is skipped,
    // so the next byte is the "t" of "third".
    ASSERT_TRUE(ReadDataLine(file, line, 4)); // cut to 3 characters, rest consumed
    EXPECT_STREQ(line, "sec");
    EXPECT_EQ(ReadDataByte(file), 't');
    char rest[4];
    ReadDataFile(file, rest, 4);
    // A block read adds no terminating zero, hence the explicit length.
    EXPECT_EQ(std::string(rest, 4), "hird");
    EXPECT_TRUE(AtEndOfDataFile(file));
    // At the end of the file a line read returns false, where a block read that runs short is a
    // run error.
    EXPECT_FALSE(ReadDataLine(file, line, sizeof line));
    // Offsets count from the file start: "first" and its two line-end bytes take 0 to 6, so
    // "second" starts at 7. Seeking also works after the end was reached.
    SeekDataFile(file, 7);
    ASSERT_TRUE(ReadDataLine(file, line, sizeof line));
    EXPECT_STREQ(line, "second");
    CloseDataFile(file);
}

TEST_F(DataFileTest, FailuresAreRunErrorsWithTheirNumbers) {
    ASSERT_TRUE(WriteTestFile(folder + "/short.bin", std::string("abc")));
    const std::string log = folder + "/log.txt";
    // The file is opened inside the child, so each case starts with its own DataFile and the
    // parent never holds one. Opening the log with "w" empties it, so the search sees the latest
    // case only.
    auto expectRunError = [&](auto body, const std::string& line) {
        EXPECT_EXIT(
            {
                std::freopen(log.c_str(), "w", stdout);
                Console = ConsoleRecord{};
                Runtime = RuntimeRecord{};
                static DataFile file;
                body(file);
            },
            testing::ExitedWithCode(4), "");
        EXPECT_NE(ReadTestFile(log).find(line), std::string::npos) << ReadTestFile(log);
    };
    expectRunError([](DataFile& f) { OpenDataFile(f, "data\\missing.bin"); },
                   "RunError #2 at OpenDataFile data\\missing.bin");
    // The file has three bytes, and a request for four is an error, not a partial read.
    expectRunError(
        [](DataFile& f) {
            OpenDataFile(f, "data\\short.bin");
            char four[4];
            ReadDataFile(f, four, 4);
        },
        "RunError #100 at ReadDataFile data\\short.bin");
    // The seek to -5 fails by itself, with a number of its own, before anything is read.
    expectRunError(
        [](DataFile& f) {
            OpenDataFile(f, "data\\short.bin");
            SeekDataFile(f, -5);
        },
        "RunError #156");
}

} // namespace
