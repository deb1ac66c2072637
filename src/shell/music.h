// music.h - the music stream and the demo clock.
//
// The demo has no clock of its own: DemoTime is computed each frame from the stream's
// playback position in bytes (44.1 kHz, 16-bit stereo, 176400 bytes per second):
//   DemoTimeFine = (position / 441 - Start) / RateFactor   (1600 units per second)
//   DemoTime     = trunc((position / 441 - Start) * RateFactor)   (hundredths of a second)
// with RateFactor = rate / 400 = 0.25, the arithmetic in long double (x87 extended), and
// Start = trunc(position / 441) at the last restart.
#pragma once

#include <cstdint>

struct DemoClockRecord {
    std::int32_t Start;  // restart position in units of 441 bytes, truncated
    double DemoTimeFine; // 1600 units per second
    std::int32_t DemoTime; // hundredths of a second since the restart
    double RateFactor;   // rate / 400
};
extern DemoClockRecord DemoClock;

struct MusicRecord {
    std::uint32_t MusicStream;        // 0 when opening the stream failed
    std::uintptr_t ConsoleWindowHandle; // found by the console-window search
};
extern MusicRecord Music;

// The console-window search and the audio set-up with their log lines; ends the program
// with exit code 0 when no console window is found.
void InitMusic(const char* demoPath);
void CreateDemoClock(int rate);
void StartMusic();
void RestartDemoClock();
void UpdateDemoTime();
void UpdateDemoTimeFine();
void StopMusic();

// The clock formulas on a given position (bytes); UpdateDemoTime and UpdateDemoTimeFine
// read the stream position and call these.
std::int32_t DemoTimeAt(std::uint32_t position);
double DemoTimeFineAt(std::uint32_t position);
