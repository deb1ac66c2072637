// timeline.cpp - the schedule of the demo, frame by frame.
//
// T is DemoTime in hundredths of a second of music. Scene windows compare T as a signed
// 32-bit number, the text windows and the two end tests as unsigned; bounds are inclusive.
// Fade levels are bytes 0..255 applied as level * 0x010101 (0 on alpha); R() rounds to the
// nearest integer with halves to even.
#include "shell/timeline.h"

#include <cstring>

#include "engine3d/camera.h"
#include "images/textures.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "scenes/scenes.h"
#include "shell/mastersetup.h"
#include "shell/music.h"
#include "shell/offline.h"
#include "shell/presentation.h"
#include "shell/startup.h"
#include "toolkit2d/anaglyph.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/rounding.h"
#include "toolkit2d/text.h"

TimelineRecord TimelineState;

constexpr std::int32_t LastFrameTime = 26791; // the loop runs while T <= this (unsigned)
constexpr std::uint32_t EndSequenceTime = 27300;
constexpr Pixel DarkenFactor = 0xCACACA;
constexpr std::int16_t TextX = 320;
constexpr std::int16_t TextY = 435;

static const char* const Phrases[6] = {"new  worlds",
                                       "new  places",
                                       "new  xperiences",
                                       "this  new  dimension",
                                       "is  destroying  your  mind",
                                       "nothing  left  behind"};

struct TextWindow {
    std::uint32_t First, Last; // unsigned, inclusive
    const char* Text;
    std::int16_t Spacing;
};

// Subtitles of the stone circle, in the order they are tested (the later one of two in the
// same frame shows, since every DrawText clears the screen buffer first).
static const TextWindow StoneCircleTexts[] = {
    {15800, 16300, "strange...", 1},
    {16300, 16800, "i   feel   that   i   have   seen   this   once...", 1},
    {16800, 17300, "somewhere...", 1},
    {17300, 17800, "although   i   have   never   been   here   before...", 1},
    {17800, 18300, "this   is   a   different...", 1},
    {18300, 18800, "dimension", 1},
    {18800, 19440, "", 1},
};

static inline bool Within(std::int32_t t, std::int32_t first, std::int32_t last) {
    return t >= first && t <= last;
}

static void Note(TimelineStep step) {
    if (TimelineState.StepCount < MaxTimelineSteps)
        TimelineState.Steps[TimelineState.StepCount++] = step;
}

static void Fade(int level) {
    TimelineState.FadeLevel = level;
    Note(TimelineStep::Fade);
    FadeBuffer(Buffers.WorkBuffer, static_cast<Pixel>(level) * 0x010101u);
}

// level := R(255 - 255 * (T - s) / d)
static void FadeOut(std::int32_t t, std::int32_t s, std::int32_t d) {
    Fade(RoundToInt32(255.0 - 255.0 * (t - s) / d));
}

// level := R(255 * (T - s) / 100)
static void FadeIn(std::int32_t t, std::int32_t s) {
    Fade(RoundToInt32(255.0 * (t - s) / 100.0));
}

static void Hold() {
    Note(TimelineStep::Hold);
    std::memcpy(Buffers.HoldBuffer, Buffers.WorkBuffer, WorkPixels * sizeof(Pixel));
}

// Level 0 gives the held picture, 255 the new one.
static void CrossFade(int level) {
    TimelineState.CrossFadeLevel = level;
    Note(TimelineStep::CrossFade);
    CrossFadeBuffers(static_cast<std::uint8_t>(level), Buffers.WorkBuffer, Buffers.WorkBuffer,
                     Buffers.HoldBuffer);
}

static void Text(const char* text, std::int16_t spacing) {
    TimelineState.Text = text;
    Note(TimelineStep::Text);
    DrawText(text, TextX, TextY, spacing);
}

// The work buffer scaled to 256x256 and turned by half a turn: texel (j, i) := pixel
// (319 - R(319 j / 255), 199 - R(199 i / 255)).
static void CaptureWorkBuffer() {
    Note(TimelineStep::Capture);
    Pixel* texture = Textures.TextureSlots[8];
    if (!texture) return;
    int column[TextureSize];
    for (int j = 0; j < TextureSize; ++j)
        column[j] = 319 - RoundToInt32(319.0 * j / 255.0);
    for (int i = 0; i < TextureSize; ++i) {
        const Pixel* row = Buffers.WorkBuffer + (199 - RoundToInt32(199.0 * i / 255.0)) * WorkWidth;
        for (int j = 0; j < TextureSize; ++j)
            texture[i * TextureSize + j] = row[column[j]];
    }
}

