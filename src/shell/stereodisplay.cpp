// stereodisplay.cpp - the stereo output stage on the live display (see stereodisplay.h).
#include "shell/stereodisplay.h"

#include <cstdio>

#include "platform/display.h"
#include "shell/comfort.h"
#include "shell/options.h"
#include "shell/presentation.h"
#include "toolkit2d/comfort.h"

// Keeps the live window's texture, picture size, fit and title in step with one current stereo
// mode, and converts each frame into that texture. Start-up and the cycling key both go through
// ApplyStereoMode, which stores the mode in StereoDisplay only once the platform has accepted its
// texture and picture size. PresentStereoFrame then reads the stored mode for each frame, so it
// must match the texture last created.
StereoDisplayRecord StereoDisplay;

// The texture format code of the chosen depth (16 bits: 16 for 5-6-5, 15 for 5-5-5).
static int TextureDepth() {
    // Both 16-bit layouts have Depth 16; bit 15 tells them apart, since the 5-6-5 masks together
    // give 0xFFFF and the 5-5-5 masks 0x7FFF.
    if (Presentation.Depth != 16) return Presentation.Depth;
    return (Presentation.MaskUnion & 0x8000u) != 0 ? 16 : 15;
}

// Built from BaseTitle each time, not from the shown title, so suffixes never pile up; a title too
// long for the buffer is cut.
void RenewStereoTitle() {
    const char* comfort = Comfort.Enabled ? " [comfort]" : "";
    if (StereoDisplay.Mode == StereoMode::RedBlue)
        std::snprintf(StereoDisplay.Title, sizeof StereoDisplay.Title, "%s%s",
                      StereoDisplay.BaseTitle, comfort);
    else
        std::snprintf(StereoDisplay.Title, sizeof StereoDisplay.Title, "%s [stereo %s]%s",
                      StereoDisplay.BaseTitle, StereoModeName(StereoDisplay.Mode), comfort);
    PlatformSetWindowTitle(StereoDisplay.Title);
}

DisplayFit AutoStereoFit(StereoMode mode, int screenWidth, int screenHeight) {
    // For sbs, 1280x480, a 2560x1440 screen just reaches twice the width and gives Integer.
    return screenWidth >= 2 * StereoWidth(mode) && screenHeight >= 2 * StereoHeight(mode)
               ? DisplayFit::Integer
               : DisplayFit::Aspect;
}

void ApplyStereoFit(StereoMode mode) {
    DisplayFit fit = DisplayFit::Aspect;
    int width = 0, height = 0;
    if (Options.Fit == FitMode::Integer)
        fit = DisplayFit::Integer;
    else if (Options.Fit == FitMode::Auto && PlatformScreenSize(width, height))
        fit = AutoStereoFit(mode, width, height);
    PlatformSetFit(fit);
}

StereoMode StereoTextureMode(StereoMode mode) {
    return StereoInterleave(mode) == ScaleInterleave::None ? mode : StereoMode::Sbs;
}

ScaleInterleave StereoInterleave(StereoMode mode) {
    switch (mode) {
    case StereoMode::Rows:
        return ScaleInterleave::Rows;
    case StereoMode::Columns:
        return ScaleInterleave::Columns;
    case StereoMode::Checker:
        return ScaleInterleave::Checker;
    default:
        return ScaleInterleave::None;
    }
}

// On failure the stored mode and title stay as they were, though the texture may already have been
// replaced.
static bool ApplyStereoMode(StereoMode mode) {
    std::uint32_t maskUnion = 0;
    const StereoMode texture = StereoTextureMode(mode);
    const int width = StereoWidth(texture), height = StereoHeight(texture);
    if (!PlatformCreateTexture(TextureDepth(), width, height, maskUnion)) return false;
    // Interleaved: the picture is one eye's.
    const bool interleaved = StereoInterleave(mode) != ScaleInterleave::None;
    // For rows the texture is 1280x480 but the picture 640x480.
    if (!PlatformSetPictureSize(interleaved ? ScreenWidth : width, height)) return false;
    PlatformSetInterleave(StereoInterleave(mode));
    StereoDisplay.Mode = mode;
    // A fit given by the user does not depend on the mode, so only Auto is worked out again.
    if (Options.Fit == FitMode::Auto) ApplyStereoFit(mode);
    RenewStereoTitle();
    return true;
}

bool StartStereoDisplay(const char* baseTitle) {
    // Only the pointer is kept, so the string must outlive every later title renewal.
    StereoDisplay.BaseTitle = baseTitle;
    StereoDisplay.Mode = StereoMode::RedBlue;
    PlatformSetInterleave(ScaleInterleave::None);
    if (Options.Stereo != StereoMode::RedBlue) return ApplyStereoMode(Options.Stereo);
    if (Comfort.Enabled) RenewStereoTitle(); // else the title OpenDisplay gave
    return true;                             // the texture OpenDisplay made
}

void CycleStereoDisplay() {
    const StereoMode from = StereoDisplay.Mode;
    for (StereoMode m = NextStereoMode(from); m != from; m = NextStereoMode(m))
        if (ApplyStereoMode(m)) return;
    // No other mode worked; a failed try may have changed the texture, so the starting mode is set
    // up again.
    ApplyStereoMode(from);
}

void PresentStereoFrame(const Pixel* frame, std::uint8_t* destination, int pitch,
                        const Pixel* (*overlay)(const Pixel*)) {
    const StereoMode mode = StereoTextureMode(StereoDisplay.Mode);
    const StereoPicture picture =
        ComposeShownPicture(mode, frame, StereoArrangement::Tiles, overlay);
    const int bytesPerPixel = Presentation.Depth / 8;
    for (int k = 0; k < StereoTileCount(mode); ++k) {
        // The second tile: the right half of a 1280-wide texture, else the lower half.
        const std::size_t offset = k == 0 ? 0
                                   : StereoWidth(mode) > ScreenWidth
                                       ? static_cast<std::size_t>(ScreenWidth) * bytesPerPixel
                                       : static_cast<std::size_t>(ScreenHeight) * pitch;
        // At 32 bits the second sbs tile starts 640 * 4 = 2560 bytes into the first row; for tb it
        // starts 480 pitches down.
        Presentation.PresentFunction(picture.Pixels + k * ScreenPixels, destination + offset,
                                     pitch);
    }
}
