// rasterizer_test.cpp - ModulateTable, the span table, DrawTriangle's rows and columns,
// the per-pixel operations, and the closed-form row skip against a row-by-row walk.
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine3d/camera.h"
#include "engine3d/fixedmath.h"
#include "engine3d/rasterizer.h"
#include "engine3d/spans.h"
#include "enginetest.h"

namespace {

// The default colour 255 leaves a texel's colour unchanged when shading, since t * 255 / 255 = t,
// and the default depth 0 is the nearest. The two lanes after v stay 0.
RasterVertex Corner(std::int32_t x, std::int32_t y, std::uint8_t u = 0, std::uint8_t v = 0,
                    std::uint8_t red = 255, std::uint8_t green = 255, std::uint8_t blue = 255,
                    std::uint8_t depth = 0) {
    return {x, y, {u, v, 0, 0, red, green, blue, depth}};
}

// The coordinates are not checked, so callers must stay inside the picture.
Pixel At(const TestPicture& picture, int x, int y) {
    return picture.Pixels[static_cast<std::size_t>(y) * WorkWidth + x];
}

// Columns of row y that differ from the fill, as [first, last + 1); {-1, -1} when none.
std::pair<int, int> DrawnColumns(const TestPicture& picture, int y, Pixel fill = BlackEmpty) {
    // Looks only for the outermost changed pixels: a gap between them goes unnoticed, and a pixel
    // drawn in the fill colour counts as not drawn.
    int first = -1, last = -1;
    for (int x = 0; x < WorkWidth; ++x) {
        if (At(picture, x, y) != fill) {
            if (first < 0) first = x;
            last = x;
        }
    }
    return first < 0 ? std::make_pair(-1, -1) : std::make_pair(first, last + 1);
}

// Compares against the default fill, so it is meant for pictures made with that fill.
int DrawnRows(const TestPicture& picture) {
    int rows = 0;
    for (int y = 0; y < WorkHeight; ++y) {
        rows += DrawnColumns(picture, y).first >= 0 ? 1 : 0;
    }
    return rows;
}

// A texture whose texel (u, v) is 0xAA000000 | u << 16 | v << 8 | 0x11.
std::vector<Pixel> CoordinateTexture() {
    std::vector<Pixel> texture(TexturePixels);
    for (int v = 0; v < 256; ++v) {
        for (int u = 0; u < 256; ++u) {
            // A drawn pixel tells which texel it came from: u sits in bits 16 to 23 and v in bits
            // 8 to 15. The constant bits keep texel (0, 0) from being zero.
            texture[v * 256 + u] =
                0xAA000011u | static_cast<Pixel>(u) << 16 | static_cast<Pixel>(v) << 8;
        }
    }
    return texture;
}

} // namespace

// The rasterizer works on global state: RasterTarget says where to draw, and Rasterizer holds the
// current texture and span. Both refer to memory owned elsewhere, so setup points them at this
// fixture's picture and texture for every test. Making another test picture moves drawing to that
// one and also resets the span, which is why tests call SelectSpan after MakeTestPicture.
class RasterizerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StartEngineForTests();
        MakeTestPicture(Picture);
        Texture = CoordinateTexture();
        Rasterizer.CurrentTexture = Texture.data();
    }
    TestPicture Picture;
    std::vector<Pixel> Texture;
};

TEST(ModulateTable, HoldsTheTruncatedProduct) {
    // This test runs without the fixture, so it builds the table itself. An entry is found at
    // colour * 256 + texel.
    BuildModulateTable();
    EXPECT_EQ(ModulateTable[128 * 256 + 255], 128);
    for (int t = 0; t < 256; ++t) {
        EXPECT_EQ(ModulateTable[255 * 256 + t], t);
    }
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(ModulateTable[c * 256 + 0], 0);
        for (int t = 0; t < 256; ++t) {
            // Integer division cuts the fraction: 128 * 64 / 255 = 32.1 is stored as 32.
            ASSERT_EQ(ModulateTable[c * 256 + t], c * t / 255) << c << " " << t;
        }
    }
}