// B: the background of the work buffer.
static void Background(std::int32_t t) {
    if (Within(t, 0, 6000)) {
        Note(TimelineStep::Fill);
        FillBuffer(Buffers.WorkBuffer, BlackEmpty);
    } else if (Within(t, 6001, 7000)) {
        Note(TimelineStep::Darken); // the previous frame darkened, not cleared
        FadeBuffer(Buffers.WorkBuffer, DarkenFactor);
    } else if (Within(t, 7001, 70000)) {
        Note(TimelineStep::Fill);
        FillBuffer(Buffers.WorkBuffer, BlackEmpty);
    }
}

// C: the main scene of the opening part.
static void MainScene(std::int32_t t) {
    SceneSettingsRecord& s = SceneSettings;
    if (Within(t, 0, 2810)) {
        Note(TimelineStep::MainScene);
        SceneScroll();
    } else if (Within(t, 2811, 4500)) {
        // No scene here: the star sphere and globe of step E turn with these angles.
        s.MotionRate = 0.07;
        s.SpinAngleX = static_cast<float>(-s.MotionRate * (t - 2810));
        s.SpinAngleY = static_cast<float>(s.MotionRate * (t - 2810));
    } else if (Within(t, 4501, 4700)) {
        Note(TimelineStep::MainScene);
        SceneStarWipe();
    } else if (Within(t, 4701, 5500)) {
        Note(TimelineStep::MainScene);
        SceneTargetDisplay();
        s.MotionRate = 0;
    } else if (Within(t, 5501, 6000)) {
        s.MotionRate = (t - 5500) / 800.0;
        s.EyeSeparation = (t - 5500) / 3000.0 * 200.0;
        Note(TimelineStep::MainScene);
        SceneStarStream();
    } else if (Within(t, 6001, 7000)) {
        Note(TimelineStep::MainScene);
        SceneStarStream();
    } else if (Within(t, 7001, 7310)) {
        Note(TimelineStep::MainScene);
        SceneTunnel();
    } else if (Within(t, 7311, 8340)) {
        Note(TimelineStep::MainScene);
        SceneTitle();
    } else if (Within(t, 8341, 9300)) {
        Note(TimelineStep::MainScene);
        SceneStarStreaks();
        ResetDepth();
        SceneStarObject();
    }
}

// D: scene changes with their fades and cross-fades, and the scenes of the second part.
static void SceneChanges(std::int32_t t) {
    if (Within(t, 2556, 2811)) {
        Fade(255 - (t - 2556)); // exact integer
    } else if (Within(t, 6000, 7000)) {
        Hold();
        FillBuffer(Buffers.WorkBuffer, BlackEmpty);
        SceneTunnel();
        CrossFade(RoundToInt32((t - 6000) / 1000.0 * 255.0));
    } else if (Within(t, 9000, 9300)) {
        Hold();
        SceneCheckerCube(); // over the star picture of step C
        CrossFade(RoundToInt32(255.0 * (t - 9000) / 300.0));
    } else if (Within(t, 9301, 11300)) {
        SceneCheckerCube();
    } else if (Within(t, 11301, 11400)) {
        SceneCheckerCube();
        FadeOut(t, 11300, 100);
    } else if (Within(t, 11401, 11500)) {
        SceneRoomOrbit();
        FadeIn(t, 11400);
    } else if (Within(t, 11501, 14400)) {
        SceneRoomOrbit();
    } else if (Within(t, 14401, 14500)) {
        SceneRoomOrbit();
        FadeOut(t, 14400, 100);
    } else if (Within(t, 14501, 14600)) {
        SceneCubeCredits();
        FadeIn(t, 14500);
    } else if (Within(t, 14601, 15400)) {
        SceneCubeCredits();
    } else if (Within(t, 15401, 15500)) {
        SceneCubeCredits();
        FadeOut(t, 15400, 100);
    } else if (Within(t, 15501, 15600)) {
        Text("", 5); // blanks the bands left by the credits
        SceneStoneCircle();
        FadeIn(t, 15500);
    } else if (Within(t, 15601, 19000)) {
        SceneStoneCircle();
    } else if (Within(t, 19001, 19100)) {
        SceneStoneCircle();
        FadeOut(t, 19000, 100);
    } else if (Within(t, 19101, 19200)) {
        SceneRoomFlight();
        FadeIn(t, 19100);
    } else if (Within(t, 19201, 23000)) {
        SceneRoomFlight();
    } else if (Within(t, 23001, 23100)) {
        SceneRoomFlight();
        FadeOut(t, 23000, 100);
    } else if (Within(t, 23101, 23200)) {
        SceneCubeFlight();
        FadeIn(t, 23100);
    } else if (Within(t, 23201, 25400)) {
        SceneCubeFlight();
    } else if (Within(t, 25401, 25500)) {
        SceneCubeFlight();
        FadeOut(t, 25400, 100);
    } else if (Within(t, 25501, 25600)) {
        SceneLogo();
        FadeIn(t, 25500);
    } else if (Within(t, 25601, 26310)) {
        SceneLogo();
    } else if (Within(t, 26311, 26791)) {
        SceneLogo();
        FadeOut(t, 26310, 481);
    }
}

