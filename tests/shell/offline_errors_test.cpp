// offline_errors_test.cpp - offline paths that cannot be used: each is a clear message
// naming the path and the system's reason, exit code 1, found before anything is rendered
// or ffmpeg is started, and nothing is left behind.
//
// --record runs a stand-in ffmpeg that marks that it was started and takes every frame.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport.h"

namespace {

namespace fs = std::filesystem;

class OfflineErrors : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The folders are static, so a repeated set-up in the same process, as with
        // --gtest_repeat, keeps the first pair.
        if (!data.empty()) return;
        data = MakeTemporaryFolder("offline-errors-data");
        ASSERT_TRUE(WriteMinimalDataFolder(data, MusicFile::Missing));
        bin = MakeTemporaryFolder("offline-errors-bin");
        // Reading stdin to its end keeps the writer of the frames from blocking on a full pipe or
        // meeting a closed one.
        ASSERT_TRUE(WriteTestFile(bin + "/ffmpeg", "#!/bin/sh\n"
                                                   ": > \"$FFMPEG_MARKER\"\n"
                                                   "exec cat > /dev/null\n"));
        // A PATH search runs only files with an execute bit.
        fs::permissions(bin + "/ffmpeg", fs::perms::owner_all);
    }
    void SetUp() override {
        out = MakeTemporaryFolder("offline-errors-out");
        // A sibling of the output folder, not a file in it, so the marker cannot upset a check
        // that the folder is empty.
        marker = out + ".ffmpeg-started";
    }
    void TearDown() override {
        std::error_code ignored;
        // A folder with no permissions cannot be listed or emptied, so they come back before the
        // removal. Most tests have no such folder; the error code overload keeps that from
        // throwing.
        fs::permissions(out + "/locked", fs::perms::owner_all, ignored);
        RemoveFolder(out);
        fs::remove(marker, ignored);
    }
    ProgramResult Run(const std::vector<std::string>& arguments) {
        const char* path = std::getenv("PATH");
        return RunVantorel(
            arguments,
            {"PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin"), "FFMPEG_MARKER=" + marker},
            120);
    }
    static std::string data, bin;
    std::string out, marker;
};
std::string OfflineErrors::data, OfflineErrors::bin;

struct PathCase {
    const char* Name;
    std::string Folder; // below out
    const char* Reason;
};

TEST_F(OfflineErrors, ShotsFoldersThatCannotBeMade) {
    // The long name stands in the middle of its path, so its parent "made" can be created before
    // the failure; the last check of the loop wants that parent gone again.
    const std::string longName(300, 'x');
    // Each link names the other, so resolving either one never ends and the system gives up with
    // an error.
    fs::create_symlink("loop2", out + "/loop1");
    fs::create_symlink("loop1", out + "/loop2");
    ASSERT_TRUE(WriteTestFile(out + "/file", std::string("a file, not a folder")));
    const PathCase cases[] = {
        {"a component over 255 characters", "made/" + longName + "/x", "File name too long"},
        {"a symbolic link loop", "loop1/x", "Too many levels of symbolic links"},
        {"a file on the way", "file/x", "is not a folder"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const ProgramResult run =
            Run({"--data", data, "--shots", out + "/" + c.Folder, "--at", "0"});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Errors.find(c.Reason), std::string::npos) << run.Errors;
        EXPECT_NE(run.Errors.find(out), std::string::npos) << "the path is not named";
        EXPECT_FALSE(fs::exists(out + "/made")) << "a folder made on the way is left";
    }
}

TEST_F(OfflineErrors, AShotsFolderWeMayNotEnter) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
    fs::create_directory(out + "/locked");
    fs::permissions(out + "/locked", fs::perms::none);
    const ProgramResult run = Run({"--data", data, "--shots", out + "/locked/x", "--at", "0"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Errors.find("Permission denied"), std::string::npos) << run.Errors;
}

