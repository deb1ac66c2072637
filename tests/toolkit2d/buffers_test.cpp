// Buffer operations: fades and cross-fades (SSE2 against the scalar reference), the random
// generator, the saturating-add table, texture scroll, lines and the green blur.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "toolkit2d/buffers.h"

namespace {

// Fills a work-size buffer from a linear congruential sequence. The same seed gives the same
// pixels, so a failure repeats exactly. The low bits of such a sequence have short periods (bit 0
// merely alternates), so the shift and XOR mix higher bits into them.
std::vector<Pixel> RandomPixels(std::uint32_t seed) {
    std::vector<Pixel> pixels(WorkPixels);
    std::uint32_t s = seed;
    for (Pixel& p : pixels) {
        s = s * 1664525u + 1013904223u;
        p = s ^ (s >> 13);
    }
    return pixels;
}

// Each byte of a pixel is multiplied by the factor byte at the same place and shifted right by 8.
// Full factor therefore still darkens: 255 * 255 >> 8 = 254, or 0xFE. The factor's top byte is 0
// here, which clears alpha.
TEST(FadeBuffer, SoleByteFormula) {
    std::vector<Pixel> white(WorkPixels, 0xFFFFFFFFu);
    FadeBuffer(white.data(), 255 * 0x010101u);
    EXPECT_EQ(white[0], 0x00FEFEFEu);
    EXPECT_EQ(white[WorkPixels - 1], 0x00FEFEFEu);
    std::vector<Pixel> any = RandomPixels(3);
    // A zero factor clears all four bytes, alpha included, whatever the pixels held.
    FadeBuffer(any.data(), 0);
    for (Pixel p : any)
        ASSERT_EQ(p, 0u);
    std::vector<Pixel> one(WorkPixels, 0x80402010u);
    FadeBuffer(one.data(), 0xCACACACAu);
    // 0x80 * 0xCA >> 8 = 0x65, 0x40 -> 0x32, 0x20 -> 0x19, 0x10 -> 0x0C
    EXPECT_EQ(one[7], 0x6532190Cu);
}

TEST(FadeBuffer, Sse2MatchesScalarOnEveryLevel) {
    for (int level = 0; level < 256; ++level) {
        std::vector<Pixel> scalar = RandomPixels(std::uint32_t(level)), vector = scalar;
        // Alpha gets the opposite factor to the colours: level 0 gives 0xFF000000, level 127 gives
        // 0x807F7F7F. The two are never equal, since level = 255 - level has no whole solution, so
        // a version that mixed up the alpha and colour lanes would show.
        const Pixel factor = Pixel(level) * 0x010101u | (Pixel(255 - level) << 24);
        FadeBufferScalar(scalar.data(), factor);
        FadeBufferSse2(vector.data(), factor);
        ASSERT_EQ(scalar, vector) << "level " << level;
    }
}

// The argument order is level, output, b, a. The result moves from a towards b by floor((b - a) *
// level / 256) per colour byte, and alpha comes from a. At level 128 from 0 to 255 that is
// floor(127.5) = 127, with a's alpha 0x12 kept.
TEST(CrossFadeBuffers, LevelZeroCopiesAAndLevel128Halves) {
    std::vector<Pixel> a = RandomPixels(1), b = RandomPixels(2), out(WorkPixels);
    CrossFadeBuffers(0, out.data(), b.data(), a.data());
    EXPECT_EQ(out, a); // alpha included
    std::vector<Pixel> black(WorkPixels, 0x12000000u), white(WorkPixels, 0xFFFFFFFFu);
    CrossFadeBuffers(128, out.data(), white.data(), black.data());
    EXPECT_EQ(out[0], 0x127F7F7Fu);
    // From 255 down to 0 at level 128: 255 + floor(-255 * 128 / 256) = 127 as well.
    CrossFadeBuffers(128, out.data(), black.data(), white.data());
    EXPECT_EQ(out[0], 0xFF7F7F7Fu);
}

// Level 255 weighs b by 255/256, and the floor makes the two directions differ. Rising from 0 to
// 255 gives floor(254.004) = 254, one short; falling from 255 to 0 gives 255 + floor(-254.004) =
// 0, which reaches b.
TEST(CrossFadeBuffers, LevelMaxFallsShortOfBByAtMostOne) {
    std::vector<Pixel> a = RandomPixels(5), b = RandomPixels(6), out(WorkPixels);
    CrossFadeBuffers(255, out.data(), b.data(), a.data());
    // Only the three colour bytes are compared with b, because alpha is carried over from a and
    // need not be near b's.
    for (int i = 0; i < WorkPixels; ++i)
        for (int shift = 0; shift < 24; shift += 8) {
            const int ca = (a[i] >> shift) & 255, cb = (b[i] >> shift) & 255,
                      co = (out[i] >> shift) & 255;
            ASSERT_LE(std::abs(co - cb), 1);
            // The result must also lie between the two inputs, so a rounding step past either end
            // fails even when it is within one of b.
            ASSERT_TRUE((co >= std::min(ca, cb)) && (co <= std::max(ca, cb)));
        }
}

TEST(CrossFadeBuffers, Sse2MatchesScalarAndMayWriteIntoItsInputs) {
    for (int level = 0; level < 256; ++level) {
        // Odd seeds for a and even ones for b, so no level compares a picture with itself or
        // reuses one from another level.
        const std::vector<Pixel> a = RandomPixels(std::uint32_t(level) * 2 + 1),
                                 b = RandomPixels(std::uint32_t(level) * 2 + 2);
        std::vector<Pixel> scalar(WorkPixels), vector(WorkPixels);
        CrossFadeBuffersScalar(std::uint8_t(level), scalar.data(), b.data(), a.data());
        CrossFadeBuffersSse2(std::uint8_t(level), vector.data(), b.data(), a.data());
        ASSERT_EQ(scalar, vector) << "level " << level;
        std::vector<Pixel> intoA = a, intoB = b;
        // The output is first a itself, then b itself. Both must equal the result written to a
        // separate buffer, so an implementation may not read an input pixel again after writing
        // its place.
        CrossFadeBuffers(std::uint8_t(level), intoA.data(), b.data(), intoA.data());
        CrossFadeBuffers(std::uint8_t(level), intoB.data(), intoB.data(), a.data());
        ASSERT_EQ(intoA, scalar);
        ASSERT_EQ(intoB, scalar);
    }
}

// The generator's state is shared, so the seed is set before each sequence and does not depend on
// earlier draws. The first values fit state = state * 134775813 + 1 modulo 2^32: 0 gives 1, and 1
// gives 134775814.
TEST(Random, SequenceFromSeedZero) {
    Random.RandomSeed = 0;
    const std::uint32_t expected[] = {1, 134775814, 3698175007u, 870078620, 1172187917};
    for (std::uint32_t e : expected)
        EXPECT_EQ(NextRandom(), e);
    // Rewinding makes the bounded draws use the same five states as above. Each is the high half
    // of state * bound: 134775814 * 256 / 2^32 = 8.03, so 8. A bound of 0 gives 0.
    Random.RandomSeed = 0;
    const std::uint32_t below[] = {0, 8, 220, 51, 69};
    for (std::uint32_t e : below)
        EXPECT_EQ(RandomBelow(256), e);
    EXPECT_EQ(RandomBelow(0), 0u);
}

// The index is one addend * 256 plus the other, and the table must be built before it is read. 200
// + 56 = 256 is the smallest sum that no longer fits in a byte, so it checks the exact point where
// saturation starts.
TEST(SaturatingAddTable, AddsAndSaturates) {
    BuildSaturatingAddTable();
    EXPECT_EQ(SaturatingAddTable[0], 0);
    EXPECT_EQ(SaturatingAddTable[100 * 256 + 55], 155);
    EXPECT_EQ(SaturatingAddTable[200 * 256 + 56], 255);
    EXPECT_EQ(SaturatingAddTable[255 * 256 + 255], 255);
}

// ClearScreenBands zeroes exactly rows 0..39 and 440..479; ClearScreenBuffer every row.
TEST(ClearScreen, BandsOnlyOrTheWholeBuffer) {
    std::vector<Pixel> screen(ScreenPixels);
    // The clearing functions work on the shared ScreenBuffer pointer, so it is aimed at a local
    // buffer for this test and put back before that buffer is freed.
    Pixel* const kept = Buffers.ScreenBuffer;
    Buffers.ScreenBuffer = screen.data();
    for (bool bandsOnly : {true, false}) {
        // Refilled for each pass, otherwise the bands zeroed by the first pass would already be 0
        // in the second.
        screen.assign(ScreenPixels, 0x12345678u);
        bandsOnly ? ClearScreenBands() : ClearScreenBuffer();
        for (int y = 0; y < ScreenHeight; ++y) {
            const bool band = y < 40 || y > 439;
            const Pixel expected = band || !bandsOnly ? 0u : 0x12345678u;
            for (int x = 0; x < ScreenWidth; ++x)
                ASSERT_EQ(screen[y * ScreenWidth + x], expected) << x << "," << y;
        }
    }
    Buffers.ScreenBuffer = kept;
}

TEST(ScrollTexture, MovesRightAndDownWithWrapAround) {
    std::vector<Pixel> texture(TexturePixels), scratch(TexturePixels);
    // Each texel holds its own index, so any texel that lands in the wrong place is seen.
    for (int i = 0; i < TexturePixels; ++i)
        texture[i] = Pixel(i);
    Buffers.TextureScratch = scratch.data();
    std::vector<Pixel> original = texture;
    ScrollTexture(texture.data(), 0, 0);
    EXPECT_EQ(texture, original);
    ScrollTexture(texture.data(), 1, 0);
    EXPECT_EQ(texture[5 * 256 + 0], original[5 * 256 + 255]); // column 255 -> 0
    EXPECT_EQ(texture[5 * 256 + 1], original[5 * 256 + 0]);
    // The scrolls add up: the texture was already moved right by one, which is why old column 0 is
    // looked for in column 1.
    ScrollTexture(texture.data(), 0, 255); // dy = -1: row 0 -> row 255
    EXPECT_EQ(texture[255 * 256 + 1], original[0 * 256 + 0]);
    // Every texel (x, y) := old texel ((x - dx) mod 256, (y - dy) mod 256).
    for (const auto& [dx, dy] : {std::pair{0, 7}, {1, 1}, {6, 255}, {128, 3}, {255, 128}}) {
        // The copy is taken anew for each pair because the texture keeps its earlier scrolls.
        // Masking with 255 wraps negative coordinates: for dy = 7, row 0 comes from (0 - 7) & 255
        // = 249.
        std::vector<Pixel> before = texture;
        ScrollTexture(texture.data(), static_cast<std::uint8_t>(dx), static_cast<std::uint8_t>(dy));
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                ASSERT_EQ(texture[y * 256 + x], before[((y - dy) & 255) * 256 + ((x - dx) & 255)])
                    << dx << "," << dy << " at " << x << "," << y;
    }
    Buffers.TextureScratch = nullptr;
}

// The end points of a line and the points expected on the buffer. An empty list is read
// differently by the two tests that use it: the first takes it as the row (0,5) to (10,5), the
// second as nothing drawn.
struct LineCase {
    std::int16_t x1, y1, x2, y2;
    std::vector<std::pair<int, int>> points;
};

TEST(DrawLine, WalksAndSkipsOutsidePoints) {
    const LineCase cases[] = {
        {7, 9, 7, 9, {{7, 9}}},
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {-10, 5, 10, 5, {}},
        {318, 198, 322, 202, {{318, 198}, {319, 199}}},
    };
    RenderTarget = {WorkWidth, WorkHeight};
    std::vector<std::pair<int, int>> row;
    for (int x = 0; x <= 10; ++x)
        row.push_back({x, 5});
    for (const LineCase& c : cases) {
        std::vector<Pixel> buffer(WorkPixels, 0);
        DrawLine(c.x1, c.y1, c.x2, c.y2, 0xFFFFFFFFu, buffer.data());
        const auto& expected = c.points.empty() ? row : c.points;
        std::vector<Pixel> wanted(WorkPixels, 0);
        for (auto [x, y] : expected)
            wanted[y * WorkWidth + x] = 0xFFFFFFFFu;
        // Comparing whole buffers finds stray pixels as well as missing ones.
        EXPECT_EQ(buffer, wanted) << "line from " << c.x1 << "," << c.y1;
    }
}

// A target smaller than the buffer is its upper left corner: points are cut at the target's
// edges and land at their place in the buffer's rows of 320. A target larger than the buffer
// is cut to it: nothing lands beyond the buffer or wraps into the next row.
TEST(DrawLine, TheTargetCutsTheLineAndTheBufferRowsPlaceIt) {
    struct TargetCase {
        RenderTargetRecord target;
        LineCase line;
    };
    const TargetCase cases[] = {
        {{100, 60}, {95, 10, 105, 10, {{95, 10}, {96, 10}, {97, 10}, {98, 10}, {99, 10}}}},
        {{100, 60}, {50, 57, 50, 65, {{50, 57}, {50, 58}, {50, 59}}}},
        {{100, 60}, {97, 57, 103, 63, {{97, 57}, {98, 58}, {99, 59}}}},
        {{100, 60}, {120, 10, 130, 10, {}}},
        {{640, 480}, {317, 5, 330, 5, {{317, 5}, {318, 5}, {319, 5}}}},
        {{640, 480}, {5, 197, 5, 260, {{5, 197}, {5, 198}, {5, 199}}}},
    };
    for (const TargetCase& c : cases) {
        RenderTarget = c.target;
        // Twice the buffer, so that a point placed beyond it shows instead of overrunning.
        std::vector<Pixel> buffer(2 * WorkPixels, 0);
        const LineCase& l = c.line;
        DrawLine(l.x1, l.y1, l.x2, l.y2, 0xFFFFFFFFu, buffer.data());
        // Without the cut to the buffer, x = 320 in row 5 would fall on index 1920, the start of
        // row 6, and row 200 on the first pixel of the second half. Both would differ from this
        // picture.
        std::vector<Pixel> wanted(2 * WorkPixels, 0);
        for (auto [x, y] : l.points)
            wanted[y * WorkWidth + x] = 0xFFFFFFFFu;
        EXPECT_EQ(buffer, wanted) << "line from " << l.x1 << "," << l.y1 << " on " << c.target.Width
                                  << "x" << c.target.Height;
    }
    RenderTarget = {WorkWidth, WorkHeight};
}

namespace {

// The line as the rule walks it: every step from one end to the other, 16-bit coordinates,
// each point inside the target drawn.
void WalkLineStepByStep(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                        Pixel colour, Pixel* buffer) {
    // Differences are taken as int because they can reach 65535, which 16 bits cannot hold.
    const int dx = x2 - x1, dy = y2 - y1;
    const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    const int adx = std::abs(dx), ady = std::abs(dy);
    const int longSide = std::max(adx, ady), shortSide = std::min(adx, ady);
    // A straight step follows the longer axis. When both sides are equal each step is diagonal, so
    // the choice made here does not matter.
    const int straightX = ady < adx ? sx : 0, straightY = ady < adx ? 0 : sy;
    // Starting at half the long side centres the diagonal steps, and acc stays in 0..longSide-1
    // between steps. From (0,0) to (3,1) it starts at 1, becomes 2 (straight), then 3 (diagonal,
    // back to 0), then 1, giving (0,0), (1,0), (2,1), (3,1).
    int acc = longSide / 2;
    std::int16_t x = x1, y = y1;
    // Both ends are drawn, so there are longSide + 1 points. A line of length 0 runs once and
    // draws its single point.
    for (int step = 0; step <= longSide; ++step) {
        // The target decides what is drawn, but rows are placed by the buffer's width. This needs
        // a target no larger than the buffer, as both targets of the test below are.
        if (x >= 0 && x < RenderTarget.Width && y >= 0 && y < RenderTarget.Height)
            buffer[y * WorkWidth + x] = colour;
        acc += shortSide;
        const bool diagonal = acc >= longSide;
        acc -= diagonal ? longSide : 0;
        // The move after the last point may pass 32767 and wrap, but the loop has ended by then
        // and nothing is drawn there.
        x = static_cast<std::int16_t>(x + (diagonal ? sx : straightX));
        y = static_cast<std::int16_t>(y + (diagonal ? sy : straightY));
    }
}

} // namespace

// Lines that start, end or pass far outside (the walk skips to the target in closed form),
// in every direction, against the step-by-step walk; also on a target smaller than the
// buffer.
TEST(DrawLine, FarLinesDrawWhatTheStepByStepWalkDraws) {
    std::uint32_t seed = 5;
    // Gives a value from low to high, both included. The shift drops the weakest low bits before
    // the remainder is taken.
    const auto next = [&seed](int low, int high) {
        seed = seed * 1103515245u + 12345u;
        return low + static_cast<int>((seed >> 4) % static_cast<std::uint32_t>(high - low + 1));
    };
    struct Line {
        int x1, y1, x2, y2;
    };
    std::vector<Line> lines = {{-32768, -32768, 32767, 32767}, {32767, 100, -32768, 100},
                               {160, -32768, 160, 32767},      {-5, -5, -5, -5},
                               {319, 199, 319, 199},           {-20000, 50, 20000, 51},
                               {400, -300, -100, 500},         {0, 0, 0, 0}};
    for (int i = 0; i < 3000; ++i) {
        // The range cycles through the full 16-bit span, lines mostly far outside, and lines
        // around the buffer's own size.
        const int range = i % 3 == 0 ? 32767 : i % 3 == 1 ? 2000 : 400;
        // Braces evaluate the calls from left to right, so the same lines arise on every run.
        lines.push_back(
            {next(-range, range), next(-range, range), next(-range, range), next(-range, range)});
        // Nearly along an axis, entering or leaving across an edge on a diagonal step.
        const int x = next(-400, 400), y = next(-10, 210), along = next(-600, 600);
        const int across = next(-6, 6);
        lines.push_back({x, y, x + along, y + across});
        // The same line with x and y exchanged, so steep lines are tried as often as flat ones.
        lines.push_back({y, x, y + across, x + along});
    }
    for (const RenderTargetRecord target : {RenderTargetRecord{WorkWidth, WorkHeight}, {100, 60}}) {
        RenderTarget = target;
        for (const Line& l : lines) {
            const auto at = [](int v) { return static_cast<std::int16_t>(v); };
            std::vector<Pixel> got(WorkPixels, 0), wanted(WorkPixels, 0);
            DrawLine(at(l.x1), at(l.y1), at(l.x2), at(l.y2), 0xFF00FF00u, got.data());
            WalkLineStepByStep(at(l.x1), at(l.y1), at(l.x2), at(l.y2), 0xFF00FF00u, wanted.data());
            ASSERT_EQ(got, wanted)
                << l.x1 << "," << l.y1 << " to " << l.x2 << "," << l.y2 << " on " << target.Width;
        }
    }
    RenderTarget = {WorkWidth, WorkHeight};
}

TEST(BlurGreen, EvenGreenStaysAndChangesCarryDownRight) {
    RenderTarget = {WorkWidth, WorkHeight};
    std::vector<Pixel> even(WorkPixels, 0x11802233u);
    BlurGreen(even.data());
    EXPECT_EQ(even, std::vector<Pixel>(WorkPixels, 0x11802233u));

    std::vector<Pixel> spot(WorkPixels, 0x000000FFu);
    // Only the corner has green, and its differing blue must not leak into other pixels. The blur
    // works in place, left to right: 255 / 8 = 31 at (1,1), then 31 / 8 = 3 at (2,1). A blur
    // reading only old values would leave (2,1) at 0, as the corner is not its neighbour.
    spot[0] = 0x0000FF00u | 0x12; // corner: never rewritten, but read
    BlurGreen(spot.data());
    EXPECT_EQ(spot[0], 0x0000FF12u);
    // (1,1): neighbours hold 255 once -> 31; (2,1) then sees (1,1)'s new 31 -> 3.
    EXPECT_EQ((spot[1 * WorkWidth + 1] >> 8) & 0xFF, 31u);
    EXPECT_EQ((spot[1 * WorkWidth + 2] >> 8) & 0xFF, 3u);
    EXPECT_EQ(spot[1 * WorkWidth + 1] & 0xFFFF00FFu, 0x000000FFu); // other bytes untouched
}

// The row-at-a-time blur against the pixel-by-pixel reference: random greens, and targets
// smaller than the buffer, where the rows and columns past the target stay as they are.
TEST(BlurGreen, EqualsTheReferenceBitForBit) {
    // A 3x3 target has a single pixel with all eight neighbours inside it; 2x5 and 1x1 have none.
    // These try the row loops at their smallest bounds, and a width one short of the buffer's
    // shows a mix-up of target width and row length.
    const RenderTargetRecord targets[] = {
        {WorkWidth, WorkHeight}, {3, 3}, {2, 5}, {WorkWidth - 1, 17}, {1, 1}};
    std::uint32_t seed = 99;
    std::vector<Pixel> picture(WorkPixels);
    for (Pixel& p : picture)
        p = seed = seed * 1664525u + 1013904223u;
    for (const RenderTargetRecord& target : targets) {
        RenderTarget = target;
        std::vector<Pixel> fast = picture, reference = picture;
        BlurGreen(fast.data());
        BlurGreenReference(reference.data());
        EXPECT_EQ(fast, reference) << target.Width << "x" << target.Height;
    }
    // RenderTarget is shared with the other tests, so the full work size is set again.
    RenderTarget = {WorkWidth, WorkHeight};
}

} // namespace
