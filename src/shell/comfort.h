// comfort.h - the comfort presentation's plan: one table of stereo settings per scene window
// (schedule.h), eased at the scene changes, written into the comfort view of every frame
// (toolkit2d/comfort.h); the C key that toggles it; and the one place that composes the shown
// picture of a frame, with or without it, for the display, --shots and --record alike.
//
// The window of a DemoTime T is the scene window containing T that started last, where the
// windows of scenes laid over another (the fighter over the globe, the rocks over the star
// stream and the tunnel) yield to the window under them: their frame is that scene's frame.
// Settings: Strength (0 < Strength <= 1, the factor on the scenes' eye offsets) and Shift
// (screen pixels of the 640-wide frame, the right eye against the left, positive to the
// right). From its window's First for ComfortEaseTime DemoTime units the settings go from
// those at First - 1 to the window's own along a smooth step (3u^2 - 2u^3 of u = (T - First)
// / ComfortEaseTime), so a scene change eases over half a second and nothing moves within a
// window after that; the Shift is rounded to whole pixels (halves away from zero). The
// settings are a function of T alone: a seek, a pause or --shots at any frame rate see the
// same. T outside the schedule: the first or last window's.
#pragma once

#include <cstdint>

#include "shell/schedule.h"
#include "toolkit2d/stereoout.h"

constexpr std::int32_t ComfortEaseTime = 50; // DemoTime units of a scene change's ease

struct ComfortSettings {
    float Strength;
    float Shift; // screen pixels, before rounding
};

struct ComfortRow {
    Scene Window;
    bool Over; // laid over another scene: the frame keeps that scene's settings
    ComfortSettings Settings;
};
extern const ComfortRow ComfortRows[SceneWindowCount];

// The window whose settings apply at T (see above).
Scene ComfortWindowAt(std::int32_t t);
// The eased settings at T.
ComfortSettings ComfortAt(std::int32_t t);

// At the top of a frame of DemoTime t: Comfort.Strength and Shift := ComfortAt(t), Comfort.On
// := Comfort.Enabled.
void UpdateComfortView(std::int32_t t);
// The C key: Comfort.Enabled and On toggled (a paused picture shows the shift and the overlays
// at once, the strength with the next frame drawn), the window title renewed.
void ToggleComfort();

// The shown picture of a 640x480 frame in the mode: the comfort presentation when the view is
// on and the frame is the schedule's (ScreenBuffer), else the plain StereoCompose (the
// opening and closing pictures always).
// overlay, when given, receives the 640x480 frame about to be composed (the comfort frame
// when the comfort view applies) and returns the one to compose instead: the display's
// notices go over it there, on the screen plane in every mode (shell/osd.h).
using FrameOverlay = const Pixel* (*)(const Pixel* frame);
StereoPicture ComposeShownPicture(StereoMode mode, const Pixel* frame,
                                  StereoArrangement arrangement, FrameOverlay overlay = nullptr);