// The shots of a failed run: the folder the demo made for them is gone again.
TEST_F(OfflineErrors, AFailedShotsRunRemovesTheFolderItMade) {
    const ProgramResult run = Run({"--data", data, "--shots", out + "/new/shots", "--at", "90000"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Errors.find("90000"), std::string::npos) << run.Errors;
    // Empty means that both levels, "new" and "shots" below it, are gone.
    EXPECT_TRUE(fs::is_empty(out));
}

// A shot time before --start has no frame of its own (the run begins at the start, and a
// later frame would be written under the earlier name): a command-line fault, exit code 2,
// before anything is made or rendered.
TEST_F(OfflineErrors, ShotTimesBeforeTheStartAreRefused) {
    struct StartCase {
        const char* Start;
        const char* At;
        const char* Message;
    };
    const StartCase cases[] = {
        {"5000", "100", "--at 100 is before --start 5000"},
        {"5000", "6000,4999", "--at 4999 is before --start 5000"},
        {"title", "0", "--at 0 is before --start title"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(std::string(c.Start) + " " + c.At);
        const ProgramResult run =
            Run({"--data", data, "--shots", out + "/shots", "--start", c.Start, "--at", c.At});
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_NE(run.Errors.find(c.Message), std::string::npos) << run.Errors;
        EXPECT_TRUE(fs::is_empty(out)) << "something was written";
    }
    const ProgramResult same =
        Run({"--data", data, "--shots", out + "/shots", "--start", "100", "--at", "100"});
    EXPECT_EQ(same.ExitCode, 0) << same.Errors;
    EXPECT_TRUE(fs::is_regular_file(out + "/shots/100.png"));
}

// Every path of --record is checked before ffmpeg starts and before the first frame.
TEST_F(OfflineErrors, RecordingPathsThatCannotBeUsed) {
    fs::create_directory(out + "/folder.mp4");
    fs::create_symlink("loop2", out + "/loop1");
    fs::create_symlink("loop1", out + "/loop2");
    struct RecordCase {
        const char* Name;
        std::string DataFolder, Video;
        const char* Reason;
    };
    // In the last case the video path is usable and the data folder is the link loop, so only the
    // look at the music can fail.
    const RecordCase cases[] = {
        {"a video file that is a folder", data, out + "/folder.mp4", "it is a folder"},
        {"a video file name over 255 characters", data, out + "/" + std::string(300, 'v') + ".mp4",
         "File name too long"},
        {"a music file that cannot be examined", out + "/loop1", out + "/x.mp4",
         "Too many levels of symbolic links"},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const ProgramResult run = Run({"--data", c.DataFolder, "--record", c.Video});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Errors.find(c.Reason), std::string::npos) << run.Errors;
        EXPECT_FALSE(fs::exists(marker)) << "ffmpeg was started";
        EXPECT_EQ(run.Errors.find("frame "), std::string::npos) << "frames were rendered";
        // A marker left by one failing case would make the next ones fail too.
        fs::remove(marker);
    }
    EXPECT_TRUE(fs::is_empty(out + "/folder.mp4"));
    EXPECT_FALSE(fs::exists(out + "/x.mp4"));
}

// --record replaces a regular file only: a device, a pipe or a symbolic link at the video's
// name or at its partial file's is refused before ffmpeg starts, and stays as it was.
TEST_F(OfflineErrors, RecordingNeverReplacesWhatIsNotARegularFile) {
    ASSERT_EQ(mkfifo((out + "/fifo.mp4").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((out + "/p.partial.mp4").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", out + "/null.mp4");
    ASSERT_TRUE(WriteTestFile(out + "/old.mp4", std::string("an old video")));
    fs::create_symlink("old.mp4", out + "/link.mp4");
    struct EntryCase {
        const char* Name;
        std::string Video;
        fs::file_type Type; // of the entry that must stay
        std::string Entry;
    };
    std::vector<EntryCase> cases = {
        {"a FIFO", out + "/fifo.mp4", fs::file_type::fifo, out + "/fifo.mp4"},
        {"a link to /dev/null", out + "/null.mp4", fs::file_type::symlink, out + "/null.mp4"},
        {"a link to a video", out + "/link.mp4", fs::file_type::symlink, out + "/link.mp4"},
        {"a FIFO at the partial file", out + "/p.mp4", fs::file_type::fifo, out + "/p.partial.mp4"},
    };
    // A copy of /dev/null where a device node can be made (as root).
    if (mknod((out + "/null-device.mp4").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        cases.push_back({"a character device", out + "/null-device.mp4", fs::file_type::character,
                         out + "/null-device.mp4"});
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const ProgramResult run = Run({"--data", data, "--record", c.Video});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Errors.find("is not a regular file"), std::string::npos) << run.Errors;
        EXPECT_NE(run.Errors.find(c.Entry), std::string::npos) << run.Errors;
        EXPECT_FALSE(fs::exists(marker)) << "ffmpeg was started";
        EXPECT_EQ(fs::symlink_status(c.Entry).type(), c.Type) << "the entry was replaced";
        fs::remove(marker);
    }
    EXPECT_EQ(ReadTestFile(out + "/old.mp4"), "an old video");
}

// The output's folder must take files before the first frame: a folder that cannot be
// written (even by root: /sys) or does not exist fails at once, before the data is read (the
// data folder here is empty, a run-time error once the set-up starts), and leaves nothing.
TEST_F(OfflineErrors, OutputFoldersThatTakeNoFilesFailBeforeTheSetUp) {
    if (!fs::is_directory("/sys")) GTEST_SKIP() << "no /sys";
    const std::string empty = out + "/no-data";
    fs::create_directory(empty);
    const std::string missing = out + "/missing";
    struct FolderCase {
        const char* Name;
        std::vector<std::string> Arguments;
        const char* Reason;
    };
    const FolderCase cases[] = {
        {"shots into /sys", {"--shots", "/sys", "--at", "0"}, "cannot write into the folder /sys"},
        {"a video in /sys", {"--record", "/sys/x.mp4"}, "cannot write /sys/x.partial.mp4"},
        {"a video in a missing folder",
         {"--record", missing + "/x.mp4"},
         "No such file or directory"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> arguments = {"--data", empty};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        const ProgramResult run = Run(arguments);
        EXPECT_EQ(run.ExitCode, 1) << run.Output << run.Errors;
        EXPECT_NE(run.Errors.find(c.Reason), std::string::npos) << run.Errors;
        EXPECT_EQ(run.Output.find("RunError"), std::string::npos) << "the set-up ran";
        EXPECT_FALSE(fs::exists(marker)) << "ffmpeg was started";
        EXPECT_FALSE(fs::exists(missing));
        fs::remove(marker);
    }
    EXPECT_TRUE(fs::is_empty(empty));
}

// A run that ends with a run-time error (here: no data at all) leaves neither the shots
// folder it made nor a partial video.
TEST_F(OfflineErrors, ARunErrorLeavesNoOutputBehind) {
    const std::string empty = MakeTemporaryFolder("offline-errors-nodata");
    const std::vector<std::string> cases[] = {
        {"--shots", out + "/new/shots", "--at", "5"},
        {"--record", out + "/x.mp4"},
    };
    for (const std::vector<std::string>& c : cases) {
        SCOPED_TRACE(c[0]);
        std::vector<std::string> arguments = {"--data", empty};
        arguments.insert(arguments.end(), c.begin(), c.end());
        const ProgramResult run = Run(arguments);
        EXPECT_EQ(run.ExitCode, 4) << run.Output << run.Errors;
        EXPECT_TRUE(fs::is_empty(out)) << "output left behind";
        fs::remove(marker);
    }
    RemoveFolder(empty);
}

// Every exit code is documented, the same in --help and in the README.
TEST(ExitCodes, HelpAndReadmeListEveryCode) {
    const ProgramResult help = RunVantorel({"--help"}, {}, 30);
    ASSERT_EQ(help.ExitCode, 0);
    const std::string readme = ReadTestFile(
        (fs::path(__FILE__).parent_path().parent_path().parent_path() / "README.md").string());
    ASSERT_FALSE(readme.empty());
    const struct {
        const char* Help;
        const char* Readme;
    } codes[] = {
        {"0 normal end", "| 0 |"},
        {"1 offline failure", "| 1 |"},
        {"lost X connection", "lost connection to the X server"},
        {"2 wrong command line", "| 2 |"},
        {"3 offline run done from a damaged data file", "| 3 |"},
        {"4 run-time error", "| 4 |"},
        {"128+n ended by signal n", "| 128 + n |"},
        {"130 SIGINT", "130 SIGINT"},
        {"143 SIGTERM", "143 SIGTERM"},
        {"129 SIGHUP", "129 SIGHUP"},
        {"131 SIGQUIT", "131 SIGQUIT"},
    };
    for (const auto& code : codes) {
        EXPECT_NE(help.Output.find(code.Help), std::string::npos) << code.Help;
        EXPECT_NE(readme.find(code.Readme), std::string::npos) << code.Readme;
    }
}

} // namespace