TEST_F(RasterizerTest, SpanTableFollowsTheModes) {
    for (int shading = 0; shading < 3; ++shading) {
        for (int texture = 0; texture < 2; ++texture) {
            for (int depth = 0; depth < 2; ++depth) {
                for (int additive = 0; additive < 2; ++additive) {
                    SpanFunction expected = additive       ? Rasterizer.Spans.Additive
                                            : depth        ? Rasterizer.Spans.TextureShadeDepth
                                            : shading == 0 ? Rasterizer.Spans.Texture
                                                           : Rasterizer.Spans.TextureShade;
                    SelectSpan(static_cast<std::uint8_t>(shading),
                               static_cast<std::uint8_t>(texture * 9),
                               static_cast<std::uint8_t>(depth * 3),
                               static_cast<std::uint8_t>(additive * 200));
                    EXPECT_EQ(Rasterizer.CurrentSpan, expected);
                    EXPECT_EQ(
                        Rasterizer.SpanTable[shading * 8 + texture * 4 + depth * 2 + additive],
                        expected);
                }
            }
        }
    }
    EXPECT_EQ(Rasterizer.Spans.TextureShadeDepth, ChooseSpanSet().TextureShadeDepth);
#if defined(VANTOREL_SSE2)
    EXPECT_NE(Rasterizer.Spans.TextureShadeDepth, ScalarSpans.TextureShadeDepth);
#endif
}

// A target of its own size: a triangle over the whole plane fills exactly its width x height
// pixels, row after row, and leaves the memory after them alone; the depth span is current
// again and the projection's depth range starts afresh.
TEST_F(RasterizerTest, SetRasterTargetMakesATargetOfItsOwnSize) {
    const int width = 100, height = 50;
    std::vector<Pixel> pixels(width * height * 3, BlackEmpty);
    Rasterizer.CurrentSpan = Rasterizer.Spans.Additive;
    Camera.DepthMin = -5;
    Camera.DepthMax = 7;
    SetRasterTarget(width, height, 32, pixels.data());
    EXPECT_EQ(RasterTarget.SizeBytes, width * height * 4);
    EXPECT_EQ(RasterTarget.BytesPerPixel, 4);
    EXPECT_EQ(Rasterizer.CurrentSpan, Rasterizer.Spans.TextureShadeDepth);
    EXPECT_EQ(Camera.DepthMin, 0);
    EXPECT_EQ(Camera.DepthMax, 0);
    SelectSpan(0, 1, 0, 0);
    DrawTriangle(Corner(-500, -500), Corner(2000, -500), Corner(-500, 2000));
    int drawn = 0, beyond = 0;
    for (int p = 0; p < static_cast<int>(pixels.size()); ++p) {
        (p < width * height ? drawn : beyond) += pixels[p] != BlackEmpty ? 1 : 0;
    }
    EXPECT_EQ(drawn, width * height);
    EXPECT_EQ(beyond, 0);
}

TEST_F(RasterizerTest, RightEndIsExclusiveAndTheBottomRowIsNotDrawn) {
    SelectSpan(0, 0, 0, 0);
    // Row 0 covers columns 10 to 19. The right edge moves in one column per row, so row 9 still
    // has column 10, and row 10 belongs to whatever lies below. Neighbours that share an edge
    // therefore do not draw the same pixels twice.
    DrawTriangle(Corner(10, 0), Corner(20, 0), Corner(10, 10));
    EXPECT_EQ(DrawnColumns(Picture, 0), std::make_pair(10, 20));
    EXPECT_EQ(DrawnColumns(Picture, 9).first, 10);
    EXPECT_EQ(DrawnColumns(Picture, 10).first, -1);
    EXPECT_EQ(DrawnRows(Picture), 10);
}

TEST_F(RasterizerTest, TrianglesOutsideTheRowsDrawNothing) {
    SelectSpan(0, 0, 0, 0);
    // The first triangle has no height. Edge steps are divided by the number of rows, so it has to
    // be turned away before that division.
    const RasterVertex cases[][3] = {
        {Corner(5, 50), Corner(100, 50), Corner(60, 50)},       // one row
        {Corner(5, 200), Corner(100, 250), Corner(60, 300)},    // top at Height
        {Corner(5, -50), Corner(100, -1), Corner(60, -20)},     // bottom above row 0
        {Corner(5, -500), Corner(100, 0), Corner(60, -2000000)} // bottom row 0 is not drawn
    };
    for (const auto& c : cases) {
        DrawTriangle(c[0], c[1], c[2]);
    }
    EXPECT_EQ(DrawnRows(Picture), 0);
}

