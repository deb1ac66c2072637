// The comfort presentation in the stereo output stage: the right eye's shift with its black
// band, on the picture rows only; and the overlay rule per mode (red-blue and swap draw the
// green overlay into both eyes' channels, every other mode gives what it gives without
// comfort).
#include <gtest/gtest.h>

#include <vector>

#include "toolkit2d/stereoout.h"

namespace {

Pixel Rgb(unsigned r, unsigned g, unsigned b) {
    return r << 16 | g << 8 | b;
}

const Pixel& At(const StereoPicture& p, int x, int y) {
    return p.Pixels[y * p.Width + x];
}

// Every pixel of the picture rows is (200, 0, 0) but column 100, (0, 0, 90) in blue; the
// text bands carry (0, 0, 90) everywhere.
std::vector<Pixel> LineFrame() {
    std::vector<Pixel> frame(ScreenPixels);
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            const bool picture = y >= ScreenPictureFirstRow && y <= ScreenPictureLastRow;
            frame[y * ScreenWidth + x] = picture && x != 100 ? Rgb(200, 0, 0) : Rgb(200, 0, 90);
        }
    return frame;
}

struct ShiftCase {
    int Shift;
    int BandFirst, BandLast; // the right eye's columns without picture
};

const ShiftCase ShiftCases[] = {{7, 0, 6}, {-5, 635, 639}, {0, 1, 0}};

TEST(ComfortShift, TheRightEyeMovesOnThePictureRowsWithABlackBandTheLeftEyeStays) {
    const std::vector<Pixel> frame = LineFrame();
    std::vector<Pixel> out(StereoOutputCapacity);
    for (const ShiftCase& c : ShiftCases) {
        SCOPED_TRACE(c.Shift);
        const StereoPicture p = StereoComposeComfort(StereoMode::RedBlue, frame.data(), out.data(),
                                                     StereoArrangement::Rows, c.Shift);
        ASSERT_EQ(p.Width, ScreenWidth);
        for (const int y : {ScreenPictureFirstRow, 200, ScreenPictureLastRow})
            for (int x = 0; x < ScreenWidth; ++x) {
                const Pixel q = At(p, x, y);
                EXPECT_EQ((q >> 16) & 0xFF, 200u) << x; // the left eye where it was
                const unsigned blue = x == 100 + c.Shift ? 90u : 0u;
                EXPECT_EQ(q & 0xFF, blue) << "column " << x << " row " << y;
            }
        // The band: the right eye's columns that have no picture are black there.
        for (int x = c.BandFirst; x <= c.BandLast; ++x)
            EXPECT_EQ(At(p, x, 200) & 0xFF, 0u);
        // The text bands are 2D: never shifted.
        for (const int y : {0, ScreenPictureFirstRow - 1, ScreenPictureLastRow + 1})
            for (int x = 0; x < ScreenWidth; ++x)
                ASSERT_EQ(At(p, x, y), Rgb(200, 0, 90)) << x << "," << y;
    }
}

// The overlay rule on pixels of known kind, shift 0: the comfort frame's pixel for the
// anaglyph modes (red-blue; swap exchanges red and blue afterwards).
struct OverlayCase {
    const char* Kind;
    Pixel Frame, Anaglyph;
};

const OverlayCase OverlayCases[] = {
    {"green overlay", Rgb(0, 0xB4, 0), Rgb(0xB4, 0xB4, 0xB4)},
    {"green over the left eye", Rgb(0x50, 0x1E, 0), Rgb(0x6E, 0x1E, 0x1E)},
    {"green over both eyes, saturating", Rgb(0x64, 0xC8, 0x1E), Rgb(0xFF, 0xC8, 0xC8)},
    {"no overlay: both eyes", Rgb(0xC8, 0, 0x5A), Rgb(0xC8, 0, 0x5A)},
    {"no overlay: the right eye brighter", Rgb(0x20, 0, 0x80), Rgb(0x20, 0, 0x80)},
    {"green over the right eye", Rgb(0x10, 0x40, 0x60), Rgb(0x40, 0x40, 0x90)},
    {"white: no green layer", Rgb(0xFF, 0xFF, 0xFF), Rgb(0xFF, 0xFF, 0xFF)},
};

const StereoMode AllModes[] = {StereoMode::RedBlue, StereoMode::RedCyan, StereoMode::Swap,
                               StereoMode::Sbs,     StereoMode::SbsHalf, StereoMode::Tb,
                               StereoMode::TbHalf,  StereoMode::Mono};

TEST(ComfortOverlays, AnaglyphModesDrawTheOverlayIntoBothEyesOtherModesKeepTheirPicture) {
    for (const OverlayCase& c : OverlayCases) {
        SCOPED_TRACE(c.Kind);
        const std::vector<Pixel> frame(ScreenPixels, c.Frame);
        std::vector<Pixel> comfort(StereoOutputCapacity), plain(StereoOutputCapacity);
        for (const StereoMode mode : AllModes) {
            SCOPED_TRACE(StereoModeName(mode));
            const StereoPicture p = StereoComposeComfort(mode, frame.data(), comfort.data(),
                                                         StereoArrangement::Rows, 0);
            if (mode == StereoMode::RedBlue) {
                EXPECT_EQ(At(p, 320, 200), c.Anaglyph);
                continue;
            }
            if (mode == StereoMode::Swap) {
                const Pixel a = c.Anaglyph;
                EXPECT_EQ(At(p, 320, 200), (a & 0xFF) << 16 | (a & 0xFF00) | (a >> 16 & 0xFF));
                continue;
            }
            // The picture leaves StereoOutput.Comfort's frame in comfort, copied before the
            // plain composition reuses the record.
            const std::vector<Pixel> got(p.Pixels, p.Pixels + p.Width * p.Height);
            const StereoPicture q =
                StereoCompose(mode, frame.data(), plain.data(), StereoArrangement::Rows);
            ASSERT_EQ(p.Width * p.Height, q.Width * q.Height);
            EXPECT_EQ(got, std::vector<Pixel>(q.Pixels, q.Pixels + q.Width * q.Height));
        }
    }
}

} // namespace
