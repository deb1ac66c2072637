// schedule.h - the fixed times of the demo's schedule that the timeline and the offline
// renderer share, in DemoTime (hundredths of a second of music).
#pragma once

#include <cstdint>

// The frame loop runs while T (compared unsigned) is at most this: the last frame of the
// schedule; the first T past it ends the loop.
constexpr std::int32_t LastFrameTime = 26791;
// The closing picture stays while the music plays out: until the clock passes this
// (compared unsigned) or the stream has ended, and in a live run at most
// ClosingPictureSeconds of wall time.
constexpr std::uint32_t EndSequenceTime = 27300;
constexpr double ClosingPictureSeconds = 6;
// In a live run the opening picture stays at least this long before the music starts (the
// set-ups run meanwhile).
constexpr double OpeningPictureSeconds = 4;
