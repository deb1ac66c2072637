// schedule.h - the fixed times of the demo's schedule that the timeline and the offline
// renderer share, in DemoTime (hundredths of a second of music).
#pragma once

#include <cstdint>

// The frame loop runs while T (compared unsigned) is at most this: the last frame of the
// schedule; the first T past it ends the loop.
constexpr std::int32_t LastFrameTime = 26791;
// The closing picture stays until the doubled clock passes this (unsigned).
constexpr std::uint32_t EndSequenceTime = 27300;
