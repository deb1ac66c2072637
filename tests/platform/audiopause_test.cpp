// audiopause_test.cpp - pause and seek of the audio layer: the position stands while paused,
// goes on from where it stood, and reads a seek's target at once, on SDL's dummy output
// (real-time consumption without a sound card) and on the silent clock.
//
// No bound rests on how long a sleep lasts: a position that must move is waited for (polled,
// with a generous deadline, as a loaded machine may run the device late), and how far it may
// have moved is bounded by the time the test measured since the playing started again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "platform/audio.h"
#include "platform/console.h"
#include "platform/files.h"
#include "testsupport.h"

namespace {

constexpr std::uint32_t FrameBytes = AudioBytesPerSecond / 60;            // one frame at 60 Hz
constexpr std::uint32_t BytesPerMillisecond = AudioBytesPerSecond / 1000; // 176, rounded down

using Clock = std::chrono::steady_clock;

// The bytes that sound in the time from start to now: how far a position playing since start
// can have moved, rounded up.
std::uint32_t BytesSince(Clock::time_point start) {
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
    return static_cast<std::uint32_t>(
        (static_cast<std::uint64_t>(nanos.count()) * AudioBytesPerSecond + 999999999) / 1000000000);
}

// The stream's position once it is beyond floor, read every 5 ms for at most 10 s (then the
// last position read, which the caller's check finds short).
std::uint32_t PositionBeyond(std::uint32_t stream, std::uint32_t floor) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    std::uint32_t position = AudioGetPosition(stream);
    while (position <= floor && Clock::now() < deadline) {
        SleepMilliseconds(5);
        position = AudioGetPosition(stream);
    }
    return position;
}

class AudioPauseTest : public testing::TestWithParam<bool> { // true: dummy device
  protected:
    void SetUp() override {
        folder = MakeTemporaryFolder("audiopause");
        SetDataFolder(folder.c_str());
        if (GetParam()) {
            const ProgramResult made =
                RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=44100:duration=20", "-ac", "2", "-c:a",
                            "libmp3lame", "-b:a", "128k", folder + "/tone.mp3"});
            ASSERT_EQ(made.ExitCode, 0) << "ffmpeg could not make the test tone";
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        } else {
            AudioSelectMode(AudioMode::Silent);
        }
        ASSERT_TRUE(AudioInit(1));
        ASSERT_TRUE(AudioStart());
        stream = AudioStreamCreateFile("data\\tone.mp3"); // silent: missing, the clock runs
        if (GetParam()) {
            ASSERT_NE(stream, 0u) << AudioErrorGetCode();
        }
        AudioStreamPlay(stream);
        PositionBeyond(stream, 0); // past the first device buffers
    }
    void TearDown() override {
        AudioFree();
        AudioSelectMode(AudioMode::Device);
        unsetenv("SDL_AUDIODRIVER");
        RemoveFolder(folder);
    }
    std::string folder;
    std::uint32_t stream = 0;
};

TEST_P(AudioPauseTest, PausedThePositionStandsAndResumedItGoesOnFromThere) {
    AudioPause(true);
    const std::uint32_t paused = AudioGetPosition(stream);
    EXPECT_GT(paused, 0u);
    SleepMilliseconds(300); // at least: the clock would have run on by 52920 bytes or more
    EXPECT_EQ(AudioGetPosition(stream), paused);
    const Clock::time_point resumedAt = Clock::now();
    AudioPause(false);
    const std::uint32_t resumed = AudioGetPosition(stream);
    EXPECT_GE(resumed, paused);
    EXPECT_LE(resumed, paused + BytesSince(resumedAt) + FrameBytes);
    // On from where it stood, not from where the time alone would have taken it: it moves,
    // by no more than the time since the resume.
    const std::uint32_t later = PositionBeyond(stream, paused + 150 * BytesPerMillisecond);
    EXPECT_GT(later, paused + 150 * BytesPerMillisecond);
    EXPECT_LE(later, paused + BytesSince(resumedAt) + FrameBytes);
}

// Forwards, backwards, and while paused: the position reads the target at once, then plays
// on from it (it moves, by no more than the time since the seek, or since the resume).
TEST_P(AudioPauseTest, ASeekReadsItsTargetAtOnceBothWays) {
    for (const std::uint32_t target : {2000000u, 300000u}) {
        const Clock::time_point seekAt = Clock::now();
        AudioSeek(target);
        const std::uint32_t at = AudioGetPosition(stream);
        EXPECT_GE(at, target);
        EXPECT_LE(at, target + BytesSince(seekAt) + FrameBytes);
        const std::uint32_t later = PositionBeyond(stream, target + 100 * BytesPerMillisecond);
        EXPECT_GT(later, target + 100 * BytesPerMillisecond);
        EXPECT_LE(later, target + BytesSince(seekAt) + FrameBytes);
    }
    AudioPause(true);
    AudioSeek(1000000u);
    SleepMilliseconds(100);
    EXPECT_EQ(AudioGetPosition(stream), 1000000u);
    const Clock::time_point resumedAt = Clock::now();
    AudioPause(false);
    const std::uint32_t later = PositionBeyond(stream, 1000000u + 100 * BytesPerMillisecond);
    EXPECT_GT(later, 1000000u + 100 * BytesPerMillisecond);
    EXPECT_LE(later, 1000000u + BytesSince(resumedAt) + FrameBytes);
}

INSTANTIATE_TEST_SUITE_P(DeviceAndSilentClock, AudioPauseTest, testing::Bool());

} // namespace