// E and F: overlays over the main scene, and the fighter.
static void Overlays(std::int32_t t) {
    if (Within(t, 0, 4500)) {
        Note(TimelineStep::Overlay);
        SceneStarfield();
        SceneGlobe();
    } else if (Within(t, 6000, 7310)) {
        Note(TimelineStep::Overlay);
        SceneRockField();
        CaptureWorkBuffer();
    } else if (Within(t, 7311, 7928)) {
        Note(TimelineStep::Overlay);
        SceneTileBurst();
    }
    if (Within(t, 3060, 3700)) {
        Note(TimelineStep::Fighter);
        SceneFighter();
    }
}

// G: the text overlays in the screen buffer's bands, every window tested in turn.
static void TextOverlays(std::int32_t t) {
    const std::uint32_t u = static_cast<std::uint32_t>(t);
    for (const TextWindow& w : StoneCircleTexts)
        if (u >= w.First && u <= w.Last) Text(w.Text, w.Spacing);
    if (u >= 19441 && u <= 25199) {
        const int k = RoundToInt32((static_cast<double>(u) - 19440.0) / 75.025);
        Text(Phrases[k % 6], 5);
    }
    if (u >= 25201) {
        TimelineState.TextCleared = true;
        Note(TimelineStep::ClearText);
        ClearScreenBuffer();
    }
    if (u >= 25958 && u <= 25984) Text("korvane", 5);
    if (u >= 25984 && u <= 26010) Text("korvane  blazmoor", 5);
    if (u >= 26010) Text("korvane  blazmoor  2oo1", 5);
}

void TimelineFrame(std::int32_t t) {
    TimelineState.T = t;
    TimelineState.FadeLevel = -1;
    TimelineState.CrossFadeLevel = -1;
    TimelineState.Text = nullptr;
    TimelineState.TextCleared = false;
    TimelineState.StepCount = 0;
    Background(t);
    MainScene(t);
    SceneChanges(t);
    Overlays(t);
    TextOverlays(t);
}

void Timeline() {
    SceneSettings.EyeSeparation = 0.1;
    StartupLoad();
    if (OpenDisplay(ScreenWidth, ScreenHeight) != 0) {
        ConsoleWrite("error");
        ConsoleEndLine();
        ExitProgram(0);
    }
    PresentPicture(Buffers.LoadingPicture); // stays on screen during the set-ups

    // The closing picture upright: LoadingPicture(x, y) := EndPicture(x, 479 - y), then
    // all of it back into EndPicture.
    for (int y = 0; y < ScreenHeight; ++y)
        std::memcpy(Buffers.LoadingPicture + y * ScreenWidth,
                    Buffers.EndPicture + (ScreenHeight - 1 - y) * ScreenWidth,
                    ScreenWidth * sizeof(Pixel));
    std::memcpy(Buffers.EndPicture, Buffers.LoadingPicture, ScreenPixels * sizeof(Pixel));

    RenderTarget = {WorkWidth, WorkHeight};
    MasterSetup();

    Camera.ViewScaleX = 0.1;
    Camera.ViewScaleY = 0.5;
    SceneSettingsRecord& s = SceneSettings;
    s.SpinAngleX = s.SpinAngleY = s.SpinAngleZ = 0;
    s.CameraUp = {0, 1, 0, 0};
    s.CameraTarget = {0, -50, 0, 0};
    s.CameraPosition = {0, 0, -10, 0};
    s.EyeOffset = {static_cast<float>(-s.EyeSeparation), 0, -0.1f, 0};
    s.MotionRate = 0;
    SetSceneCamera();

    StartMusic();
    RestartDemoClock();
    if (Offline.Active) OfflineClockRestarted();

    for (;;) {
        UpdateDemoTime();
        UpdateDemoTimeFine();
        const std::int32_t t = DemoClock.DemoTime;
        TimelineFrame(t);
        PresentWorkBuffer();
        if (Presentation.QuitRequested != 0 || static_cast<std::uint32_t>(t) > LastFrameTime) break;
    }

    if (Presentation.QuitRequested == 0) {
        // The end sequence: DemoTime already exceeds 26791, so its doubled value passes
        // 27300 at the first test and the closing picture is presented once.
        do {
            UpdateDemoTime();
            UpdateDemoTimeFine();
            DemoClock.DemoTime =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(DemoClock.DemoTime) * 2u);
            DemoClock.DemoTimeFine *= 2;
            PresentPicture(Buffers.EndPicture);
        } while (Presentation.QuitRequested == 0 &&
                 static_cast<std::uint32_t>(DemoClock.DemoTime) <= EndSequenceTime);
    }
    if (Offline.Active) OfflineScheduleEnded();
    ShutDown();
}