TEST_F(RasterizerTest, StraddlingTrianglesAreCutToTheRows) {
    SelectSpan(0, 0, 0, 0);
    // The right edge moves 300 / 200 = 1.5 columns per row. Row 0 lies 100 rows below the top
    // corner, so its exclusive end is column 150: the rows above the picture must still advance
    // the edge.
    DrawTriangle(Corner(0, -100), Corner(300, 100), Corner(0, 300));
    EXPECT_EQ(DrawnRows(Picture), WorkHeight);
    EXPECT_EQ(DrawnColumns(Picture, 0).first, 0);
    EXPECT_EQ(DrawnColumns(Picture, 0).second, 150);
}

TEST_F(RasterizerTest, ClippedColumnsAdvanceTheLanes) {
    SelectSpan(0, 0, 0, 0);
    // u runs 0 -> 200 from column -100 to 100 on every row: one texel per column.
    DrawTriangle(Corner(-100, 0, 0), Corner(100, 0, 200), Corner(-100, 10, 0));
    // The 100 columns cut off on the left have to be added to the start value; without that,
    // column 0 would show u = 0.
    EXPECT_EQ((At(Picture, 0, 0) >> 16) & 0xFF, 100u);
    EXPECT_EQ((At(Picture, 7, 0) >> 16) & 0xFF, 107u);
    // Past the right border: the span ends at column Width - 1.
    TestPicture wide;
    MakeTestPicture(wide);
    // Goes into the new picture, through the depth span that MakeTestPicture selects.
    DrawTriangle(Corner(300, 0), Corner(400, 0), Corner(300, 10));
    EXPECT_EQ(DrawnColumns(wide, 0), std::make_pair(300, WorkWidth));
}

TEST_F(RasterizerTest, TextureCoordinatesWrapAt256) {
    // A span called directly: u from 250, v from 255, one texel per column in both.
    AttributeLanes lanes = {{250 * 256, 255 * 256, 0, 0, 0, 0, 0, 0}};
    // Lanes are 16-bit values with 8 fraction bits, so 256 is one texel per column and overflow
    // drops the bits above 255 by itself. The columns passed to a span have 16 fraction bits, so
    // 20 * 65536 ends at column 20.
    const AttributeLanes gradient = {{256, 256, 0, 0, 0, 0, 0, 0}};
    // A span takes its row from here and moves it on by one per call, so the caller sets it only
    // before the first row.
    RasterTarget.CurrentRow = 3;
    Rasterizer.Spans.Texture(0, 20 * 65536, lanes, lanes, gradient);
    EXPECT_EQ(RasterTarget.CurrentRow, 4);
    EXPECT_EQ(At(Picture, 5, 3), Texture[(255 + 5 - 256) * 256 + 255]);
    EXPECT_EQ(At(Picture, 10, 3), Texture[9 * 256 + 4]); // u 260 -> 4, v 265 -> 9
    EXPECT_EQ(At(Picture, 20, 3), BlackEmpty);
    // Rows outside the target advance the row and draw nothing.
    RasterTarget.CurrentRow = -1;
    Rasterizer.Spans.Texture(0, 20 * 65536, lanes, lanes, gradient);
    EXPECT_EQ(RasterTarget.CurrentRow, 0);
    EXPECT_EQ(DrawnColumns(Picture, 0).first, -1);
}

