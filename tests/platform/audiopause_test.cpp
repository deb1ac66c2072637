// audiopause_test.cpp - pause and seek of the audio layer: the position stands while paused,
// goes on from where it stood, and reads a seek's target at once, on SDL's dummy output
// (real-time consumption without a sound card) and on the silent clock.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio.h"
#include "platform/console.h"
#include "platform/files.h"
#include "testsupport.h"

namespace {

constexpr std::uint32_t FrameBytes = AudioBytesPerSecond / 60; // one frame at 60 Hz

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
        SleepMilliseconds(200); // past the first device buffers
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
    SleepMilliseconds(300);
    EXPECT_EQ(AudioGetPosition(stream), paused);
    AudioPause(false);
    const std::uint32_t resumed = AudioGetPosition(stream);
    EXPECT_GE(resumed, paused);
    EXPECT_LE(resumed, paused + FrameBytes);
    SleepMilliseconds(300);
    const std::uint32_t later = AudioGetPosition(stream);
    // On from where it stood (less the device's restart of at most two buffers), not from
    // where the time alone would have taken it.
    EXPECT_GT(later, paused + 150 * 176);
    EXPECT_LT(later, paused + 300 * 176 + FrameBytes);
}

TEST_P(AudioPauseTest, ASeekReadsItsTargetAtOnceBothWays) {
    for (const std::uint32_t target : {2000000u, 300000u}) {
        AudioSeek(target);
        const std::uint32_t at = AudioGetPosition(stream);
        EXPECT_GE(at, target);
        EXPECT_LE(at, target + FrameBytes);
        SleepMilliseconds(200);
        const std::uint32_t later = AudioGetPosition(stream);
        EXPECT_GT(later, target + 100 * 176);
        EXPECT_LT(later, target + 200 * 176 + FrameBytes);
    }
    // Paused, a seek's target is read until the resume, and playing goes on from it.
    AudioPause(true);
    AudioSeek(1000000u);
    SleepMilliseconds(100);
    EXPECT_EQ(AudioGetPosition(stream), 1000000u);
    AudioPause(false);
    SleepMilliseconds(200);
    const std::uint32_t later = AudioGetPosition(stream);
    EXPECT_GT(later, 1000000u + 100 * 176);
    EXPECT_LT(later, 1000000u + 200 * 176 + FrameBytes);
}

INSTANTIATE_TEST_SUITE_P(DeviceAndSilentClock, AudioPauseTest, testing::Bool());

} // namespace
