// timeline.cpp - the schedule of the demo, frame by frame.
//
// T is DemoTime in hundredths of a second of music. Scene windows compare T as a signed
// 32-bit number, the text windows and the two end tests as unsigned; bounds are inclusive.
// Fade levels are bytes 0..255 applied as level * 0x010101 (0 on alpha); R() rounds to the
// nearest integer with halves to even.
#include "shell/timeline.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine3d/camera.h"
#include "engine3d/rasterizer.h"
#include "images/textures.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "scenes/scenes.h"
#include "scenes/tunnel.h"
#include "shell/comfort.h"
#include "shell/mastersetup.h"
#include "shell/music.h"
#include "shell/offline.h"
#include "shell/options.h"
#include "shell/player.h"
#include "shell/presentation.h"
#include "shell/schedule.h"
#include "shell/startup.h"
#include "toolkit2d/anaglyph.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/comfort.h"
#include "toolkit2d/rounding.h"
#include "toolkit2d/text.h"

TimelineRecord TimelineState;

constexpr Pixel DarkenFactor = 0xCACACA;
constexpr std::int16_t TextX = 320;
constexpr std::int16_t TextY = 435;

// The schedule as tables, written in the edges of the scene windows (schedule.h). In the
// tables of the backdrop, the scenes, the scene changes, the overlays and the fighter a row
// acts when its window First..Last (signed, inclusive) holds T, and only the first such
// row of its table acts: the rows of a table are tested in order. The text rows are all
// tested in turn.

constexpr std::int32_t Begins(Scene scene) {
    return WindowOf(scene).First;
}
constexpr std::int32_t Ends(Scene scene) {
    return WindowOf(scene).Last;
}

// The edges inside the windows: the tunnel cross-fades in over the star stream's last part,
// from the rock field's first frame on; the tile burst flies over the title's first part.
constexpr std::int32_t TunnelCrossFadeFirst = Begins(Scene::Rocks);
constexpr std::int32_t TileBurstLast = 7928;
// The scroll fades out over ScrollFadeTime DemoTimes, to black on the globe's first frame;
// the scenes of the second part fade in over their first FadeTime DemoTimes and out over
// their last, the logo out over its last LogoFadeTime, to black on the schedule's last
// frame.
constexpr std::int32_t ScrollFadeTime = 255;
constexpr std::int32_t FadeTime = 100;
constexpr std::int32_t LogoFadeTime = 481;
static_assert(Begins(Scene::Tunnel) == Ends(Scene::StarStream) + 1 &&
                  Begins(Scene::StarWipe) == Ends(Scene::Globe) + 1 &&
                  Begins(Scene::CheckerCube) <= Ends(Scene::Streaks),
              "the tables' windows meet where the scenes hand over");

// The backdrop of the work buffer.
enum class Backdrop : std::uint8_t {
    Clear,  // filled with BlackEmpty
    Darken, // the previous frame darkened by DarkenFactor, not cleared
};
struct BackgroundRow {
    std::int32_t First, Last;
    Backdrop Kind;
};
// The star stream leaves darkened trails under the cross-fade into the tunnel.
constexpr BackgroundRow BackgroundRows[] = {
    {0, TunnelCrossFadeFirst, Backdrop::Clear},
    {TunnelCrossFadeFirst + 1, Ends(Scene::StarStream), Backdrop::Darken},
    {Begins(Scene::Tunnel), 70000, Backdrop::Clear},
};

// The main scene of the opening part, an overlay over it, the fighter. Settings
// (nullptr: none) writes the scene settings of the row before its scene; Scene (nullptr:
// none) draws.
struct SceneRow {
    std::int32_t First, Last;
    void (*Settings)(std::int32_t t);
    void (*Scene)();
};