TEST_F(RasterizerTest, EqualColumnsTakeTheLongEdgeLanes) {
    // Edge S at column 5 (u 10), edge L at column 5.9 (u 20): equal columns, nothing drawn;
    // then S right of L: drawing starts from L's lanes.
    const AttributeLanes s = {{10 * 256, 0, 0, 0, 0, 0, 0, 0}};
    const AttributeLanes l = {{20 * 256, 0, 0, 0, 0, 0, 0, 0}};
    // A zero gradient keeps u constant along the row, so its value shows which edge the drawing
    // started from.
    const AttributeLanes gradient = {};
    RasterTarget.CurrentRow = 0;
    // Only whole columns count: 5 and 5 + 60000 / 65536 are both column 5, which leaves an empty
    // span.
    Rasterizer.Spans.Texture(5 * 65536, 5 * 65536 + 60000, s, l, gradient);
    EXPECT_EQ(DrawnColumns(Picture, 0).first, -1);
    RasterTarget.CurrentRow = 1;
    // The edges may arrive in either order; here the long edge is on the left, so columns 5 to 8
    // are drawn starting from u = 20.
    Rasterizer.Spans.Texture(9 * 65536, 5 * 65536, s, l, gradient);
    EXPECT_EQ(DrawnColumns(Picture, 1), std::make_pair(5, 9));
    EXPECT_EQ((At(Picture, 5, 1) >> 16) & 0xFF, 20u);
}

TEST_F(RasterizerTest, PerPixelOperations) {
    const Pixel texel = 0x80FF8040u; // alpha 0x80, red 255, green 128, blue 64
    std::vector<Pixel> plain(TexturePixels, texel);
    Rasterizer.CurrentTexture = plain.data();
    struct Case {
        int Shading, Depth, Additive;
        Pixel Before;
        std::uint8_t Depth8;
        Pixel After;
    };
    // Shading by 128 gives 255 * 128 / 255 = 128, 128 * 128 / 255 = 64 and 64 * 128 / 255 = 32,
    // that is 0x804020. The depth span then stores its depth 100 = 0x64 as the new alpha. Additive
    // on 0x07C81010 gives red 200 + 128, held at 255, green 16 + 64 = 0x50 and blue 16 + 32 =
    // 0x30, and leaves alpha 7 as it was.
    const Case cases[] = {
        {0, 0, 0, 0x12345678u, 9, texel},         // texture: texel alpha kept
        {1, 0, 0, 0xFF000000u, 9, 0x00804020u},   // shade: alpha 0
        {2, 1, 0, 0x64000000u, 100, 0x64804020u}, // depth 100 over alpha 100
        {2, 1, 0, 0x64000000u, 101, 0x64000000u}, // 101 is rejected
        {2, 0, 1, 0x07C81010u, 0, 0x07FF5030u},   // additive saturates, alpha kept
        {2, 0, 1, 0x07C81010u, 8, 0x07C81010u},   // additive is depth tested
    };
    for (const Case& c : cases) {
        TestPicture picture;
        MakeTestPicture(picture, c.Before);
        SelectSpan(static_cast<std::uint8_t>(c.Shading), 0, static_cast<std::uint8_t>(c.Depth),
                   static_cast<std::uint8_t>(c.Additive));
        // Colour lanes 128 / 128 / 128 (modulating the texel by 128/255).
        DrawTriangle(Corner(0, 0, 0, 0, 128, 128, 128, c.Depth8),
                     Corner(4, 0, 0, 0, 128, 128, 128, c.Depth8),
                     Corner(0, 4, 0, 0, 128, 128, 128, c.Depth8));
        // Pixel (1, 1) lies inside the small triangle and (10, 10) outside it, so the second check
        // catches stray writes.
        EXPECT_EQ(At(picture, 1, 1), c.After) << c.Shading << c.Depth << c.Additive;
        EXPECT_EQ(At(picture, 10, 10), c.Before);
    }
    // The additive span adds min(255, 200 + Mod(255, 100)) = 255 on red.
    std::vector<Pixel> red100(TexturePixels, 0x00640000u);
    Rasterizer.CurrentTexture = red100.data();
    TestPicture picture;
    // Red starts at 0xC8 = 200. Alpha 0x42 = 66 lets depth 3 pass and must still be there
    // afterwards.
    MakeTestPicture(picture, 0x42C80000u);
    SelectSpan(2, 0, 1, 1);
    DrawTriangle(Corner(0, 0, 0, 0, 255, 255, 255, 3), Corner(4, 0, 0, 0, 255, 255, 255, 3),
                 Corner(0, 4, 0, 0, 255, 255, 255, 3));
    EXPECT_EQ(At(picture, 1, 1), 0x42FF0000u);
}

