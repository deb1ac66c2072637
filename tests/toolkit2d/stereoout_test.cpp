// The stereo output stage: the eye rule on pixels of known kind, the layout of every mode on
// a synthetic frame, the averages of the squeezed modes, red-blue as the frame itself, the
// SSE2 version against the scalar reference, and the mode table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit2d/stereoout.h"

namespace {

// A frame pixel of known kind, the two eyes' pixels the rule gives, and the red-cyan and
// swapped pixels.
struct EyeCase {
    const char* Kind;
    Pixel Frame, Left, Right, RedCyan, Swap;
};

const EyeCase EyeCases[] = {
    {"black", 0xFF000000u, 0x000000u, 0x000000u, 0x000000u, 0x000000u},
    {"left eye only (pure red)", 0x00C80000u, 0xC8C8C8u, 0x000000u, 0xC80000u, 0x0000C8u},
    {"right eye only (pure blue)", 0x7F00005Au, 0x000000u, 0x5A5A5Au, 0x005A5Au, 0x5A0000u},
    {"both eyes, different levels", 0x00C8005Au, 0xC8C8C8u, 0x5A5A5Au, 0xC85A5Au, 0x5A00C8u},
    {"green overlay", 0x0000B400u, 0x00B400u, 0x00B400u, 0xB4B400u, 0x00B400u},
    {"white overlay", 0x00FFFFFFu, 0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu},
    {"grey overlay", 0xFF4D4D4Du, 0x4D4D4Du, 0x4D4D4Du, 0x4D4D4Du, 0x4D4D4Du},
    // w = 30, green layer 170: the left eye's green saturates at 255.
    {"green over both eyes", 0x0064C81Eu, 0x64FF64u, 0x1EC81Eu, 0xFFC81Eu, 0x1EC864u},
    // w = 40 = g: no green layer, the grey part counts in both eyes' levels.
    {"dim green under both eyes", 0x0078283Cu, 0x787878u, 0x3C3C3Cu, 0x783C3Cu, 0x3C2878u},
    {"green over the left eye", 0x00501E00u, 0x506E50u, 0x001E00u, 0x6E1E00u, 0x001E50u},
};
constexpr int EyeCaseCount = sizeof EyeCases / sizeof EyeCases[0];

// Frame pixel (x, y) is case (x / 2 + 3 * (y / 2)) mod count: pixel pairs and row pairs are
// equal, so the squeezed modes show the cases themselves.
int CaseAt(int x, int y) {
    return (x / 2 + 3 * (y / 2)) % EyeCaseCount;
}

std::vector<Pixel> CaseFrame() {
    std::vector<Pixel> frame(ScreenPixels);
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            frame[y * ScreenWidth + x] = EyeCases[CaseAt(x, y)].Frame;
    return frame;
}

// What a mode's picture holds at (x, y), from the case table.
Pixel Expected(StereoMode mode, int x, int y) {
    constexpr int W = ScreenWidth, H = ScreenHeight;
    switch (mode) {
    case StereoMode::RedBlue:
        return EyeCases[CaseAt(x, y)].Frame;
    case StereoMode::RedCyan:
        return EyeCases[CaseAt(x, y)].RedCyan;
    case StereoMode::Swap:
        return EyeCases[CaseAt(x, y)].Swap;
    case StereoMode::Mono:
        return EyeCases[CaseAt(x, y)].Left;
    case StereoMode::Sbs:
        return x < W ? EyeCases[CaseAt(x, y)].Left : EyeCases[CaseAt(x - W, y)].Right;
    case StereoMode::SbsHalf:
        return x < W / 2 ? EyeCases[CaseAt(2 * x, y)].Left
                         : EyeCases[CaseAt(2 * (x - W / 2), y)].Right;
    case StereoMode::Tb:
        return y < H ? EyeCases[CaseAt(x, y)].Left : EyeCases[CaseAt(x, y - H)].Right;
    case StereoMode::TbHalf:
        return y < H / 2 ? EyeCases[CaseAt(x, 2 * y)].Left
                         : EyeCases[CaseAt(x, 2 * (y - H / 2))].Right;
    case StereoMode::Rows:
        return y % 2 == 0 ? EyeCases[CaseAt(x, y / 2)].Left : EyeCases[CaseAt(x, y / 2)].Right;
    case StereoMode::Columns:
        return x % 2 == 0 ? EyeCases[CaseAt(x / 2, y)].Left : EyeCases[CaseAt(x / 2, y)].Right;
    case StereoMode::Checker:
        return (x + y) % 2 == 0 ? EyeCases[CaseAt(x / 2, y)].Left
                                : EyeCases[CaseAt(x / 2, y)].Right;
    case StereoMode::RedCyanDubois:
    case StereoMode::GreenMagenta:
    case StereoMode::AmberBlue:
        break; // AnaglyphsFollowTheirMatrices
    }
    return 0;
}

bool IsLeastSquares(StereoMode mode) {
    return mode == StereoMode::RedCyanDubois || mode == StereoMode::GreenMagenta ||
           mode == StereoMode::AmberBlue;
}

const StereoMode AllModes[] = {
    StereoMode::RedBlue,       StereoMode::RedCyan,      StereoMode::Swap,      StereoMode::Sbs,
    StereoMode::SbsHalf,       StereoMode::Tb,           StereoMode::TbHalf,    StereoMode::Mono,
    StereoMode::RedCyanDubois, StereoMode::GreenMagenta, StereoMode::AmberBlue, StereoMode::Rows,
    StereoMode::Columns,       StereoMode::Checker};

using Composer = StereoPicture (*)(StereoMode, const Pixel*, Pixel*, StereoArrangement);
const Composer Composers[] = {StereoComposeScalar, StereoComposeSse2, StereoCompose};

TEST(StereoOutput, EveryModeLaysOutTheEyesOfKnownPixels) {
    const std::vector<Pixel> frame = CaseFrame();
    std::vector<Pixel> out(StereoOutputCapacity);
    for (Composer compose : Composers)
        for (StereoMode mode : AllModes) {
            const StereoPicture picture =
                compose(mode, frame.data(), out.data(), StereoArrangement::Rows);
            ASSERT_EQ(picture.Width, StereoWidth(mode));
            ASSERT_EQ(picture.Height, StereoHeight(mode));
            if (IsLeastSquares(mode)) continue;
            int mismatches = 0;
            std::string first;
            for (int y = 0; y < picture.Height; ++y)
                for (int x = 0; x < picture.Width; ++x) {
                    const Pixel got = picture.Pixels[y * picture.Width + x];
                    const Pixel want = Expected(mode, x, y);
                    if (got != want && mismatches++ == 0)
                        first = "(" + std::to_string(x) + ", " + std::to_string(y) + "), " +
                                EyeCases[CaseAt(x % ScreenWidth, y % ScreenHeight)].Kind;
                }
            EXPECT_EQ(mismatches, 0) << StereoModeName(mode) << ": first at " << first;
        }
}

TEST(StereoOutput, RedBlueIsTheFrameItselfBitForBit) {
    std::vector<Pixel> frame = CaseFrame();
    frame[12345] = 0x12345678u; // alpha and all
    const std::vector<Pixel> before = frame;
    std::vector<Pixel> out(StereoOutputCapacity, 0xDEADBEEFu);
    for (Composer compose : Composers) {
        const StereoPicture picture =
            compose(StereoMode::RedBlue, frame.data(), out.data(), StereoArrangement::Tiles);
        EXPECT_EQ(picture.Pixels, frame.data());
        EXPECT_EQ(picture.Width, ScreenWidth);
        EXPECT_EQ(picture.Height, ScreenHeight);
        EXPECT_EQ(frame, before);
        EXPECT_EQ(out[0], 0xDEADBEEFu); // nothing written
    }
}

// Tiles of a 1280-wide mode (sbs, columns, checker): its left half as a 640x480 picture, then
// its right half; the same pixels as Rows. Every other mode ignores the arrangement.
TEST(StereoOutput, WideTilesHoldEachHalfWhole) {
    const std::vector<Pixel> frame = CaseFrame();
    std::vector<Pixel> rows(StereoOutputCapacity), tiles(StereoOutputCapacity);
    for (Composer compose : Composers)
        for (StereoMode mode : AllModes) {
            if (mode == StereoMode::RedBlue) continue;
            const StereoPicture a =
                compose(mode, frame.data(), rows.data(), StereoArrangement::Rows);
            const StereoPicture b =
                compose(mode, frame.data(), tiles.data(), StereoArrangement::Tiles);
            ASSERT_EQ(a.Width * a.Height, b.Width * b.Height);
            if (StereoWidth(mode) == ScreenWidth) {
                EXPECT_EQ(std::memcmp(a.Pixels, b.Pixels, std::size_t(a.Width) * a.Height * 4), 0)
                    << StereoModeName(mode);
                continue;
            }
            for (int half = 0; half < 2; ++half)
                for (int y = 0; y < ScreenHeight; ++y)
                    ASSERT_EQ(std::memcmp(&tiles[half * ScreenPixels + y * ScreenWidth],
                                          &rows[y * 2 * ScreenWidth + half * ScreenWidth],
                                          ScreenWidth * sizeof(Pixel)),
                              0)
                        << StereoModeName(mode) << " half " << half << " row " << y;
        }
}

// The squeezed modes average neighbours byte by byte, halves rounded up.
TEST(StereoOutput, SqueezedModesAverageThePairs) {
    std::vector<Pixel> frame(ScreenPixels);
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            // Red 200 or 101 by column, blue 10 or 0 by row; green overlay 7 on odd rows.
            frame[y * ScreenWidth + x] =
                (x % 2 == 0 ? 200u : 101u) << 16 | (y % 2 == 0 ? 10u : 0u) | (y % 2) * 7u << 8;
    std::vector<Pixel> out(StereoOutputCapacity);
    for (Composer compose : Composers) {
        // Side by side: row 0 (no green): left (200 + 101 + 1) / 2 = 151 grey; right 10 grey.
        // Row 1 (green 7, blue 0): left (200, 207, 200) and (101, 108, 101), right (0, 7, 0).
        compose(StereoMode::SbsHalf, frame.data(), out.data(), StereoArrangement::Rows);
        EXPECT_EQ(out[5], 0x979797u);
        EXPECT_EQ(out[320 + 5], 0x0A0A0Au);
        EXPECT_EQ(out[640 + 5], 0x979E97u); // green (207 + 108 + 1) / 2 = 158
        EXPECT_EQ(out[640 + 320 + 5], 0x000700u);
        // Top and bottom: column 0 (red 200): rows 0 and 1 give left (200, 200, 200) and
        // (200, 207, 200) -> (200, 204, 200); right (10, 10, 10) and (0, 7, 0) -> (5, 9, 5).
        compose(StereoMode::TbHalf, frame.data(), out.data(), StereoArrangement::Rows);
        EXPECT_EQ(out[7 * 640 + 0], 0xC8CCC8u);
        EXPECT_EQ(out[(240 + 7) * 640 + 0], 0x050905u);
    }
}

// The least-squares anaglyphs: every channel within one level of the published matrix in
// exact arithmetic over the eyes of each known pixel (the 2.14 coefficients and the rounding
// account for the level), and worked values: white stays white in red-cyan; an overlay
// reaches both filters of each pair of glasses (both eyes see it), except a pure green one
// behind amber-blue's blue filter; one eye's picture alone reaches mainly its own filter.
TEST(StereoOutput, AnaglyphsFollowTheirMatrices) {
    const std::vector<Pixel> frame = CaseFrame();
    std::vector<Pixel> out(StereoOutputCapacity);
    const auto channel = [](Pixel p, int c) {
        return static_cast<int>((p >> (16 - 8 * c)) & 0xFF);
    };
    for (Composer compose : Composers)
        for (int m = 0; m < 3; ++m) {
            const StereoMode mode =
                static_cast<StereoMode>(static_cast<int>(StereoMode::RedCyanDubois) + m);
            const StereoAnaglyphMatrix& matrix = StereoAnaglyphMatrices[m];
            compose(mode, frame.data(), out.data(), StereoArrangement::Rows);
            for (int i = 0; i < EyeCaseCount; ++i) {
                const EyeCase& e = EyeCases[i];
                const Pixel got = out[2 * i]; // row 0: case (x / 2) at x
                for (int c = 0; c < 3; ++c) {
                    double sum = 0;
                    for (int k = 0; k < 3; ++k)
                        sum += matrix.Left[c][k] * channel(e.Left, k) +
                               matrix.Right[c][k] * channel(e.Right, k);
                    const double want = std::clamp(sum, 0.0, 255.0);
                    EXPECT_NEAR(channel(got, c), want, 1.0)
                        << StereoModeName(mode) << ", " << e.Kind << ", channel " << c;
                }
                EXPECT_EQ(got >> 24, 0u) << StereoModeName(mode) << ", " << e.Kind;
            }
        }
    // Case 5 is white in both eyes; case 4 the green overlay; case 1 the left eye alone.
    StereoCompose(StereoMode::RedCyanDubois, frame.data(), out.data(), StereoArrangement::Rows);
    EXPECT_EQ(out[2 * 5], 0xFFFFFFu);
    const Pixel overlay = out[2 * 4], leftOnly = out[2 * 1];
    EXPECT_GT(channel(overlay, 0), 60) << "the red filter's eye sees the overlay";
    EXPECT_GT(channel(overlay, 1), 60) << "the cyan filter's eye sees the overlay";
    EXPECT_GT(channel(leftOnly, 0), 150);
    EXPECT_EQ(channel(leftOnly, 1), 0);
    StereoCompose(StereoMode::GreenMagenta, frame.data(), out.data(), StereoArrangement::Rows);
    EXPECT_GT(channel(out[2 * 4], 1), 60) << "green filter";
    EXPECT_GT(channel(out[2 * 4], 0) + channel(out[2 * 4], 2), 60) << "magenta filter";
    StereoCompose(StereoMode::AmberBlue, frame.data(), out.data(), StereoArrangement::Rows);
    // Amber-blue: a grey overlay reaches both filters; a pure green one the amber filter only
    // (the matrix gives blue about 1% of it: the README says so).
    EXPECT_GT(channel(out[2 * 6], 0), 60) << "amber filter, grey overlay";
    EXPECT_GT(channel(out[2 * 6], 2), 60) << "blue filter, grey overlay";
    EXPECT_GT(channel(out[2 * 4], 1), 60) << "amber filter, green overlay";
    EXPECT_LT(channel(out[2 * 4], 2), 8) << "blue filter, green overlay";
}

std::vector<Pixel> RandomFrame(std::uint32_t seed) {
    // Bytes from a mix of edge values and noise, so that equal channels, zeros and
    // saturation all occur often.
    static const std::uint8_t edges[] = {0, 1, 2, 127, 128, 200, 254, 255};
    std::vector<Pixel> frame(ScreenPixels);
    std::uint32_t s = seed;
    for (Pixel& p : frame) {
        Pixel v = 0;
        for (int byte = 0; byte < 4; ++byte) {
            s = s * 1664525u + 1013904223u;
            const std::uint32_t r = s >> 8;
            const std::uint8_t b =
                (r & 1) ? edges[(r >> 1) & 7] : static_cast<std::uint8_t>(r >> 4);
            v |= Pixel(b) << (8 * byte);
        }
        p = v;
    }
    return frame;
}

TEST(StereoOutput, Sse2MatchesScalarOnRandomFrames) {
    std::vector<Pixel> scalar(StereoOutputCapacity), vector(StereoOutputCapacity);
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        const std::vector<Pixel> frame = RandomFrame(seed);
        for (StereoMode mode : AllModes)
            for (StereoArrangement arrangement :
                 {StereoArrangement::Rows, StereoArrangement::Tiles}) {
                std::fill(scalar.begin(), scalar.end(), 0x01010101u);
                std::fill(vector.begin(), vector.end(), 0x01010101u);
                const StereoPicture a =
                    StereoComposeScalar(mode, frame.data(), scalar.data(), arrangement);
                const StereoPicture b =
                    StereoComposeSse2(mode, frame.data(), vector.data(), arrangement);
                ASSERT_EQ(a.Width, b.Width);
                ASSERT_EQ(a.Height, b.Height);
                ASSERT_EQ(std::memcmp(a.Pixels, b.Pixels,
                                      static_cast<std::size_t>(a.Width) * a.Height * 4),
                          0)
                    << StereoModeName(mode) << " seed " << seed;
                EXPECT_EQ(scalar, vector) << StereoModeName(mode) << ": bytes past the picture";
            }
    }
}

