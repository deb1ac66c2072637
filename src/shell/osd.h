// osd.h - the on-screen display: short notices over the shown picture, on the live display
// only. Player.Shown, the F12 and S pictures, --shots and --record never carry them: the
// notices are drawn into a copy of the 640x480 frame about to be composed for the stereo mode
// (the comfort frame while the comfort view is on: shell/comfort.h), OsdRecord.Frame, which
// goes to the stereo output stage and the presenter, and nowhere else.
//
// Lines, from the top left of the 640x480 frame down, each on a box of its own:
//   "paused"        while the player is paused
//   the last notice (OsdNotice; each of its lines, apart by '\n', a box), fully shown for
//   OsdHoldMilliseconds, then faded out linearly
//                   over OsdFadeMilliseconds: the position and scene of a seek, the stereo mode
//                   and comfort setting, the volume or mute, a saved picture or why it was not
// A box is a plate of the picture darkened to a quarter, a one-pixel rim of light grey
// (OsdRim) around it, and the text in the demo's font (toolkit2d/text.h) at its own size, its
// ink as white over the plate: readable over dark and bright scenes alike. Every colour drawn
// is neutral grey (red = green = blue), which the stereo output stage gives to both eyes in
// every mode: the notices stand on the screen plane for any glasses and screen.
//
// Text: the font has lower-case letters, digits 1..9 and ",.-?:"; an upper-case letter is
// drawn as its lower-case one, 0 as the o raised to the digits' height, / as a slanted
// stroke, and any other character as '?'. A line is cut at OsdLineLength characters.
//
// Times are steady-clock milliseconds (OsdNow). Options.NoOsd turns every notice off.
#pragma once

#include <cstdint>

#include "toolkit2d/buffers.h"

constexpr int OsdHoldMilliseconds = 1100;
constexpr int OsdFadeMilliseconds = 400;
constexpr int OsdLineLength = 95;
constexpr int OsdMarginX = 12, OsdMarginY = 12; // the first box's top left in the frame
constexpr int OsdPadding = 6;                   // between the rim and the text
constexpr int OsdLineGap = 6;                   // between two boxes
constexpr Pixel OsdRim = 0x00C8C8C8u;
constexpr int OsdOpaque = 256; // the opacity of a box fully shown

struct OsdBox {
    int X, Y, Width, Height; // in frame pixels, the rim included
};

struct OsdRecord {
    char Notice[OsdLineLength + 1]; // the last notice ("" none)
    std::int64_t NoticeAt;          // when it was given (OsdNow)
    Pixel Frame[ScreenPixels];      // the frame shown with its notices
};
extern OsdRecord Osd;

std::int64_t OsdNow();
// A new notice (printf format) replaces the one shown, from now on.
void OsdNotice(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The opacity (0..OsdOpaque) of a notice given at `at`, at `now`.
int OsdNoticeOpacity(std::int64_t at, std::int64_t now);
// The box of text as line `line` (0 the top one).
OsdBox OsdLineBox(int line, const char* text);
// Draws text's box as line `line` into a 640x480 picture, blended at opacity 0..OsdOpaque.
void DrawOsdLine(Pixel* picture, int line, const char* text, int opacity);
// The frame the display shows for picture at time now (OsdNow): picture itself when no line
// is visible (or Options.NoOsd), else Osd.Frame, a copy of it with the lines drawn.
const Pixel* OsdOver(const Pixel* picture, std::int64_t now);
// OsdOver at OsdNow: the display's overlay (PresentStereoFrame).
const Pixel* OsdOverNow(const Pixel* picture);
