// music.h - the music stream and what drives the demo clock: the console-window search,
// the audio start-up with its log lines, and the clock's updates from the stream position.
//
// The clock record and its formulas are toolkit2d/democlock.h; the functions here read the
// stream's playback position and write DemoClock.
#pragma once

#include <cstdint>

#include "toolkit2d/democlock.h"

// The music file the demo plays and the offline renderer muxes into its video.
constexpr const char* MusicPath = "data\\Sound\\QZX2-1.mp3";

struct MusicRecord {
    std::uint32_t MusicStream;          // 0 when opening the stream failed
    std::uintptr_t ConsoleWindowHandle; // found by the console-window search
    int Volume;                         // percent 0..100 of what is heard
    bool Muted;                         // heard at 0 %, Volume kept for unmuting
    int SearchWaitMilliseconds;         // the search's wait for the new title to show
};

// How long the console-window search lets the new title reach the window list, ms. Offline
// (the virtual audio output) nothing waits for it: the search waits 0 ms there.
constexpr int ConsoleSearchWaitMilliseconds = 250;
extern MusicRecord Music;

// The console-window search and the audio set-up with their log lines; ends the program
// with NoConsoleWindowExitCode (startup.h) when no console window is found. Select the
// audio mode first: the virtual output skips the search's wait (the log lines stay the same).
void InitMusic(const char* demoPath);
// What is heard: Volume percent (clamped to 0..100) unless muted, applied to the samples
// at once; the clock and the picture go on as they were.
void SetMusicVolume(int percent, bool muted);
void CreateDemoClock(int rate);
void StartMusic();
void RestartDemoClock();
void UpdateDemoTime();
void UpdateDemoTimeFine();
void StopMusic();
// The music has played out: the stream's position has reached its length (false while the
// length is unknown, e.g. when the stream failed to open).
bool MusicHasEnded();
// Pause (true) or resume (false) the music; the clock stands still while it is paused.
void PauseMusic(bool paused);
// Moves the music to DemoTime t: the clock reads exactly t (DemoTimeFine 16 t) until the
// sound from there is heard, then goes on from it.
void SeekMusic(std::int32_t t);
