// democlock.h - the demo clock that every scene reads, and its formulas on a playback
// position.
//
// The demo has no clock of its own: DemoTime is computed each frame from the music stream's
// playback position in bytes (44.1 kHz, 16-bit stereo, 176400 bytes per second):
//   DemoTimeFine = (position / 441 - Start) / RateFactor   (1600 units per second)
//   DemoTime     = trunc((position / 441 - Start) * RateFactor)   (hundredths of a second)
// with RateFactor = rate / 400 = 0.25, the arithmetic in long double (x87 extended), and
// Start = trunc(position / 441) at the last restart. The formulas are pure; the shell's
// music module reads the stream position and writes the record (shell/music.h).
#pragma once

#include <cstdint>

struct DemoClockRecord {
    std::int32_t Start;    // restart position in units of 441 bytes, truncated
    double DemoTimeFine;   // 1600 units per second
    std::int32_t DemoTime; // hundredths of a second since the restart
    double RateFactor;     // rate / 400
};
extern DemoClockRecord DemoClock;

// Start for a restart at position (bytes): trunc(position / 441).
std::int32_t DemoClockStartAt(std::uint32_t position);
// DemoTime and DemoTimeFine at position (bytes), from DemoClock.Start and RateFactor.
std::int32_t DemoTimeAt(std::uint32_t position);
double DemoTimeFineAt(std::uint32_t position);