TEST_F(RasterizerTest, GradientsComeFromTheUpperHalf) {
    std::vector<Pixel> white(TexturePixels, 0xFFFFFFFFu);
    Rasterizer.CurrentTexture = white.data();
    SelectSpan(1, 0, 0, 0);
    // Red 0 on the left edge, 200 at the right corner 100 columns away: 2 per column,
    // from the upper half, kept for the lower half.
    DrawTriangle(Corner(0, 0, 0, 0, 0, 0, 0), Corner(100, 50, 0, 0, 200, 0, 0),
                 Corner(0, 100, 0, 0, 0, 0, 0));
    // Rows 10 and 49 lie in the upper half and 60 in the lower. Column 10 is inside the triangle
    // on each of them, as the right edge is at 20, 98 and 80.
    const int rows[] = {10, 49, 60};
    for (int y : rows) {
        EXPECT_EQ((At(Picture, 0, y) >> 16) & 0xFF, 0u) << y;
        EXPECT_EQ((At(Picture, 10, y) >> 16) & 0xFF, 20u) << y;
    }
    EXPECT_EQ((At(Picture, 96, 49) >> 16) & 0xFF, 192u);
    // Two colour steps per column with 8 fraction bits: 2 * 256 = 512.
    EXPECT_EQ(Rasterizer.Gradient.Lane[LaneRed], 512);

    // An upper half of one row: the lower half computes the gradients again. Upper half:
    // (0 - 25600 / 11) * 65536 / (10 * 65536) = -232; lower half: (2560 - 2327) * 65536 /
    // (-65536) = -233.
    MakeTestPicture(Picture);
    DrawTriangle(Corner(0, 0, 0, 0, 0, 0, 0), Corner(10, 1, 0, 0, 0, 0, 0),
                 Corner(0, 11, 0, 0, 0, 0, 100));
    // Lanes are unsigned 16-bit, so -233 is held as 65536 - 233 = 65303. Finding 65304 would mean
    // that the upper half's -232 had been kept.
    EXPECT_EQ(Rasterizer.Gradient.Lane[LaneBlue], static_cast<std::uint16_t>(-233));
}

namespace {

// DrawTriangle as a plain row-by-row walk from the top corner, every row handed to the
// span (which skips rows outside the target): the reference for the closed-form skip.
struct ReferenceEdge {
    // The column and its step per row, both with 16 fraction bits.
    std::int32_t X, Dx;
    // Eight attribute lanes and their steps per row, with 8 fraction bits. Being unsigned, they
    // wrap at 65536, so a negative step is added like any other.
    std::uint16_t L[8], Dl[8];
};

// Needs dy > 0; ReferenceTriangle calls it only for corners on different rows, upper corner first.
ReferenceEdge ReferenceMakeEdge(const RasterVertex& a, const RasterVertex& b, std::int64_t dy) {
    ReferenceEdge e;
    const std::int16_t x0 = static_cast<std::int16_t>(a.x), x1 = static_cast<std::int16_t>(b.x);
    e.X = WrapInt32(std::int64_t{x0} * 65536);
    // The distance wraps to 32 bits before the division. From -20000 to 20000 it is 40000 columns,
    // which becomes 40000 - 65536 = -25536, so the edge runs left instead of right.
    e.Dx = WrapInt32(WrapInt32((std::int64_t{x1} - x0) * 65536) / dy);
    for (int k = 0; k < 8; ++k) {
        e.L[k] = static_cast<std::uint16_t>(a.Attributes[k] * 256);
        e.Dl[k] = WrapUint16((b.Attributes[k] * 256 - a.Attributes[k] * 256) / dy);
    }
    return e;
}

void ReferenceGradient(const ReferenceEdge& s, const ReferenceEdge& l, AttributeLanes& g) {
    // Must not be 0, which is why the callers first check that the two steps differ; two different
    // int32 values cannot wrap to a difference of 0.
    const std::int64_t dx = WrapInt32(std::int64_t{s.Dx} - l.Dx);
    for (int k = 0; k < 8; ++k) {
        // The lane change per column is the difference of the row steps over the difference of the
        // column steps. Red 200 over 50 rows is 1024 per row; with edges parting by 2 columns per
        // row this gives 512. The int16 cast restores the sign of the lane difference.
        g.Lane[k] =
            WrapUint16(std::int64_t{static_cast<std::int16_t>(s.Dl[k] - l.Dl[k])} * 65536 / dx);
    }
}

// Both edges are changed in place, so the long edge carries on in the lower half exactly where the
// upper half left it.
void ReferenceHalf(ReferenceEdge& s, ReferenceEdge& l, std::int64_t rows, const AttributeLanes& g) {
    for (std::int64_t r = 0; r < rows; ++r) {
        AttributeLanes ls, ll;
        for (int k = 0; k < 8; ++k) {
            ls.Lane[k] = s.L[k];
            ll.Lane[k] = l.L[k];
        }
        Rasterizer.CurrentSpan(s.X, l.X, ls, ll, g);
        // Added as unsigned numbers because a column may run past the int32 limits, and signed
        // overflow is undefined in C++.
        s.X = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.X) +
                                        static_cast<std::uint32_t>(s.Dx));
        l.X = static_cast<std::int32_t>(static_cast<std::uint32_t>(l.X) +
                                        static_cast<std::uint32_t>(l.Dx));
        for (int k = 0; k < 8; ++k) {
            s.L[k] = static_cast<std::uint16_t>(s.L[k] + s.Dl[k]);
            l.L[k] = static_cast<std::uint16_t>(l.L[k] + l.Dl[k]);
        }
    }
}

