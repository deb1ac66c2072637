// record_test.cpp - --record --lossless keeps the demo's own frames and music: every video
// frame decodes (ffmpeg -f framemd5 -pix_fmt rgb24) to the pixels of the --shots picture of
// its DemoTime at the same --fps, and the copied MP3 decodes to the data's samples, in step
// with the picture; a command line that cannot give such a file ends with exit code 2.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport.h"

namespace {

// The MD5 of each decoded frame of the file's first video stream, as RGB 8-bit.
std::vector<std::string> FrameMd5s(const std::string& file) {
    const ProgramResult run = RunProgram({"ffmpeg", "-v", "error", "-i", file, "-map", "0:v:0",
                                          "-f", "framemd5", "-pix_fmt", "rgb24", "-"});
    std::vector<std::string> md5s;
    std::istringstream lines(run.Output);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        md5s.push_back(line.substr(line.rfind(',') + 1));
        md5s.back().erase(0, md5s.back().find_first_not_of(' '));
    }
    return md5s;
}

// The first stream's start time in seconds (ffprobe), NAN when there is none.
double StartTime(const std::string& file, const char* stream) {
    const ProgramResult probe =
        RunProgram({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                    "stream=start_time", "-of", "default=nw=1:nk=1", file});
    return probe.ExitCode == 0 && !probe.Output.empty() ? std::atof(probe.Output.c_str()) : NAN;
}

std::string Data() {
    return std::string(VANTOREL_BUILD_DIR) + "/data";
}

// One video and the shots that its frames must equal: frame Frames[i] shows DemoTime Times[i].
struct LosslessCase {
    const char* Name;
    std::vector<std::string> Record; // after --record FILE --lossless
    std::vector<std::string> Shots;  // after --shots DIR
    int FrameCount;
    std::vector<int> Frames, Times;
};

TEST(RecordLossless, FramesEqualTheShotsAndTheMusicIsTheDatas) {
    if (RunProgram({"ffmpeg", "-version"}, {}, 30).ExitCode != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_TRUE(std::filesystem::exists(Data() + "/images/open.tga"))
        << "the data target was not built";
    // At 1 frame per second frame k shows DemoTime 100 k: the star stream's state (5800)
    // and the frames on both sides of the seek ways' edges (4500/4501 lie between frames).
    const LosslessCase cases[] = {
        {"the whole demo at 1 frame per second",
         {"--fps", "1", "--scale", "1"},
         {"--fps", "1", "--at", "0,4600,5800,7000,7900,26700"},
         272,
         {0, 46, 58, 70, 79, 267},
         {0, 4600, 5800, 7000, 7900, 26700}},
    };
    for (const LosslessCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string out = MakeTemporaryFolder("record-lossless");
        const std::string video = out + "/demo.mkv";
        std::vector<std::string> record = {"--data", Data(), "--record", video, "--lossless"};
        record.insert(record.end(), c.Record.begin(), c.Record.end());
        const ProgramResult made = RunVantorel(record, {}, 600);
        ASSERT_EQ(made.ExitCode, 0) << made.Errors;
        std::vector<std::string> shots = {"--data", Data(), "--shots", out + "/shots"};
        shots.insert(shots.end(), c.Shots.begin(), c.Shots.end());
        const ProgramResult shot = RunVantorel(shots, {}, 600);
        ASSERT_EQ(shot.ExitCode, 0) << shot.Errors;

        const ProgramResult probe = RunProgram(
            {"ffprobe", "-v", "error", "-show_entries",
             "stream=codec_name,pix_fmt:stream_disposition=default", "-of", "compact", video});
        EXPECT_NE(probe.Output.find("codec_name=ffv1|pix_fmt=bgr0|disposition:default=1"),
                  std::string::npos)
            << probe.Output;
        EXPECT_NE(probe.Output.find("codec_name=mp3|disposition:default=1"), std::string::npos)
            << probe.Output;

        const std::vector<std::string> frames = FrameMd5s(video);
        ASSERT_EQ(static_cast<int>(frames.size()), c.FrameCount);
        for (std::size_t i = 0; i < c.Frames.size(); ++i) {
            const std::vector<std::string> picture =
                FrameMd5s(out + "/shots/" + std::to_string(c.Times[i]) + ".png");
            ASSERT_EQ(picture.size(), 1u) << c.Times[i];
            EXPECT_EQ(frames[c.Frames[i]], picture[0])
                << "frame " << c.Frames[i] << " is not the picture of DemoTime " << c.Times[i];
        }

        // The music: the data's MP3 decoded, after the MP3's own priming samples, which the
        // file plays before the picture starts (so sample 0 of the music meets frame 0).
        const auto decoded = [&](const std::string& file, const std::string& raw) {
            RunProgram({"ffmpeg", "-v", "error", "-i", file, "-map", "0:a:0", "-f", "s16le", raw});
            return ReadTestFileBytes(raw);
        };
        const std::vector<std::uint8_t> music =
            decoded(Data() + "/Sound/QZX2-1.mp3", out + "/music.raw");
        const std::vector<std::uint8_t> carried = decoded(video, out + "/carried.raw");
        ASSERT_FALSE(music.empty());
        ASSERT_GE(carried.size(), music.size());
        const std::size_t priming = carried.size() - music.size(); // bytes, 4 a sample
        EXPECT_TRUE(std::equal(music.begin(), music.end(), carried.begin() + priming))
            << "the music is not the data's";
        const double lead = StartTime(video, "v:0") - StartTime(video, "a:0");
        EXPECT_NEAR(lead, priming / 4 / 44100.0, 0.0005) << "picture and sound out of step";
        RemoveFolder(out);
    }
}

TEST(RecordLossless, CommandLinesThatCannotGiveTheFileEndWithCode2) {
    struct Case {
        std::vector<std::string> Arguments;
        const char* Message;
    };
    const Case cases[] = {
        {{"--record", "demo.mp4", "--lossless"}, "'demo.mp4' does not end in .mkv"},
        {{"--record", "demo", "--lossless"}, "'demo' does not end in .mkv"},
        {{"--record", "demo.webm", "--lossless"}, "does not end in .mkv"},
        {{"--shots", "x", "--at", "0", "--lossless"}, "--lossless belongs to --record"},
        {{"--lossless"}, "--lossless belongs to --record"},
    };
    for (const Case& c : cases) {
        const ProgramResult run = RunVantorel(c.Arguments, {}, 60);
        EXPECT_EQ(run.ExitCode, 2) << c.Message << run.Errors;
        EXPECT_NE(run.Errors.find(c.Message), std::string::npos) << run.Errors;
    }
}

} // namespace