// No main scene in the globe's window: the star sphere and globe of the overlay turn with
// these angles, from 0 on the scroll's last frame.
static void TurnWithTheStars(std::int32_t t) {
    SceneSettingsRecord& s = SceneSettings;
    const std::int32_t since = t - Ends(Scene::Scroll);
    s.MotionRate = 0.07;
    s.SpinAngleX = static_cast<float>(-s.MotionRate * since);
    s.SpinAngleY = static_cast<float>(s.MotionRate * since);
}

// The star stream speeds up and its eyes move apart, from 0 on the frame before it.
static void SpeedUpTheStarStream(std::int32_t t) {
    SceneSettingsRecord& s = SceneSettings;
    const std::int32_t since = t - (Begins(Scene::StarStream) - 1);
    s.MotionRate = since / 800.0;
    s.EyeSeparation = since / 3000.0 * 200.0;
}

// The target display leaves the stars standing still.
static void SceneTargetDisplayThenStill() {
    SceneTargetDisplay();
    SceneSettings.MotionRate = 0;
}

static void SceneStarStreaksAndStarObject() {
    SceneStarStreaks();
    ResetDepth();
    SceneStarObject();
}

constexpr SceneRow MainSceneRows[] = {
    {Begins(Scene::Scroll), Ends(Scene::Scroll), nullptr, SceneScroll},
    {Begins(Scene::Globe), Ends(Scene::Globe), TurnWithTheStars, nullptr},
    {Begins(Scene::StarWipe), Ends(Scene::StarWipe), nullptr, SceneStarWipe},
    {Begins(Scene::Target), Ends(Scene::Target), nullptr, SceneTargetDisplayThenStill},
    {Begins(Scene::StarStream), TunnelCrossFadeFirst, SpeedUpTheStarStream, SceneStarStream},
    {TunnelCrossFadeFirst + 1, Ends(Scene::StarStream), nullptr, SceneStarStream},
    {Begins(Scene::Tunnel), Ends(Scene::Tunnel), nullptr, SceneTunnel},
    {Begins(Scene::Title), Ends(Scene::Title), nullptr, SceneTitle},
    {Begins(Scene::Streaks), Ends(Scene::Streaks), nullptr, SceneStarStreaksAndStarObject},
};

// Scene changes with their fades and cross-fades, and the scenes of the second part. A
// row prepares, draws its scene (nullptr: none), then applies the level it computes from
// its Start s and Duration d:
//   FadeOut    FadeBuffer level R(255 - 255 (T - s) / d)
//   FadeIn     FadeBuffer level R(255 (T - s) / d)
//   CrossFade  CrossFadeBuffers level R(255 (T - s) / d): 0 the held picture, 255 the new one
enum class Prepare : std::uint8_t {
    Nothing,
    Hold,         // the picture so far into HoldBuffer, for the cross-fade
    HoldAndClear, // the same, then the work buffer filled with BlackEmpty
    BlankText,    // an empty subtitle: blanks the bands left by the credits
};
enum class Level : std::uint8_t { None, FadeOut, FadeIn, CrossFade };
struct ChangeRow {
    std::int32_t First, Last;
    Prepare Before;
    void (*Scene)();
    Level After;
    std::int32_t Start, Duration;
};

// The three rows of a scene that fades in over the first FadeTime DemoTimes of its window,
// shows whole, and fades out over the last fadeOut.
constexpr ChangeRow FadingIn(Scene s, void (*scene)(), Prepare before = Prepare::Nothing) {
    return {Begins(s), Begins(s) + FadeTime - 1, before, scene, Level::FadeIn, Begins(s) - 1,
            FadeTime};
}
constexpr ChangeRow Whole(Scene s, void (*scene)(), std::int32_t fadeOut = FadeTime) {
    return {Begins(s) + FadeTime, Ends(s) - fadeOut, Prepare::Nothing, scene, Level::None, 0, 0};
}
constexpr ChangeRow FadingOut(Scene s, void (*scene)(), std::int32_t fadeOut = FadeTime) {
    return {Ends(s) - fadeOut + 1, Ends(s),           Prepare::Nothing, scene,
            Level::FadeOut,        Ends(s) - fadeOut, fadeOut};
}

