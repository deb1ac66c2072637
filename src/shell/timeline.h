// timeline.h - the main body of the demo: set-up with the display open, then the fixed
// schedule of scenes, fades, cross-fades and subtitles, frame by frame against the music
// clock, the closing picture and the shut-down.
#pragma once

// Runs the whole demo (StartupLoad, OpenDisplay, MasterSetup, the frame loop, the end
// sequence, ShutDown). Does not return: the program ends inside ShutDown or earlier.
[[noreturn]] void Timeline();

#include <cstdint>

// What the last frame did, for tests and tools: the frame's T and the levels and text it
// chose (-1 / nullptr: none), and the order of its steps.
enum class TimelineStep : std::uint8_t {
    Fill,
    Darken,
    MainScene,
    Fade,
    Hold,
    CrossFade,
    Overlay,
    Capture,
    Fighter,
    Text,
    ClearText
};
constexpr int MaxTimelineSteps = 32;

struct TimelineRecord {
    std::int32_t T;
    int FadeLevel;      // 0..255, the last FadeBuffer level of a Fade step
    int CrossFadeLevel; // 0..255, the CrossFadeBuffers level of the CrossFade step
    const char* Text;   // the last text written into the bands by a Text step ("" blanks)
    bool TextCleared;   // the bands were cleared by the ClearText step
    TimelineStep Steps[MaxTimelineSteps];
    int StepCount;
};
extern TimelineRecord TimelineState;

// The steps of one frame for DemoTime t, in this order: the backdrop (Fill or Darken), the
// MainScene, the scene change (Hold, then Fade or CrossFade), the Overlay (with its
// Capture), the Fighter, the subtitles (Text, ClearText). The clock read before and the
// presentation after are the caller's. The buffers, the font and the scene set-ups must be
// in place.
void TimelineFrame(std::int32_t t);

// The camera and scene settings the schedule starts from, set after the master set-up:
// view scales 0.1 x 0.5, spin angles and MotionRate 0, camera at (0, 0, -10) looking at
// (0, -50, 0) with up (0, 1, 0), eye offset (-EyeSeparation, 0, -0.1); then SetSceneCamera.
void SetOpeningCamera();

// Seeking. The schedule's starting state, kept once before the first frame, and how far
// the last seek rendered silently.
struct TimelineStartRecord {
    bool Kept;
    std::uint32_t RandomSeed; // the random generator's seed before the set-ups ran
    double SeekSeconds;       // how long the last seek took (rendering and set-ups)
};
extern TimelineStartRecord TimelineStart;

// Puts the schedule back where its first frame starts: the random generator as the set-ups
// found it, the work, hold, scratch and screen buffers as they were, every set-up run
// again, the scene settings and camera of the first frame.
void RestartSchedule();
// Makes the next frame at DemoTime target equal to the frame a run from the start gives
// for target: RestartSchedule, then, where the scenes carry state, every DemoTime from the
// frame before target's scene window to target - 1 rendered silently in order
// (TimelineFrame and the doubling, nothing presented), elsewhere only what the first part
// leaves put in place; then the music moved to target (held while the seek renders).
void SeekSchedule(std::int32_t target);
// The first DemoTime that a seek to target renders: target itself where the seek draws only
// target's frame, else the start of its replay (every DemoTime from there to target - 1 is
// rendered silently).
std::int32_t SeekReplayFrom(std::int32_t target);
