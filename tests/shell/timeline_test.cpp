// timeline_test.cpp - the timeline's own work, frame by frame in this process: levels of
// the fades and cross-fades, the order of the steps, the subtitles, the capture, and what
// the background and fades do to the work buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "images/textures.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "scenefixture.h"
#include "scenes/scenes.h"
#include "shell/mastersetup.h"
#include "shell/startup.h"
#include "shell/timeline.h"
#include "testsupport.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/rounding.h"

namespace {

using S = TimelineStep;

class TimelineFrames : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { StartTimeline(); }
    static std::vector<TimelineStep> Steps() {
        return std::vector<TimelineStep>(TimelineState.Steps,
                                         TimelineState.Steps + TimelineState.StepCount);
    }
};

TEST_F(TimelineFrames, FadeAndCrossFadeLevelsAtTheEdges) {
    struct Case {
        std::int32_t T;
        int Fade;
        int CrossFade;
    };
    const Case cases[] = {
        {2000, -1, -1},   {2556, 255, -1},  {2810, 1, -1},    {2811, 0, -1},    {2812, -1, -1},
        {6000, -1, 0},    {6500, -1, 128},  {7000, -1, 255},  {9000, -1, 0},    {9100, -1, 85},
        {9300, -1, 255},  {11300, -1, -1},  {11301, 252, -1}, {11400, 0, -1},   {11401, 3, -1},
        {11450, 128, -1}, {11500, 255, -1}, {14450, 128, -1}, {15550, 128, -1}, {19050, 128, -1},
        {25450, 128, -1}, {26310, -1, -1},  {26311, 254, -1}, {26791, 0, -1},
    };
    for (const Case& c : cases) {
        TimelineFrame(c.T);
        EXPECT_EQ(TimelineState.FadeLevel, c.Fade) << "T = " << c.T;
        EXPECT_EQ(TimelineState.CrossFadeLevel, c.CrossFade) << "T = " << c.T;
    }
}

TEST_F(TimelineFrames, OrderOfTheStepsOfAFrame) {
    struct Case {
        std::int32_t T;
        std::vector<TimelineStep> Steps;
    };
    const Case cases[] = {
        {2810, {S::Fill, S::MainScene, S::Fade, S::Overlay}},
        {2811, {S::Fill, S::Fade, S::Overlay}}, // no main scene; the globe on the black picture
        {3100, {S::Fill, S::Overlay, S::Fighter}},
        {6000, {S::Fill, S::MainScene, S::Hold, S::CrossFade, S::Overlay, S::Capture}},
        {6001, {S::Darken, S::MainScene, S::Hold, S::CrossFade, S::Overlay, S::Capture}},
        {7311, {S::Fill, S::MainScene, S::Overlay}},
        {9000, {S::Fill, S::MainScene, S::Hold, S::CrossFade}},
        {15501, {S::Fill, S::Text, S::Fade}},
        {16300, {S::Fill, S::Text, S::Text}},
        {25300, {S::Fill, S::ClearText}},
        {26000, {S::Fill, S::ClearText, S::Text}},
    };
    for (const Case& c : cases) {
        TimelineFrame(c.T);
        EXPECT_EQ(Steps(), c.Steps) << "T = " << c.T;
    }
}

TEST_F(TimelineFrames, SubtitlesOfTheirWindows) {
    struct Case {
        std::int32_t T;
        const char* Text; // nullptr: no text drawn
        bool Cleared;
    };
    const Case cases[] = {
        {15799, nullptr, false},
        {15800, "strange...", false},
        {16000, "strange...", false},
        {16300, "i   feel   that   i   have   seen   this   once...", false},
        {18300, "dimension", false},
        {19440, "", false},
        {19441, "new  worlds", false},
        {19477, "new  worlds", false},
        {19478, "new  places", false},
        {19440 + 6 * 75, "new  worlds", false}, // k = 6 wraps to phrase 0
        {25199, "nothing  left  behind", false},
        {25200, nullptr, false},
        {25201, nullptr, true},
        {25958, "korvane", true},
        {25984, "korvane  blazmoor", true},
        {26010, "korvane  blazmoor  2oo1", true},
        {26791, "korvane  blazmoor  2oo1", true},
        {-1, "korvane  blazmoor  2oo1", true}, // the text windows compare T unsigned
    };
    for (const Case& c : cases) {
        TimelineFrame(c.T);
        if (c.Text)
            EXPECT_STREQ(TimelineState.Text, c.Text) << "T = " << c.T;
        else
            EXPECT_EQ(TimelineState.Text, nullptr) << "T = " << c.T;
        EXPECT_EQ(TimelineState.TextCleared, c.Cleared) << "T = " << c.T;
    }
}