// Returns the gradient the lower half (or the upper, without one) was walked with.
AttributeLanes ReferenceTriangle(RasterVertex t, RasterVertex m, RasterVertex b) {
    if (m.y < t.y) std::swap(t, m);
    if (b.y < m.y) std::swap(m, b);
    if (m.y < t.y) std::swap(t, m);
    if (t.y == b.y || t.y >= RasterTarget.Height || b.y < 0) {
        return {};
    }
    ReferenceEdge l = ReferenceMakeEdge(t, b, std::int64_t{b.y} - t.y);
    AttributeLanes g = {};
    if (m.y > t.y) {
        ReferenceEdge s = ReferenceMakeEdge(t, m, std::int64_t{m.y} - t.y);
        if (s.Dx != l.Dx) ReferenceGradient(s, l, g);
        RasterTarget.CurrentRow = t.y;
        ReferenceHalf(s, l, std::int64_t{m.y} - t.y, g);
    }
    if (b.y > m.y) {
        ReferenceEdge s = ReferenceMakeEdge(m, b, std::int64_t{b.y} - m.y);
        if (std::int64_t{m.y} - t.y <= 1 && s.Dx != l.Dx) ReferenceGradient(s, l, g);
        RasterTarget.CurrentRow = m.y;
        ReferenceHalf(s, l, std::int64_t{b.y} - m.y, g);
    }
    return g;
}

} // namespace

