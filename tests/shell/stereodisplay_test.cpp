// stereodisplay_test.cpp - the stereo frame on the live display: each mode's picture reaches
// a texture of the mode's size through the presenter of every depth, both eyes in their
// halves, the rest of each row's pitch untouched; the interleaved modes hand the display the
// two eyes side by side (the sbs picture) and the interleaving it applies at the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "shell/presentation.h"
#include "shell/stereodisplay.h"

namespace {

// Presents one patterned frame in each combination of stereo mode and pixel layout, and checks the
// filled texture against a picture composed separately. PresentStereoFrame is given no mode or
// depth, so the test sets these in the globals StereoDisplay and Presentation before each call.
// The expected pixels come from StereoComposeScalar and are turned into the destination layout by
// Stored, which does not use the presenters under test. The frame comes from a fixed seed with
// wrapping 32-bit arithmetic, so it is the same in every run and its alpha bytes vary too.
std::vector<Pixel> PatternFrame() {
    std::vector<Pixel> frame(ScreenPixels);
    std::uint32_t s = 99;
    for (Pixel& p : frame) {
        s = s * 1664525u + 1013904223u;
        p = s;
    }
    return frame;
}

// Depth alone does not identify a layout: 565 and 555 are both depth 16 and differ in MaskUnion.
struct DepthCase {
    int Depth;
    std::uint32_t MaskUnion;
    PresentConversion Presenter;
    int BytesPerPixel;
};

// The destination pixel as the depth's layout stores it (display.h).
std::uint32_t Stored(const DepthCase& d, Pixel p) {
    switch (d.BytesPerPixel) {
    case 4:
        return p;
    case 3:
        return p & 0xFFFFFFu;
    default:
        // Bit 15 is set in 0xFFFF but not in 0x7FFF, so it tells 565 from 555. For 0x12345678 the
        // first line gives 0x0F | 0x2A0 | 0x3000 = 0x32AF, the second 0x0F | 0x140 | 0x1800 =
        // 0x194F.
        return d.MaskUnion & 0x8000u
                   ? ((p & 0xF8u) >> 3) | ((p & 0xFC00u) >> 5) | ((p & 0xF80000u) >> 8)
                   : ((p & 0xF8u) >> 3) | ((p & 0xF800u) >> 6) | ((p & 0xF80000u) >> 9);
    }
}

TEST(StereoDisplay, EveryModeFillsATextureOfItsSizeAtEveryDepth) {
    const DepthCase depths[] = {{32, 0xFFFFFFu, Present32, 4},
                                {24, 0xFFFFFFu, Present24, 3},
                                {16, 0xFFFFu, Present16RGB565, 2},
                                {16, 0x7FFFu, Present16RGB555, 2}};
    const std::vector<Pixel> frame = PatternFrame();
    std::vector<Pixel> rows(StereoOutputCapacity);
    constexpr std::uint8_t Sentinel = 0xAB;
    for (const DepthCase& d : depths)
        for (int m = 0; m < StereoModeCount; ++m) {
            const StereoMode mode = static_cast<StereoMode>(m);
            Presentation.Depth = d.Depth;
            Presentation.MaskUnion = d.MaskUnion;
            Presentation.PresentFunction = d.Presenter;
            StereoDisplay.Mode = mode;
            const StereoMode held = StereoTextureMode(mode);
            const int width = StereoWidth(held), height = StereoHeight(held);
            const int pitch = width * d.BytesPerPixel + 24; // padding that must stay untouched
            std::vector<std::uint8_t> texture(static_cast<std::size_t>(pitch) * height, Sentinel);
            PresentStereoFrame(frame.data(), texture.data(), pitch);

            const StereoPicture picture =
                StereoComposeScalar(held, frame.data(), rows.data(), StereoArrangement::Rows);
            int wrong = 0, padding = 0;
            for (int y = 0; y < height; ++y) {
                const std::uint8_t* row = texture.data() + static_cast<std::size_t>(y) * pitch;
                for (int x = 0; x < width; ++x) {
                    std::uint32_t got = 0;
                    std::memcpy(&got, row + x * d.BytesPerPixel, d.BytesPerPixel);
                    if (got != Stored(d, picture.Pixels[y * width + x])) ++wrong;
                }
                for (int i = width * d.BytesPerPixel; i < pitch; ++i)
                    if (row[i] != Sentinel) ++padding;
            }
            EXPECT_EQ(wrong, 0) << StereoModeName(mode) << " at depth " << d.Depth;
            EXPECT_EQ(padding, 0) << StereoModeName(mode) << " at depth " << d.Depth;
        }
    StereoDisplay.Mode = StereoMode::RedBlue;
}

TEST(StereoDisplay, TheInterleavedModesGiveTheDisplayBothEyesAndTheirScreenGrid) {
    for (int m = 0; m < StereoModeCount; ++m) {
        const StereoMode mode = static_cast<StereoMode>(m);
        const ScaleInterleave want = mode == StereoMode::Rows      ? ScaleInterleave::Rows
                                     : mode == StereoMode::Columns ? ScaleInterleave::Columns
                                     : mode == StereoMode::Checker ? ScaleInterleave::Checker
                                                                   : ScaleInterleave::None;
        EXPECT_EQ(StereoInterleave(mode), want) << StereoModeName(mode);
        EXPECT_EQ(StereoTextureMode(mode), want == ScaleInterleave::None ? mode : StereoMode::Sbs)
            << StereoModeName(mode);
    }
}

} // namespace

// The default fit goes by the mode's output, not by the 640x480 frame: the 1280-wide and the
// 960-high modes are not doubled on a 1920x1080 screen (sbs there: aspect, 1920x720), the
// 640x480 modes are; a 1280x1024 screen doubles only the 640x480 modes.
TEST(StereoDisplay, TheDefaultFitGoesByTheModesOutputSize) {
    struct FitCase {
        int ScreenWidth, ScreenHeight;
        DisplayFit Narrow, Wide, Tall; // 640x480 modes; 1280x480; 640x960
    };
    const FitCase cases[] = {
        {1280, 1024, DisplayFit::Integer, DisplayFit::Aspect, DisplayFit::Aspect},
        {1920, 1080, DisplayFit::Integer, DisplayFit::Aspect, DisplayFit::Aspect},
        {2560, 1440, DisplayFit::Integer, DisplayFit::Integer, DisplayFit::Aspect},
        {2560, 1920, DisplayFit::Integer, DisplayFit::Integer, DisplayFit::Integer},
        {1279, 1024, DisplayFit::Aspect, DisplayFit::Aspect, DisplayFit::Aspect},
        {3840, 2160, DisplayFit::Integer, DisplayFit::Integer, DisplayFit::Integer},
    };
    for (const FitCase& c : cases)
        for (int m = 0; m < StereoModeCount; ++m) {
            const StereoMode mode = static_cast<StereoMode>(m);
            const DisplayFit want = StereoWidth(mode) > 640    ? c.Wide
                                    : StereoHeight(mode) > 480 ? c.Tall
                                                               : c.Narrow;
            EXPECT_EQ(AutoStereoFit(mode, c.ScreenWidth, c.ScreenHeight), want)
                << StereoModeName(mode) << " on " << c.ScreenWidth << "x" << c.ScreenHeight;
        }
}
