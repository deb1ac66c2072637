// record_test.cpp - --record --lossless keeps the demo's own frames and music: every video
// frame decodes (ffmpeg -f framemd5 -pix_fmt rgb24) to the pixels of the --shots picture of
// its DemoTime at the same --fps, and the copied MP3 decodes to the data's samples, in step
// with the picture; a stretch (--start, --end) starts on the seek's frame, has the frames up
// to the end and the music's samples of those frames; a command line that cannot give such a
// file ends with exit code 2.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// The first sound stream of file decoded to 16-bit stereo samples (through the file raw).
std::vector<std::uint8_t> DecodedSound(const std::string& file, const std::string& raw) {
    RunProgram({"ffmpeg", "-v", "error", "-y", "-i", file, "-map", "0:a:0", "-f", "s16le", raw});
    return ReadTestFileBytes(raw);
}

// The copied MP3: the data's samples after the MP3's own priming samples, which the file
// plays before the picture starts (so sample 0 of the music meets frame 0).
void ExpectTheCopiedMusicInStep(const std::vector<std::uint8_t>& samples,
                                const std::vector<std::uint8_t>& carried,
                                const std::string& video) {
    ASSERT_GE(carried.size(), samples.size());
    const std::size_t priming = carried.size() - samples.size(); // bytes, 4 a sample
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), carried.begin() + priming))
        << "the music is not the data's";
    const double lead = StartTime(video, "v:0") - StartTime(video, "a:0");
    EXPECT_NEAR(lead, priming / 4 / 44100.0, 0.0005) << "picture and sound out of step";
}

// One video and the shots that its frames must equal: frame Frames[i] shows DemoTime Times[i].
struct LosslessCase {
    const char* Name;
    std::vector<std::string> Record; // after --record FILE --lossless
    std::vector<std::string> Shots;  // after --shots DIR
    int FrameCount;
    std::vector<int> Frames, Times;
    long FirstSample; // -1: the whole music copied; else the cut's first sample (re-encoded)
};

// Whether the cut equals music's 16-bit stereo samples from first on, within 1 of 32767
// (the cut is decoded, trimmed and encoded again, whose rounding to 16 bits may differ by
// one from a direct decoding): a cut one sample off differs by far more.
bool CutMatches(const std::vector<std::uint8_t>& cut, const std::vector<std::uint8_t>& music,
                long first) {
    const std::size_t offset = static_cast<std::size_t>(first) * 4;
    if (cut.empty() || offset + cut.size() > music.size()) return false;
    for (std::size_t i = 0; i + 1 < cut.size(); i += 2) {
        std::int16_t a, b;
        std::memcpy(&a, &cut[i], 2);
        std::memcpy(&b, &music[offset + i], 2);
        if (a - b > 1 || b - a > 1) return false;
    }
    return true;
}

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
         {0, 4600, 5800, 7000, 7900, 26700},
         -1},
        {"a stretch of the star stream's state at 100 per second",
         {"--fps", "100", "--scale", "1", "--start", "5790", "--end", "5810"},
         {"--at", "5790,5800,5809"},
         20,
         {0, 10, 19},
         {5790, 5800, 5809},
         5790L * 441},
        {"a stretch right after the tunnel's seek boundary, off the 100 grid",
         {"--fps", "30", "--scale", "1", "--start", "7001", "--end", "7011"},
         {"--fps", "30", "--start", "7001", "--at", "7001,7004,7008"},
         3,
         {0, 1, 2},
         {7001, 7004, 7008},
         2101L * 44100 / 30},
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
        const std::string music = c.FirstSample < 0 ? "mp3" : "flac";
        EXPECT_NE(probe.Output.find("codec_name=" + music + "|disposition:default=1"),
                  std::string::npos)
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

        const std::vector<std::uint8_t> samples =
            DecodedSound(Data() + "/Sound/QZX2-1.mp3", out + "/music.raw");
        const std::vector<std::uint8_t> carried = DecodedSound(video, out + "/carried.raw");
        ASSERT_FALSE(samples.empty());
        if (c.FirstSample >= 0) {
            EXPECT_EQ(carried.size(),
                      static_cast<std::size_t>(c.FrameCount) * 44100 / std::stoi(c.Record[1]) * 4)
                << "the music is not as long as the picture";
            EXPECT_TRUE(CutMatches(carried, samples, c.FirstSample))
                << "the music is not the data's from the stretch's first frame";
            EXPECT_NEAR(StartTime(video, "v:0"), StartTime(video, "a:0"), 0.0005);
            RemoveFolder(out);
            continue;
        }
        ExpectTheCopiedMusicInStep(samples, carried, video);
        RemoveFolder(out);
    }
}

// The default recording into Matroska carries the data's MP3 as it is: its sound decodes to
// the data's samples after the MP3's priming, which the picture waits for, so every sample
// keeps its offset to the picture over the whole demo. MP4 gets AAC (ffmpeg's MP4 would play
// the priming with the first frame).
TEST(RecordDefault, TheMusicIsTheDatasMp3CopiedInStep) {
    if (RunProgram({"ffmpeg", "-version"}, {}, 30).ExitCode != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    const std::string out = MakeTemporaryFolder("record-mp3");
    for (const char* name : {"demo.mkv", "demo.mp4"}) {
        SCOPED_TRACE(name);
        const std::string video = out + "/" + name;
        const ProgramResult made = RunVantorel(
            {"--data", Data(), "--record", video, "--fps", "1", "--scale", "1"}, {}, 600);
        ASSERT_EQ(made.ExitCode, 0) << made.Errors;
        const ProgramResult probe =
            RunProgram({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                        "stream=codec_name", "-of", "default=nw=1:nk=1", video});
        const bool matroska = std::string(name) == "demo.mkv";
        EXPECT_EQ(probe.Output, matroska ? "mp3\n" : "aac\n");
        if (!matroska) continue;
        const std::vector<std::uint8_t> samples =
            DecodedSound(Data() + "/Sound/QZX2-1.mp3", out + "/music.raw");
        ASSERT_FALSE(samples.empty());
        ExpectTheCopiedMusicInStep(samples, DecodedSound(video, out + "/carried.raw"), video);
    }
    RemoveFolder(out);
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
        {{"--record", "demo.mkv", "--start", "700", "--end", "700"},
         "--end 700 is not after --start 700"},
        {{"--record", "demo.mkv", "--start", "tunnel", "--end", "rocks"},
         "--end 6000 is not after --start tunnel (DemoTime 7001)"},
        {{"--record", "demo.mkv", "--end", "26792"}, "--end: '26792' is neither"},
        {{"--record", "demo.mkv", "--end", "0"}, "--end: '0' is neither"},
        {{"--shots", "x", "--at", "0", "--end", "5"}, "--end belongs to --record"},
    };
    for (const Case& c : cases) {
        const ProgramResult run = RunVantorel(c.Arguments, {}, 60);
        EXPECT_EQ(run.ExitCode, 2) << c.Message << run.Errors;
        EXPECT_NE(run.Errors.find(c.Message), std::string::npos) << run.Errors;
    }
}

} // namespace