TEST_F(TimelineFrames, SceneSettingsWrittenByTheSchedule) {
    TimelineFrame(3000);
    EXPECT_DOUBLE_EQ(SceneSettings.MotionRate, 0.07);
    EXPECT_FLOAT_EQ(SceneSettings.SpinAngleX, static_cast<float>(-0.07 * 190));
    EXPECT_FLOAT_EQ(SceneSettings.SpinAngleY, static_cast<float>(0.07 * 190));
    TimelineFrame(5000);
    EXPECT_EQ(SceneSettings.MotionRate, 0.0);
    TimelineFrame(5999);
    EXPECT_DOUBLE_EQ(SceneSettings.MotionRate, 499 / 800.0);
    EXPECT_NEAR(SceneSettings.EyeSeparation, 499 / 3000.0 * 200, 1e-9);
    TimelineFrame(6000); // the rock field, drawn after the star stream, sets its own 3
    EXPECT_DOUBLE_EQ(SceneSettings.MotionRate, 0.625);
    EXPECT_EQ(SceneSettings.EyeSeparation, 3.0);
}

TEST_F(TimelineFrames, BackgroundClearedUpTo6000ThenDarkened) {
    // Before the frame the work buffer holds a grey picture drawn with depth 0x80.
    FillBuffer(Buffers.WorkBuffer, 0x80808080);
    TimelineFrame(6000); // cleared, then held and cross-faded at level 0: black
    EXPECT_EQ(Buffers.WorkBuffer[0], BlackEmpty);
    FillBuffer(Buffers.WorkBuffer, 0x80808080);
    TimelineFrame(6001); // darkened by 0xCA per byte; level 0 keeps the held picture
    const Pixel darkened = (0x80u * 0xCA >> 8) * 0x010101u; // alpha factor 0
    EXPECT_EQ(Buffers.WorkBuffer[0], darkened);
    EXPECT_EQ(Buffers.WorkBuffer[WorkPixels - 1], darkened);
}

TEST_F(TimelineFrames, FadeLevelsReachTheWorkBuffer) {
    TimelineFrame(2000);
    EXPECT_EQ(Buffers.WorkBuffer[0], BlackEmpty); // no fade yet
    TimelineFrame(2810);
    EXPECT_EQ(Buffers.WorkBuffer[0], 0u); // level 1: alpha faded to 0, colours stay 0
}

TEST_F(TimelineFrames, CaptureHoldsThePictureScaledAndTurned) {
    // At 6500 the finished frame (star stream, tunnel cross-fade, rocks) is captured.
    TimelineFrame(6500);
    const std::vector<Pixel> expected(Buffers.WorkBuffer, Buffers.WorkBuffer + WorkPixels);
    const Pixel* capture = Textures.TextureSlots[8];
    ASSERT_NE(capture, nullptr);
    for (int i = 0; i < TextureSize; ++i)
        for (int j = 0; j < TextureSize; ++j) {
            const int x = 319 - RoundToInt32(319.0 * j / 255.0);
            const int y = 199 - RoundToInt32(199.0 * i / 255.0);
            ASSERT_EQ(capture[i * TextureSize + j], expected[y * WorkWidth + x]) << j << "," << i;
        }
    EXPECT_EQ(capture[0], expected[WorkPixels - 1]); // half a turn
    EXPECT_EQ(capture[TexturePixels - 1], expected[0]);
}

} // namespace