TEST(StereoOutput, ModeNamesSizesAndCycle) {
    struct ModeCase {
        const char* Name;
        StereoMode Mode;
        int Width, Height, Tiles;
    };
    const ModeCase cases[] = {
        {"red-blue", StereoMode::RedBlue, 640, 480, 1},
        {"red-cyan", StereoMode::RedCyan, 640, 480, 1},
        {"swap", StereoMode::Swap, 640, 480, 1},
        {"sbs", StereoMode::Sbs, 1280, 480, 2},
        {"sbs-half", StereoMode::SbsHalf, 640, 480, 1},
        {"tb", StereoMode::Tb, 640, 960, 2},
        {"tb-half", StereoMode::TbHalf, 640, 480, 1},
        {"mono", StereoMode::Mono, 640, 480, 1},
        {"red-cyan-dubois", StereoMode::RedCyanDubois, 640, 480, 1},
        {"green-magenta", StereoMode::GreenMagenta, 640, 480, 1},
        {"amber-blue", StereoMode::AmberBlue, 640, 480, 1},
        {"rows", StereoMode::Rows, 640, 960, 2},
        {"columns", StereoMode::Columns, 1280, 480, 2},
        {"checker", StereoMode::Checker, 1280, 480, 2},
    };
    StereoMode cycled = StereoMode::RedBlue;
    for (const ModeCase& c : cases) {
        StereoMode parsed = StereoMode::Mono;
        EXPECT_TRUE(ParseStereoMode(c.Name, parsed)) << c.Name;
        EXPECT_EQ(parsed, c.Mode) << c.Name;
        EXPECT_STREQ(StereoModeName(c.Mode), c.Name);
        EXPECT_EQ(StereoWidth(c.Mode), c.Width) << c.Name;
        EXPECT_EQ(StereoHeight(c.Mode), c.Height) << c.Name;
        EXPECT_EQ(StereoTileCount(c.Mode), c.Tiles) << c.Name;
        EXPECT_LE(c.Width * c.Height, StereoOutputCapacity);
        EXPECT_EQ(cycled, c.Mode) << "the cycle order";
        cycled = NextStereoMode(cycled);
    }
    EXPECT_EQ(cycled, StereoMode::RedBlue) << "checker is followed by red-blue";
    for (const char* bad : {"", "RED-BLUE", "sbs ", "side-by-side", "3d"}) {
        StereoMode parsed = StereoMode::Tb;
        EXPECT_FALSE(ParseStereoMode(bad, parsed)) << bad;
        EXPECT_EQ(parsed, StereoMode::Tb) << bad;
    }
}

} // namespace
