// player.cpp - the key table and what the keys do (see player.h).
#include "shell/player.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/pngwrite.h"
#include "shell/comfort.h"
#include "shell/music.h"
#include "shell/options.h"
#include "shell/osd.h"
#include "shell/presentation.h"
#include "shell/schedule.h"
#include "shell/stereodisplay.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/comfort.h"

PlayerRecord Player = {false, false, -1, false, nullptr, 0};

static std::int32_t ClampToSchedule(std::int64_t t) {
    return static_cast<std::int32_t>(t < 0 ? 0 : t > LastFrameTime ? LastFrameTime : t);
}

std::int32_t SeekTimeFrom(std::int32_t now, int sceneStep, std::int32_t timeStep) {
    if (sceneStep == 0) return ClampToSchedule(std::int64_t(now) + timeStep);
    // The scene that holds now, then the one sceneStep away; "previous" from the first
    // second of a scene is the scene before it, as players do with chapters. The scenes are
    // the windows in their order of First (schedule.h); a window that begins inside another
    // (the fighter's) is a stop of its own.
    int current = 0;
    for (int i = 0; i < SceneWindowCount; ++i)
        if (SceneWindows[i].First <= now) current = i;
    if (sceneStep < 0 && now - SceneWindows[current].First >= 100) ++current;
    int target = current + sceneStep;
    if (target < 0) target = 0;
    if (target >= SceneWindowCount) return SceneWindows[SceneWindowCount - 1].First;
    return SceneWindows[target].First;
}

bool ParseStartTime(const char* text, std::int32_t& time) {
    char* end = nullptr;
    const long t = std::strtol(text, &end, 10);
    // Digits only: strtol would also take leading spaces and a sign.
    if (text[0] >= '0' && text[0] <= '9' && *end == '\0') {
        if (t >= 0 && t <= LastFrameTime) {
            time = static_cast<std::int32_t>(t);
            return true;
        }
    } else {
        for (const SceneWindow& scene : SceneWindows)
            if (std::strcmp(text, scene.Name) == 0) {
                time = scene.First;
                return true;
            }
    }
    std::fprintf(stderr,
                 "vantorel: --start: '%s' is neither a DemoTime of 0 to %d nor a scene name "
                 "(see --help)\n",
                 text, static_cast<int>(LastFrameTime));
    return false;
}

// --- What the keys do ------------------------------------------------------------------

static void Quit() {
    Presentation.QuitRequested = 1;
}

static void WindowSize(int& width, int& height) {
    width = Options.WindowWidth > 0 ? Options.WindowWidth : ScreenWidth;
    height = Options.WindowHeight > 0 ? Options.WindowHeight : ScreenHeight;
}

static void ToggleFullScreen() {
    Player.FullScreen = !Player.FullScreen;
    int width, height;
    WindowSize(width, height);
    PlatformSetFullScreen(Player.FullScreen, width, height);
}

// Music and clock stop together: the clock is the music's position.
static void TogglePause() {
    Player.Paused = !Player.Paused;
    PauseMusic(Player.Paused);
}

// The folder pictures are saved in, as the user named it ("." for the current folder).
static const char* ScreenshotFolder() {
    return Options.ScreenshotFolder ? Options.ScreenshotFolder : ".";
}

// The picture shown last, as vantorel-T.png in the screenshot folder (T the DemoTime; a
// second picture of the same T gets -2, -3, ...); the log names it with its whole path. A
// failure names the folder, not the temporary file, with what to do about it.
static void SaveScreenPicture() {
    if (!Player.Shown) return;
    char name[64], path[4200], error[512];
    const int t = DemoClock.DemoTime;
    const char* folder = ScreenshotFolder();
    std::snprintf(name, sizeof name, "vantorel-%d.png", t);
    std::snprintf(path, sizeof path, "%s/%s", folder, name);
    for (int n = 2; std::FILE* existing = std::fopen(path, "rb"); ++n) {
        std::fclose(existing);
        std::snprintf(name, sizeof name, "vantorel-%d-%d.png", t, n);
        std::snprintf(path, sizeof path, "%s/%s", folder, name);
    }
    if (WritePngRgb(path, Player.Shown, ScreenWidth, ScreenHeight, ScreenWidth, error,
                    sizeof error)) {
        ++Player.Screenshots;
        std::error_code failed;
        const std::filesystem::path where =
            std::filesystem::absolute(std::filesystem::path(path).lexically_normal(), failed);
        ConsoleWrite("Screen picture saved as ");
        ConsoleWrite(failed ? path : where.c_str());
        ConsoleEndPlainLine();
        OsdNotice("saved %s", name);
    } else {
        // The reason is what follows the writer's last ": " (the file's name comes first).
        const char* colon = std::strrchr(error, ':');
        const char* reason = colon && colon[1] == ' ' ? colon + 2 : error;
        std::fprintf(stderr,
                     "vantorel: the screen picture could not be saved in the folder %s: %s; "
                     "choose a folder you may write with --screenshot-dir DIR or the "
                     "setting screenshot-dir\n",
                     folder, reason);
        OsdNotice("not saved in %s\n%s", folder, reason);
    }
}