constexpr std::int32_t ScrollFadeFirst = Begins(Scene::Globe) - ScrollFadeTime;
constexpr ChangeRow SceneChangeRows[] = {
    {ScrollFadeFirst, Begins(Scene::Globe), Prepare::Nothing, nullptr, Level::FadeOut,
     ScrollFadeFirst, ScrollFadeTime},
    {TunnelCrossFadeFirst, Ends(Scene::StarStream), Prepare::HoldAndClear, SceneTunnel,
     Level::CrossFade, TunnelCrossFadeFirst, Ends(Scene::StarStream) - TunnelCrossFadeFirst},
    // Over the streaks, which the main scene draws first.
    {Begins(Scene::CheckerCube), Ends(Scene::Streaks), Prepare::Hold, SceneCheckerCube,
     Level::CrossFade, Begins(Scene::CheckerCube),
     Ends(Scene::Streaks) - Begins(Scene::CheckerCube)},
    {Ends(Scene::Streaks) + 1, Ends(Scene::CheckerCube) - FadeTime, Prepare::Nothing,
     SceneCheckerCube, Level::None, 0, 0},
    FadingOut(Scene::CheckerCube, SceneCheckerCube),
    FadingIn(Scene::RoomOrbit, SceneRoomOrbit),
    Whole(Scene::RoomOrbit, SceneRoomOrbit),
    FadingOut(Scene::RoomOrbit, SceneRoomOrbit),
    FadingIn(Scene::Credits, SceneCubeCredits),
    Whole(Scene::Credits, SceneCubeCredits),
    FadingOut(Scene::Credits, SceneCubeCredits),
    FadingIn(Scene::StoneCircle, SceneStoneCircle, Prepare::BlankText),
    Whole(Scene::StoneCircle, SceneStoneCircle),
    FadingOut(Scene::StoneCircle, SceneStoneCircle),
    FadingIn(Scene::RoomFlight, SceneRoomFlight),
    Whole(Scene::RoomFlight, SceneRoomFlight),
    FadingOut(Scene::RoomFlight, SceneRoomFlight),
    FadingIn(Scene::CubeFlight, SceneCubeFlight),
    Whole(Scene::CubeFlight, SceneCubeFlight),
    FadingOut(Scene::CubeFlight, SceneCubeFlight),
    FadingIn(Scene::Logo, SceneLogo),
    Whole(Scene::Logo, SceneLogo, LogoFadeTime),
    FadingOut(Scene::Logo, SceneLogo, LogoFadeTime),
};

static void CaptureWorkBuffer();

static void SceneStarfieldAndGlobe() {
    SceneStarfield();
    SceneGlobe();
}

// The rock field, then the finished picture captured into the capture texture.
static void SceneRockFieldAndCapture() {
    SceneRockField();
    CaptureWorkBuffer();
}

constexpr SceneRow OverlayRows[] = {
    {Begins(Scene::Scroll), Ends(Scene::Globe), nullptr, SceneStarfieldAndGlobe},
    {Begins(Scene::Rocks), Ends(Scene::Rocks), nullptr, SceneRockFieldAndCapture},
    {Begins(Scene::Title), TileBurstLast, nullptr, SceneTileBurst},
};
constexpr SceneRow FighterRows[] = {
    {Begins(Scene::Fighter), Ends(Scene::Fighter), nullptr, SceneFighter},
};

// The subtitles: Text and ClearText in the screen buffer's bands. The windows compare T
// unsigned and every row is tested in turn: of two texts in the same frame the later one
// shows, since every text clears the bands first.
enum class TextAction : std::uint8_t {
    Write,  // Text with Spacing
    Phrase, // Phrases[k mod 6] with Spacing, k = R((T - 19440) / 75.025)
    Clear,  // ClearScreenBands
};
struct TextRow {
    std::uint32_t First, Last;
    TextAction Action;
    const char* Text;
    std::int16_t Spacing;
};

