// stereodisplay.h - the stereo output stage on the live display: the mode in use, the
// texture and picture size it needs, the window title that names it, the key that cycles it,
// and the frame that converts the mode's picture with the depth's presenter.
//
// The mode starts as --stereo gives it. A picture of two tiles (sbs, tb) is converted as two
// 640x480 pictures into the halves of a texture of the mode's size; every depth's presenter
// serves unchanged. The interleaved modes (rows, columns, checker) are not interleaved here:
// their texture holds the two eyes side by side (the sbs picture), the picture size is one
// eye's, 640x480, and the display scales each eye to the picture's rectangle and then takes
// the screen's own rows, columns or checker cells in turn (platform/display.h), so that a
// passive 3D screen gives each eye its own pixels at any fit and window position. The title is the
// window's own title, followed by " [stereo MODE]" for every mode but red-blue, and then by "
// [comfort]" while the comfort presentation is enabled (shell/comfort.h, which also composes the
// picture).
#pragma once

#include <cstdint>

#include "platform/display.h"
#include "toolkit2d/stereoout.h"

// The Y key (DisplayKey::Y, the player's key table) calls CycleStereoDisplay.

struct StereoDisplayRecord {
    StereoMode Mode;       // what the display shows
    const char* BaseTitle; // the window's title in red-blue
    char Title[128];       // the title shown
};
extern StereoDisplayRecord StereoDisplay;

// After OpenDisplay has chosen the depth: the texture and picture size of Options.Stereo and
// the title. False when the texture of that size cannot be made.
bool StartStereoDisplay(const char* baseTitle);
// The title again from the mode and the comfort presentation's state.
void RenewStereoTitle();
// The next mode (after checker red-blue again); a mode whose texture cannot be made is skipped.
void CycleStereoDisplay();
// The default fit (no --fit) of a mode's picture on a screen of that size: Integer when the
// screen holds the mode's output (StereoWidth x StereoHeight, not the 640x480 frame) at least
// twice in both directions, else Aspect. sbs on 1920x1080: Aspect, 1920x720.
DisplayFit AutoStereoFit(StereoMode mode, int screenWidth, int screenHeight);
// Sets the fit of the mode: --fit's, or AutoStereoFit on the screen's size (Aspect when the
// size is unknown). Called when the window is ready and when the mode changes.
void ApplyStereoFit(StereoMode mode);
// What the display's texture holds for a mode: the mode itself, or sbs for the interleaved
// modes; and the interleaving the display then applies (None for every other mode).
StereoMode StereoTextureMode(StereoMode mode);
ScaleInterleave StereoInterleave(StereoMode mode);
// Composes the mode's picture of the 640x480 frame (with the overlay, ComposeShownPicture in
// shell/comfort.h) and converts it with the presenter into a locked texture of
// StereoTextureMode's size (pitch in bytes).
void PresentStereoFrame(const Pixel* frame, std::uint8_t* destination, int pitch,
                        const Pixel* (*overlay)(const Pixel*) = nullptr);