// The notice of the volume as it is now.
static void NoticeVolume() {
    if (Music.Muted)
        OsdNotice("muted");
    else
        OsdNotice("volume %d", Music.Volume);
}

static void ChangeVolume(int steps) {
    SetMusicVolume(Music.Volume + steps * VolumeStep, false);
    NoticeVolume();
}
static void VolumeDown() {
    ChangeVolume(-1);
}
static void VolumeUp() {
    ChangeVolume(1);
}
static void ToggleMute() {
    SetMusicVolume(Music.Volume, !Music.Muted);
    NoticeVolume();
}

// The notice of the stereo mode and the comfort setting, after either changed.
static void NoticeStereo() {
    OsdNotice("stereo %s, comfort %s", StereoModeName(StereoDisplay.Mode),
              Comfort.Enabled ? "on" : "off");
}
static void NextStereoMode() {
    CycleStereoDisplay();
    NoticeStereo();
}
static void SwitchComfort() {
    ToggleComfort();
    NoticeStereo();
}

static void Seek(int sceneStep, std::int32_t timeStep) {
    const std::int32_t from = Player.SeekTarget >= 0 ? Player.SeekTarget : DemoClock.DemoTime;
    Player.SeekTarget = SeekTimeFrom(from, sceneStep, timeStep);
    Player.SeekNotice = true;
}
void PlayerSeekLanded(std::int32_t time) {
    if (!Player.SeekNotice) return;
    Player.SeekNotice = false;
    // Where it landed: m:ss of the music and the scene window that holds it.
    const SceneWindow* scene = &SceneWindows[0];
    for (const SceneWindow& window : SceneWindows)
        if (window.First <= time) scene = &window;
    const int seconds = time / 100;
    OsdNotice("%d:%02d %s", seconds / 60, seconds % 60, scene->Name);
}

static void SeekBack() {
    Seek(0, -SeekStepTime);
}
static void SeekForward() {
    Seek(0, SeekStepTime);
}
static void PreviousScene() {
    Seek(-1, 0);
}
static void NextScene() {
    Seek(1, 0);
}

// The key table: the first row whose key matches acts. A row with NeedsAlt matches only
// with an Alt key held; the others match with or without modifiers.
struct KeyBinding {
    DisplayKey Key;
    bool NeedsAlt;
    void (*Action)();
};

constexpr KeyBinding PlayerKeys[] = {
    {DisplayKey::Escape, false, Quit},
    {DisplayKey::Q, false, Quit},
    {DisplayKey::Return, true, ToggleFullScreen},
    {DisplayKey::F11, false, ToggleFullScreen},
    {DisplayKey::F, false, ToggleFullScreen},
    {DisplayKey::Space, false, TogglePause},
    {DisplayKey::F12, false, SaveScreenPicture},
    {DisplayKey::S, false, SaveScreenPicture},
    {DisplayKey::Left, false, SeekBack},
    {DisplayKey::Right, false, SeekForward},
    {DisplayKey::PageUp, false, PreviousScene},
    {DisplayKey::PageDown, false, NextScene},
    {DisplayKey::M, false, ToggleMute},
    {DisplayKey::Nine, false, VolumeDown},
    {DisplayKey::Zero, false, VolumeUp},
    {DisplayKey::Y, false, NextStereoMode},
    {DisplayKey::C, false, SwitchComfort},
};

bool PlayerKey(const DisplayEvent& event) {
    for (const KeyBinding& binding : PlayerKeys)
        if (binding.Key == event.Key && (!binding.NeedsAlt || event.Alt)) {
            binding.Action();
            return true;
        }
    return false;
}

void PlayerPointer(const DisplayEvent& event) {
    if (event.Kind == DisplayEventKind::Wheel) ChangeVolume(event.Value);
    if (event.Kind == DisplayEventKind::DoubleClick) ToggleFullScreen();
}

void PlayerFocus(bool focused) {
    if (!focused && Options.PauseOnFocusLoss && !Player.Paused) TogglePause();
}

void PlayerWindowReady() {
    Player.FullScreen = !Options.Window;
    ApplyStereoFit(Options.Stereo); // by the mode's output size
    if (Options.Window && Options.WindowWidth > 0)
        PlatformSetFullScreen(false, Options.WindowWidth, Options.WindowHeight);
}
