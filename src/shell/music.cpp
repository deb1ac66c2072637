// music.cpp - the music stream, the console-window search and the demo clock.
#include "shell/music.h"

#include <cstdio>
#include <cstring>

#include "platform/audio.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "shell/startup.h"
#include "shell/statuslog.h"

MusicRecord Music = {0, 0, 100, false, 0};

static const char SearchTitle[] = "directsound bass magic";

// Finds the console window by giving it a unique title and looking for that title among
// the top-level windows; the last match wins. No match ends the program with
// NoConsoleWindowExitCode. The wait lets a window manager show the title; offline no one
// looks, and it is skipped.
static void FindConsoleWindow() {
    ConsoleEndLine();
    ConsoleWrite("Finding Console Window Handle");
    ConsoleEndLine();
    Music.ConsoleWindowHandle = 0;
    char saved[ConsoleTitleCapacity];
    ConsoleGetTitle(saved, ConsoleTitleCapacity);
    ConsoleSetTitle(SearchTitle);
    Music.SearchWaitMilliseconds =
        AudioCurrentMode() == AudioMode::Virtual ? 0 : ConsoleSearchWaitMilliseconds;
    if (Music.SearchWaitMilliseconds > 0) SleepMilliseconds(Music.SearchWaitMilliseconds);
    ConsoleWindow windows[MaxListedWindows];
    const int count = ConsoleListWindows(windows, MaxListedWindows);
    for (int i = 0; i < count; ++i)
        if (windows[i].Title[0] != 0 && std::strcmp(windows[i].Title, SearchTitle) == 0)
            Music.ConsoleWindowHandle = windows[i].Handle;
    ConsoleSetTitle(saved);
    if (Music.ConsoleWindowHandle == 0) {
        StatusError();
        ExitProgram(NoConsoleWindowExitCode);
    }
    StatusDone();
}

// One line on standard error beside the log's numbered audio errors: what failed, the
// audio layer's reason, and that the demo goes on in silence.
// Offline rendering plays nothing and says what it does with the music itself.
static void SoundProblem(const char* what, const char* reason) {
    if (AudioCurrentMode() == AudioMode::Virtual) return;
    std::fflush(stdout);
    std::fprintf(stderr, "vantorel: %s%s%s; playing in silence\n", what, reason[0] ? ": " : "",
                 reason);
    std::fflush(stderr);
}

// Each step's tag lands on the step's own line; the audio layer's error numbers follow it on
// lines of their own.
void InitMusic(const char* demoPath) {
    FindConsoleWindow();
    ConsoleWrite("Bass Init");
    ConsoleEndLine();
    int errors[2], errorCount = 0;
    char reason[sizeof Audio.Reason] = "";
    const bool initialised = AudioInit(Music.ConsoleWindowHandle);
    if (!initialised) {
        errors[errorCount++] = AudioErrorGetCode();
        std::snprintf(reason, sizeof reason, "%s", AudioErrorText());
    }
    if (!AudioStart()) errors[errorCount++] = AudioErrorGetCode();
    if (errorCount == 0)
        StatusDone();
    else
        StatusError();
    for (int i = 0; i < errorCount; ++i)
        ReportBassErrorCode(errors[i]);
    if (!initialised) SoundProblem("no sound device", reason);
    // Only a file that cannot be loaded is a loading error: without a device the music
    // still loads and the silent clock plays it.
    ConsoleWrite("Loading Music");
    ConsoleEndLine();
    Music.MusicStream = AudioStreamCreateFile(demoPath);
    if (Music.MusicStream == 0) {
        StatusError();
        ReportBassError();
        SoundProblem("the music cannot be loaded", AudioErrorText());
    } else {
        StatusDone();
    }
}

void CreateDemoClock(int rate) {
    DemoClock.RateFactor = double(rate) / 400.0;
    DemoClock.Start = DemoClockStartAt(AudioGetPosition(Music.MusicStream));
}

void SetMusicVolume(int percent, bool muted) {
    Music.Volume = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    Music.Muted = muted;
    AudioSetVolume(muted ? 0 : Music.Volume);
}

void StartMusic() {
    AudioSetVolume(Music.Muted ? 0 : Music.Volume);
    if (!AudioStreamPlay(Music.MusicStream)) ReportBassError();
}

void RestartDemoClock() {
    DemoClock.Start = DemoClockStartAt(AudioGetPosition(Music.MusicStream));
}

void UpdateDemoTime() {
    DemoClock.DemoTime = DemoTimeAt(AudioGetPosition(Music.MusicStream));
}

void UpdateDemoTimeFine() {
    DemoClock.DemoTimeFine = DemoTimeFineAt(AudioGetPosition(Music.MusicStream));
}

bool MusicHasEnded() {
    const std::uint64_t length = AudioStreamLength(Music.MusicStream);
    return length != 0 && AudioGetPosition(Music.MusicStream) >= length;
}

// Without a started output (no device, said at start-up) there is nothing to stop.
void StopMusic() {
    ConsoleWrite("Stopping Music");
    ConsoleEndLine();
    const bool started = Audio.Started;
    if (!AudioStop() && started) {
        StatusError();
        ReportBassError();
    } else {
        StatusDone();
    }
    AudioFree();
}

void PauseMusic(bool paused) {
    AudioPause(paused);
}

void SeekMusic(std::int32_t t) {
    // The position whose DemoTime is exactly t: (Start + 4 t) units of 441 bytes.
    const std::int64_t units = std::int64_t(DemoClock.Start) + 4 * std::int64_t(t);
    AudioSeek(static_cast<std::uint32_t>(units < 0 ? 0 : units * 441));
}