constexpr const char* Phrases[6] = {"new  worlds",
                                    "new  places",
                                    "new  xperiences",
                                    "this  new  dimension",
                                    "is  destroying  your  mind",
                                    "nothing  left  behind"};
constexpr std::uint32_t Forever = UINT32_MAX;

constexpr TextRow TextRows[] = {
    // The subtitles of the stone circle.
    {15800, 16300, TextAction::Write, "strange...", 1},
    {16300, 16800, TextAction::Write, "i   feel   that   i   have   seen   this   once...", 1},
    {16800, 17300, TextAction::Write, "somewhere...", 1},
    {17300, 17800, TextAction::Write, "although   i   have   never   been   here   before...", 1},
    {17800, 18300, TextAction::Write, "this   is   a   different...", 1},
    {18300, 18800, TextAction::Write, "dimension", 1},
    {18800, 19440, TextAction::Write, "", 1},
    // The phrases of the second part, then the bands cleared for the group's name.
    {19441, 25199, TextAction::Phrase, nullptr, 5},
    {25201, Forever, TextAction::Clear, nullptr, 0},
    {25958, 25984, TextAction::Write, "korvane", 5},
    {25984, 26010, TextAction::Write, "korvane  blazmoor", 5},
    {26010, Forever, TextAction::Write, "korvane  blazmoor  2oo1", 5},
};

