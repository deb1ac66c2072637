// The audio layer: error numbers, the silent clock, and the position of a stream playing
// on SDL's dummy output (which consumes samples in real time without a sound card).
#include <gtest/gtest.h>

#include <algorithm>
#include <time.h>

#include "platform/audio.h"
#include "platform/console.h"
#include "platform/files.h"
#include "testsupport.h"

namespace {

// Checks the error codes and playing positions of the audio layer in its device, silent and
// virtual modes. A test selects the mode or SDL driver first, then calls AudioInit, and where it
// needs them AudioStart, a stream and AudioStreamPlay. Positions count bytes: 44100 stereo 16-bit
// frames a second make 176.4 bytes a millisecond, which the timing tests hold against this
// monotonic clock. Mode and driver variable outlive a test, so the fixture's teardown puts both
// back.
double NowMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

class AudioTest : public testing::Test {
  protected:
    void SetUp() override {
        folder = MakeTemporaryFolder("audio");
        SetDataFolder(folder.c_str());
    }
    void TearDown() override {
        AudioFree();
        AudioSelectMode(AudioMode::Device);
        unsetenv("SDL_AUDIODRIVER");
        RemoveFolder(folder);
    }
    // A 12-second 44.1 kHz stereo tone, made by ffmpeg's MP3 encoder: it outlasts the reads'
    // deadline.
    bool MakeTone() {
        const ProgramResult made =
            RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=440:sample_rate=44100:duration=12", "-ac", "2", "-c:a",
                        "libmp3lame", "-b:a", "160k", folder + "/tone.mp3"});
        return made.ExitCode == 0;
    }
    std::string folder;
};

TEST_F(AudioTest, ErrorNumbers) {
    AudioSelectMode(AudioMode::Silent);
    // No tone.mp3 exists here, yet the error is NotInit: the initialisation check comes before the
    // file is opened.
    EXPECT_EQ(AudioStreamCreateFile("data\\tone.mp3"), 0u);
    EXPECT_EQ(AudioErrorGetCode(), AudioErrorNotInit);
    EXPECT_FALSE(AudioStart());
    EXPECT_EQ(AudioErrorGetCode(), AudioErrorNotInit);
    ASSERT_TRUE(AudioInit(1));
    EXPECT_FALSE(AudioInit(1));
    EXPECT_EQ(AudioErrorGetCode(), AudioErrorAlready);
    EXPECT_EQ(AudioStreamCreateFile("data\\missing.mp3"), 0u);
    EXPECT_EQ(AudioErrorGetCode(), AudioErrorFileOpen);
    // The file opens but holds no MP3 frame, so the error is the format, not the opening.
    ASSERT_TRUE(WriteTestFile(folder + "/zeros.mp3", std::string(20000, '\0')));
    EXPECT_EQ(AudioStreamCreateFile("data\\zeros.mp3"), 0u);
    EXPECT_EQ(AudioErrorGetCode(), AudioErrorFormat);
    // 0 is what a failed AudioStreamCreateFile returns, so it must be refused as a handle.
    EXPECT_FALSE(AudioStreamPlay(0));
    EXPECT_EQ(AudioErrorGetCode(), AudioErrorHandle);
    EXPECT_FALSE(AudioStop());
    EXPECT_EQ(AudioErrorGetCode(), AudioErrorNotStarted);
}

TEST_F(AudioTest, NoDeviceIsErrorOne) {
    // Set before AudioInit, because SDL looks the driver up when its audio starts.
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    EXPECT_FALSE(AudioInit(1));
    EXPECT_EQ(AudioErrorGetCode(), AudioErrorNoDevice);
}

TEST_F(AudioTest, SilentClockStartsWhenPlaybackIsAsked) {
    AudioSelectMode(AudioMode::Silent);
    ASSERT_TRUE(AudioInit(1));
    ASSERT_TRUE(AudioStart());
    // AudioStart alone leaves the clock at 0, even after the sleep below.
    EXPECT_EQ(AudioGetPosition(0), 0u);
    SleepMilliseconds(20);
    EXPECT_EQ(AudioGetPosition(0), 0u);
    const double start = NowMilliseconds();
    EXPECT_FALSE(AudioStreamPlay(0)); // no stream: fails, but the clock runs
    SleepMilliseconds(50);
    const std::uint32_t position = AudioGetPosition(0);
    const double elapsed = NowMilliseconds() - start;
    // At least 50 ms passed: 50 * 176.4 = 8820 bytes, less 200 (about 1 ms) of slack. The upper
    // bound uses the measured time, since a sleep may last longer than asked.
    EXPECT_GE(position, std::uint32_t(50 * 176.4) - 200);
    EXPECT_LE(position, std::uint32_t(elapsed * 176.4) + 200);
}

TEST_F(AudioTest, VirtualOutputReportsWhatTheProgramSets) {
    AudioSelectMode(AudioMode::Virtual);
    ASSERT_TRUE(AudioInit(1));
    AudioSetVirtualPosition(123456);
    EXPECT_EQ(AudioGetPosition(0), 123456u);
    // A virtual position may go backwards, unlike that of a playing stream.
    AudioSetVirtualPosition(4);
    EXPECT_EQ(AudioGetPosition(0), 4u);
}

// Interpolated between callbacks: the position steps with the time between two reads, not
// by whole device buffers (4096 bytes, which the callbacks' count alone would give). A loaded
// machine may run the device late or hold up a read, so the test reads on, for at most 10 s,
// until 20 steps between reads of a narrow time bracket have followed the clock.
TEST_F(AudioTest, PlayingPositionIsMonotonicAndFollowsTheClockSmoothly) {
    ASSERT_TRUE(MakeTone()) << "ffmpeg could not make the test tone";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(AudioInit(1));
    ASSERT_TRUE(AudioStart());
    const std::uint32_t stream = AudioStreamCreateFile("data\\tone.mp3");
    ASSERT_NE(stream, 0u) << AudioErrorGetCode();
    EXPECT_EQ(AudioGetPosition(stream), 0u);
    ASSERT_TRUE(AudioStreamPlay(stream));
    const double deadline = NowMilliseconds() + 10000;
    std::uint32_t last = AudioGetPosition(stream);
    while (last == 0 && NowMilliseconds() < deadline) { // past the first device buffers
        SleepMilliseconds(5);
        last = AudioGetPosition(stream);
    }
    double lastTime = NowMilliseconds();
    bool lastNarrow = false;
    int within = 0;
    while (within < 20 && NowMilliseconds() < deadline) {
        SleepMilliseconds(8); // 1411 bytes: far from 0 and from 4096
        const double before = NowMilliseconds();
        const std::uint32_t position = AudioGetPosition(stream);
        const double after = NowMilliseconds();
        ASSERT_GE(position, last);
        const bool narrow = after - before < 1;
        const double step = double(position - last),
                     expected = ((before + after) / 2 - lastTime) * 176.4;
        if (narrow && lastNarrow && (position - last) % 4096 != 0 &&
            std::abs(step - expected) < 600)
            ++within;
        last = position;
        lastTime = (before + after) / 2;
        lastNarrow = narrow;
    }
    EXPECT_GE(within, 20);
    EXPECT_TRUE(AudioStop());
}

} // namespace
