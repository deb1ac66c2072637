// player.h - what playing offers beyond the schedule: the keys of the window (one table,
// PlayerKeys in player.cpp), pause, full screen, screen pictures, seeking, and the fit of
// the picture.
//
// Keys (any other key does nothing; Escape and closing the window stay as they were):
//   Escape, Q           quit (the loop ends after the current frame)
//   Alt+Enter, F11, F   full screen <-> window (a double click too)
//   Space               pause / resume: music and clock stop together, the picture stays
//   F12, S              the shown picture as vantorel-T.png (640x480 RGB, lossless) in
//                       --screenshot-dir (default the current folder), T the DemoTime; the
//                       log names the file
//   Left / Right        seek 10 s back / forward
//   PgUp / PgDn         seek to the start of the previous / next scene
//   M                   mute / unmute
//   9 / 0               volume down / up by VolumeStep % (the mouse wheel too); applied to
//                       the samples, so the clock and the picture stay in step
//   Y                   the next stereo output mode (shell/stereodisplay.h); a key that no
//                       common player binds (S, mpv's and VLC's screenshot, saves a picture)
//   C                   the comfort presentation on / off (shell/comfort.h); the window
//                       title ends in " [comfort]" while it is on
//
// Each of these keys but Escape, Q and the full-screen ones gives a notice of the on-screen
// display (shell/osd.h): "paused" while paused, where a seek landed, the stereo mode and
// comfort setting, the volume or "muted", the saved picture or why it was not saved. With
// --pause-on-focus-loss, a window that loses the keyboard focus pauses as Space does.
//
// A seek lands on the frame that a run from the start gives for that DemoTime: the
// timeline re-runs the set-ups and, where the scenes carry state from frame to frame,
// renders the DemoTimes before it silently (SeekSchedule, timeline.h). Seeks and pauses are
// asked for here and carried out by the timeline at the top of its next frame.
#pragma once

#include <cstdint>

struct DisplayEvent;

constexpr std::int32_t SeekStepTime = 1000; // Left / Right, in DemoTime (10 s)
constexpr int VolumeStep = 10;              // 9 / 0 and a wheel notch, percent

struct PlayerRecord {
    bool Paused;
    bool FullScreen;
    std::int32_t SeekTarget;    // DemoTime the next frame is to show; -1: no seek asked
    bool SeekNotice;            // a key asked for the seek: its landing gets a notice
    const std::uint32_t* Shown; // the picture presented last (640x480), for F12
    int Screenshots;            // pictures saved, for unique names
};
extern PlayerRecord Player;

// The key of a window event: looked up in the key table and acted on. Returns false for
// keys that do nothing.
bool PlayerKey(const DisplayEvent& event);
// The mouse over the window: a wheel notch is a volume step, a double click full screen.
void PlayerPointer(const DisplayEvent& event);

// The window gained or lost the keyboard focus: with Options.PauseOnFocusLoss a loss pauses
// (as Space does; the gain does not resume, Space does).
void PlayerFocus(bool focused);

// After the timeline has carried out a seek to time: when a key asked for it, the notice of
// where it landed (shell/osd.h), shown from the landed frame on.
void PlayerSeekLanded(std::int32_t time);

// After the window is made: the fit of --fit (or the default: whole multiples when the
// screen holds the picture at least twice), the window size of --size.
void PlayerWindowReady();

// The scenes of PgUp / PgDn and --start SCENE are the scene windows of schedule.h: a scene
// starts at its window's First and is named by its Name, as --help lists them.

// The DemoTime of --start: a whole number 0..LastFrameTime or a scene's name (its window's
// First); false when it is neither (the message is written to standard error).
bool ParseStartTime(const char* text, std::int32_t& time);

// The DemoTime to seek to from now for a key (previous / next scene, -10 s / +10 s),
// clamped to the schedule.
std::int32_t SeekTimeFrom(std::int32_t now, int sceneStep, std::int32_t timeStep);