// The first row of rows whose window holds t, or nullptr.
template <typename Row, std::size_t Count>
static const Row* RowAt(const Row (&rows)[Count], std::int32_t t) {
    for (const Row& row : rows)
        if (t >= row.First && t <= row.Last) return &row;
    return nullptr;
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

// The screen buffer's rows 40..439 are written whole by the doubling after every frame
// before anything reads them, so the text steps (and the credits' captions) clear only the
// bands: the picture shown is that of a DrawText that clears the whole buffer.
static_assert(DisplayRowFirst == ScreenPictureFirstRow, "the doubling fills the picture rows");

static void Text(const char* text, std::int16_t spacing) {
    TimelineState.Text = text;
    Note(TimelineStep::Text);
    DrawBandText(text, TextX, TextY, spacing);
}

// Where each texel of the capture comes from: work buffer column of texel column j, and the
// offset of the work buffer row of texel row i.
struct CaptureMapRecord {
    int Column[TextureSize];
    int RowOffset[TextureSize];
};

static CaptureMapRecord MakeCaptureMap() {
    CaptureMapRecord map;
    for (int j = 0; j < TextureSize; ++j) {
        map.Column[j] = 319 - RoundToInt32(319.0 * j / 255.0);
        map.RowOffset[j] = (199 - RoundToInt32(199.0 * j / 255.0)) * WorkWidth;
    }
    return map;
}

// The work buffer scaled to 256x256 and turned by half a turn: texel (j, i) := pixel
// (319 - R(319 j / 255), 199 - R(199 i / 255)). The map is the same every time: made once.
static void CaptureWorkBuffer() {
    Note(TimelineStep::Capture);
    Pixel* texture = Textures.TextureSlots[8];
    if (!texture) return;
    static const CaptureMapRecord map = MakeCaptureMap();
    for (int i = 0; i < TextureSize; ++i) {
        const Pixel* row = Buffers.WorkBuffer + map.RowOffset[i];
        for (int j = 0; j < TextureSize; ++j)
            texture[i * TextureSize + j] = row[map.Column[j]];
    }
}

static void Background(std::int32_t t) {
    const BackgroundRow* row = RowAt(BackgroundRows, t);
    if (!row) return;
    if (row->Kind == Backdrop::Darken) {
        Note(TimelineStep::Darken);
        FadeBuffer(Buffers.WorkBuffer, DarkenFactor);
    } else {
        Note(TimelineStep::Fill);
        FillBuffer(Buffers.WorkBuffer, BlackEmpty);
    }
}

// The MainScene, Overlay and Fighter steps: the settings of the row of t, then its scene,
// noted as step.
template <std::size_t Count>
static void SceneStep(const SceneRow (&rows)[Count], std::int32_t t, TimelineStep step) {
    const SceneRow* row = RowAt(rows, t);
    if (!row) return;
    if (row->Settings) row->Settings(t);
    if (row->Scene) {
        Note(step);
        row->Scene();
    }
}

static void SceneChanges(std::int32_t t) {
    const ChangeRow* row = RowAt(SceneChangeRows, t);
    if (!row) return;
    switch (row->Before) {
    case Prepare::Nothing:
        break;
    case Prepare::Hold:
        Hold();
        break;
    case Prepare::HoldAndClear:
        Hold();
        FillBuffer(Buffers.WorkBuffer, BlackEmpty);
        break;
    case Prepare::BlankText:
        Text("", 5);
        break;
    }
    if (row->Scene) row->Scene();
    const std::int32_t s = row->Start, d = row->Duration;
    switch (row->After) {
    case Level::None:
        break;
    case Level::FadeOut:
        Fade(RoundToInt32(255.0 - 255.0 * (t - s) / d));
        break;
    case Level::FadeIn:
        Fade(RoundToInt32(255.0 * (t - s) / d));
        break;
    case Level::CrossFade:
        CrossFade(RoundToInt32(255.0 * (t - s) / d));
        break;
    }
}

static void TextOverlays(std::int32_t t) {
    const std::uint32_t u = static_cast<std::uint32_t>(t);
    for (const TextRow& row : TextRows) {
        if (u < row.First || u > row.Last) continue;
        switch (row.Action) {
        case TextAction::Write:
            Text(row.Text, row.Spacing);
            break;
        case TextAction::Phrase:
            Text(Phrases[RoundToInt32((static_cast<double>(u) - 19440.0) / 75.025) % 6],
                 row.Spacing);
            break;
        case TextAction::Clear:
            TimelineState.TextCleared = true;
            Note(TimelineStep::ClearText);
            ClearScreenBands();
            break;
        }
    }
}

void SetOpeningCamera() {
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
}

void TimelineFrame(std::int32_t t) {
    UpdateComfortView(t);
    TimelineState.T = t;
    TimelineState.FadeLevel = -1;
    TimelineState.CrossFadeLevel = -1;
    TimelineState.Text = nullptr;
    TimelineState.TextCleared = false;
    TimelineState.StepCount = 0;
    Background(t);
    SceneStep(MainSceneRows, t, TimelineStep::MainScene);
    SceneChanges(t);
    SceneStep(OverlayRows, t, TimelineStep::Overlay);
    SceneStep(FighterRows, t, TimelineStep::Fighter);
    TextOverlays(t);
}

namespace {

// The opening picture stays on screen until OpeningPictureSeconds after it was first shown
// (at openedAt); Escape or closing the window during it ends the demo at once.
void HoldOpeningPicture(double openedAt) {
    constexpr int PauseMilliseconds = 20;
    while (MonotonicSeconds() - openedAt < OpeningPictureSeconds) {
        PresentPicture(Buffers.LoadingPicture);
        if (Presentation.QuitRequested != 0) ShutDown();
        SleepMilliseconds(PauseMilliseconds);
    }
}

} // namespace

TimelineStartRecord TimelineStart;

constexpr std::int32_t SeekPumpFrames = 256; // window messages between silent frames

// How a seek reaches DemoTime T. Replay renders every DemoTime from ReplayFrom to T - 1
// silently: there the scenes carry state from frame to frame (the star wipe's and the star
// stream's stars, the darkened trails, the rock field and its capture that the tile burst
// shows), and that state is whole again from the frame just before a scene's window, which
// a replay renders first; the frames before it leave nothing the later ones read. Direct
// draws only the frame of T: the scenes there draw from DemoTime and their set-ups alone,
// but for the one thing the first part leaves them, which a seek past TunnelLast puts in
// place first: the tunnel texture, scrolled in place at every DemoTime
// TunnelFirst..TunnelLast (as MainScene and in the scene change). Checked against runs
// from the start with --shots (tests/e2e/seek_test.cpp).
enum class SeekWay : std::uint8_t { Replay, Direct };
struct SeekRow {
    std::int32_t First, Last;
    SeekWay Way;
    std::int32_t ReplayFrom;
};

constexpr std::int32_t TunnelFirst = TunnelCrossFadeFirst, TunnelLast = Ends(Scene::Tunnel);
constexpr SeekRow SeekRows[] = {
    {0, Ends(Scene::Globe), SeekWay::Direct, 0},
    {Begins(Scene::StarWipe), Ends(Scene::StarWipe), SeekWay::Replay, Begins(Scene::StarWipe) - 1},
    {Begins(Scene::Target), Ends(Scene::Target), SeekWay::Replay, Begins(Scene::Target) - 1},
    // The star stream, its trails, the cross-fade.
    {Begins(Scene::StarStream), Ends(Scene::StarStream), SeekWay::Replay,
     Begins(Scene::StarStream) - 1},
    // The tunnel and the rocks from the rocks' First, the tile burst.
    {Begins(Scene::Tunnel), TileBurstLast, SeekWay::Replay, Begins(Scene::Rocks) - 1},
    {TileBurstLast + 1, INT32_MAX, SeekWay::Direct, 0},
};

// One frame of DemoTime t rendered silently: the clock as frame t of a run from the start
// reads it, TimelineFrame, the doubling; nothing presented.
static void TimelineFrameAt(std::int32_t t) {
    DemoClock.DemoTime = t;
    DemoClock.DemoTimeFine = 16.0 * t;
    TimelineFrame(t);
    DoubleWorkBuffer();
}

void RestartSchedule() {
    Random.RandomSeed = TimelineStart.RandomSeed;
    // The buffers as the first set-up left them: all 0 (StartupLoad and the memory module's
    // start-up fill them so) but ScratchBuffer, the empty canvas of a stereo frame, at
    // 0xFF000000; the title backdrop and pictures untouched.
    for (Pixel* buffer : {Buffers.WorkBuffer, Buffers.HoldBuffer})
        if (buffer) std::memset(buffer, 0, WorkPixels * sizeof(Pixel));
    if (Buffers.ScratchBuffer) FillBuffer(Buffers.ScratchBuffer, BlackEmpty);
    if (Buffers.ScreenBuffer) std::memset(Buffers.ScreenBuffer, 0, ScreenPixels * sizeof(Pixel));
    SceneSettings.EyeSeparation = 0.1;
    RenderTarget = {WorkWidth, WorkHeight};
    SetRasterTarget(WorkWidth, WorkHeight, 32, Buffers.WorkBuffer);
    Comfort.On = false; // the set-ups see the eyes as the scenes set them
    ReplayAllocations();
    MasterSetup();
    EndAllocationReplay();
    SetOpeningCamera();
}

std::int32_t SeekReplayFrom(std::int32_t target) {
    const SeekRow* row = RowAt(SeekRows, target);
    return row && row->Way == SeekWay::Replay ? row->ReplayFrom : target;
}

void SeekSchedule(std::int32_t target) {
    const double start = MonotonicSeconds();
    // The music waits for the picture: it stands while the seek renders and goes on from
    // target with the landed frame (unless a pause was asked for meanwhile).
    const bool wasPaused = Player.Paused;
    if (!wasPaused) PauseMusic(true);
    RestartSchedule();
    const std::int32_t from = SeekReplayFrom(target);
    // What the first part leaves a direct seek: the tunnel texture as its frames scroll it.
    if (from == target && target > TunnelLast) ScrollTunnelTextureOver(TunnelFirst, TunnelLast);
    // The scene settings as the windows before from leave them: each settings row writes
    // them from its DemoTime alone, so its last frame's values are the ones that stay.
    for (const SceneRow& settings : MainSceneRows)
        if (settings.Settings && settings.Last < from) settings.Settings(settings.Last);
    for (std::int32_t t = from; t < target; ++t) {
        TimelineFrameAt(t);
        // The window stays alive: Escape and closing still act during a long seek.
        if (t % SeekPumpFrames == SeekPumpFrames - 1 && !Offline.Active) {
            PumpMessages();
            if (Presentation.QuitRequested != 0) break;
        }
    }
    SeekMusic(target);
    if (!wasPaused && !Player.Paused) PauseMusic(false);
    if (Offline.Active) OfflineSeeked(target);
    TimelineStart.SeekSeconds = MonotonicSeconds() - start;
}

void Timeline() {
    SceneSettings.EyeSeparation = 0.1;
    Comfort.Enabled = Options.Comfort;
    StartupLoad();
    if (OpenDisplay(ScreenWidth, ScreenHeight) != 0) {
        ConsoleWrite("error");
        ConsoleEndPlainLine();
        ExitProgram(NoDisplayExitCode);
    }
    PresentPicture(Buffers.LoadingPicture); // stays on screen during the set-ups
    const double openedAt = MonotonicSeconds();

    // The closing picture upright: EndPicture(x, y) := EndPicture(x, 479 - y), rows swapped in
    // place, so that LoadingPicture keeps the opening picture for as long as it is held.
    for (int y = 0; y < ScreenHeight / 2; ++y) {
        Pixel* top = Buffers.EndPicture + y * ScreenWidth;
        std::swap_ranges(top, top + ScreenWidth,
                         Buffers.EndPicture + (ScreenHeight - 1 - y) * ScreenWidth);
    }

    RenderTarget = {WorkWidth, WorkHeight};
    TimelineStart.RandomSeed = Random.RandomSeed;
    TimelineStart.Kept = true;
    RecordAllocations(); // for seeks: the set-ups run again in the same blocks
    MasterSetup();
    EndAllocationReplay();
    SetOpeningCamera();

    if (!Offline.Active) HoldOpeningPicture(openedAt);

    StartMusic();
    RestartDemoClock();
    if (Offline.Active) OfflineClockRestarted();
    if (Player.SeekTarget == 0) Player.SeekTarget = -1; // --start 0 is the plain start

    for (;;) {
        if (Player.SeekTarget >= 0) {
            const std::int32_t target = Player.SeekTarget;
            Player.SeekTarget = -1;
            SeekSchedule(target);
            PlayerSeekLanded(target);
        } else if (Player.Paused && Player.Shown == Buffers.ScreenBuffer) {
            // The picture stays; the frame loop waits for the keys. (Paused before the first
            // frame, the demo still draws that frame once.)
            PresentPicture(Buffers.ScreenBuffer);
            SleepMilliseconds(5);
            if (Presentation.QuitRequested != 0) break;
            continue;
        }
        UpdateDemoTime();
        UpdateDemoTimeFine();
        const std::int32_t t = DemoClock.DemoTime;
        TimelineFrame(t);
        if (Offline.Active && !OfflineFrameRead(t)) {
            // --shots between the shots: the screen buffer's picture rows are read only
            // after a later doubling, so this one is skipped; the frame still counts.
            PresentPicture(Buffers.ScreenBuffer);
        } else {
            PresentWorkBuffer();
        }
        if (Presentation.QuitRequested != 0 || static_cast<std::uint32_t>(t) > LastFrameTime) break;
    }

    if (Presentation.QuitRequested == 0) {
        // The end sequence: the closing picture while the music plays out.
        const double closingAt = MonotonicSeconds();
        do {
            UpdateDemoTime();
            UpdateDemoTimeFine();
            PresentPicture(Buffers.EndPicture);
        } while (Presentation.QuitRequested == 0 &&
                 static_cast<std::uint32_t>(DemoClock.DemoTime) <= EndSequenceTime &&
                 !MusicHasEnded() &&
                 (Offline.Active || MonotonicSeconds() - closingAt < ClosingPictureSeconds));
    }
    if (Offline.Active) OfflineScheduleEnded();
    ShutDown();
}