// The edge set-up, its scalar twin and the closed-form skip against the row-by-row walk.
TEST_F(RasterizerTest, ClosedFormRowSkipEqualsTheRowByRowWalk) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> x(-40000, 40000); // wraps as 16-bit columns
    std::uniform_int_distribution<int> y(-60000, 400);
    std::uniform_int_distribution<int> nearY(-30, 230);
    std::uniform_int_distribution<int> byte(0, 255);
    int drawing = 0;
    for (int trial = 0; trial < 300; ++trial) {
        RasterVertex c[3];
        for (RasterVertex& v : c) {
            v.x = trial % 2 ? x(random) : x(random) / 100;
            v.y = trial % 3 ? y(random) : nearY(random);
            for (std::uint8_t& a : v.Attributes) {
                a = static_cast<std::uint8_t>(byte(random));
            }
        }
        TestPicture fast, slow;
        MakeTestPicture(fast);
        SelectSpan(static_cast<std::uint8_t>(trial % 3), 0, 0, 0);
        Rasterizer.Gradient = {};
        DrawTriangle(c[0], c[1], c[2]);
        const AttributeLanes gradient = Rasterizer.Gradient;
        // The scalar twins of the edge set-up (all the scalar build has): the same bits.
        TestPicture twin;
        MakeTestPicture(twin);
        SelectSpan(static_cast<std::uint8_t>(trial % 3), 0, 0, 0);
        Rasterizer.Gradient = {};
        if (!TriangleMissesTarget(c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y)) {
            DrawTriangleOnTargetScalar(c[0], c[1], c[2]);
        }
        ASSERT_EQ(twin.Pixels, fast.Pixels) << "scalar twin, trial " << trial;
        for (int k = 0; k < LaneCount; ++k) {
            ASSERT_EQ(Rasterizer.Gradient.Lane[k], gradient.Lane[k])
                << "scalar twin, trial " << trial << " lane " << k;
        }
        MakeTestPicture(slow);
        SelectSpan(static_cast<std::uint8_t>(trial % 3), 0, 0, 0);
        const AttributeLanes reference = ReferenceTriangle(c[0], c[1], c[2]);
        ASSERT_EQ(fast.Pixels, slow.Pixels) << "trial " << trial;
        // Every lane of the set-up's gradients (the spare ones too), where the triangle is walked.
        if (!TriangleMissesTarget(c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y)) {
            for (int k = 0; k < LaneCount; ++k) {
                ASSERT_EQ(gradient.Lane[k], reference.Lane[k])
                    << "trial " << trial << " lane " << k;
            }
        }
        drawing += DrawnRows(fast) > 0 ? 1 : 0;
    }
    EXPECT_GT(drawing, 50); // many trials reach the picture
}

TEST_F(RasterizerTest, FarCornersCostOnlyTheVisibleRows) {
    // Corners millions of rows away: drawn rows match the walk's visible rows.
    SelectSpan(0, 0, 0, 0);
    // The 60000 columns between the corners wrap to -5536, so the short edge drifts left from
    // -30000, passes -32768 and comes back near column 30000. The long edge stays at -30000, and
    // the rows between them fill the picture.
    DrawTriangle(Corner(-30000, -3000000), Corner(30000, 100), Corner(-30000, 4000000));
    EXPECT_EQ(DrawnRows(Picture), WorkHeight);
    TestPicture slow;
    const std::vector<Pixel> fast = Picture.Pixels;
    MakeTestPicture(slow); // resets CurrentSpan to the depth span
    SelectSpan(0, 0, 0, 0);
    // The reference calls the span for all 7,000,000 rows, of which only those inside the picture
    // draw.
    ReferenceTriangle(Corner(-30000, -3000000), Corner(30000, 100), Corner(-30000, 4000000));
    EXPECT_EQ(fast, slow.Pixels);
}

TEST_F(RasterizerTest, TrianglesBesideTheTargetMatchTheWalk) {
    // Wholly left, wholly right, and corners 40000 columns apart (their 16.16 steps wrap,
    // so the edges may cross the picture): each as the row-by-row walk draws it.
    const RasterVertex cases[][3] = {
        {Corner(-50, 10), Corner(-1, 60), Corner(-30, 150)},
        {Corner(320, 10), Corner(900, 60), Corner(400, 150)},
        {Corner(-20000, 10), Corner(20000, 60), Corner(-20000, 150)},
        {Corner(-32768, -5), Corner(32767, 80), Corner(100, 250)},
    };
    // In the third case the short edge steps left by 25536 / 50 columns per row from -20000 and
    // wraps to the far right after row 35, so rows 36 to 59 are filled. From row 60 it moves right
    // from 20000 and wraps to the far left after row 105. That makes 24 + 46 = 70 rows.
    const int drawnRows[] = {0, 0, 70, 0};
    for (int i = 0; i < 4; ++i) {
        const auto& c = cases[i];
        TestPicture fast, slow;
        MakeTestPicture(fast);
        SelectSpan(0, 0, 0, 0);
        DrawTriangle(c[0], c[1], c[2]);
        MakeTestPicture(slow);
        SelectSpan(0, 0, 0, 0);
        ReferenceTriangle(c[0], c[1], c[2]);
        EXPECT_EQ(fast.Pixels, slow.Pixels) << i;
        EXPECT_EQ(DrawnRows(fast), drawnRows[i]) << i;
    }
}
