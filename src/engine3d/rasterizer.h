// rasterizer.h - triangle scan conversion into the 32-bit raster target, the span table and
// the colour-modulation table; StartRasterizer, the rasterizer's start-up.
//
// Target pixels: 0xAARRGGBB (bytes blue, green, red, alpha in memory); alpha is the depth
// channel, 0 nearest, 255 farthest or empty. Textures: 256x256 of the same layout, texel
// (u, v) at index v * 256 + u; coordinates wrap at 256.
//
// Fixed-point formats used by DrawTriangle and the spans:
// - edge x positions and x steps: signed 32-bit 16.16; an edge's pixel column is its upper
//   16 bits as a signed number (the floor). Arithmetic wraps modulo 2^32 (computed wider,
//   low 32 bits kept), as 32-bit registers wrap.
// - attribute lanes: eight unsigned 16-bit lanes in 8.8 (value * 256), wrapping modulo
//   2^16; a lane's integer part is its upper byte. Lane 0 u, 1 v, 2 and 3 spare, 4 red,
//   5 green, 6 blue, 7 depth.
// - per-pixel gradients: eight 16-bit lanes, computed once per triangle from the upper half
//   (and again from the lower half only when the upper half has at most one row). A half
//   whose two edges have equal x steps computes none; when no half computes them the
//   gradients are zero (not the previous triangle's).
//
// DrawTriangle sorts the corners by row, walks the long edge (top to bottom) and the short
// edge of each half, and draws rows top .. bottom - 1 with Rasterizer.CurrentSpan (the
// bottom row is not drawn; no sub-pixel offset). When CurrentSpan is one of the chosen
// set's spans and the set has a half walker for it, the visible rows of a half go to that
// walker in one call instead: it draws exactly what the span would draw row by row. Rows
// above 0 are skipped in closed form (edges and lanes advanced by the number of rows,
// giving the same wrapped values as stepping) and rows from Height on are never visited, so
// a triangle costs only its visible rows; a triangle wholly left or right of the target is
// not walked at all. Nothing is allocated.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "toolkit2d/buffers.h"

// Lane numbers of the attribute vector.
constexpr int LaneU = 0;
constexpr int LaneV = 1;
constexpr int LaneRed = 4;
constexpr int LaneGreen = 5;
constexpr int LaneBlue = 6;
constexpr int LaneDepth = 7;
constexpr int LaneCount = 8;

// One corner handed to DrawTriangle.
struct RasterVertex {
    std::int32_t x; // pixel column; only its low 16 bits count, as a signed 16-bit value
    std::int32_t y; // pixel row
    std::uint8_t Attributes[LaneCount]; // u, v, spare, spare, red, green, blue, depth
};

// Eight 16-bit lanes in 8.8 fixed point (or their per-pixel / per-row steps), wrapping.
struct alignas(16) AttributeLanes {
    std::uint16_t Lane[LaneCount];
};

// A span draws row RasterTarget.CurrentRow between the edge positions edgeS (short edge)
// and edgeL (long edge), both 16.16, from the lanes of the left edge stepped by gradient
// per pixel, then advances CurrentRow by 1 whether or not it drew. Columns: left = the
// smaller edge column (equal columns take edge L's lanes), right = the larger, exclusive,
// clipped to 0..Width with the lanes advanced over clipped columns.
using SpanFunction = void (*)(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                              const AttributeLanes& lanesL, const AttributeLanes& gradient);

// The visible rows of one half of a triangle, handed to a half walker: rows Row .. Row +
// Rows - 1, all inside 0 .. Height - 1. Row r (counted from 0) draws what the span draws
// for the edges XS + r * DxS and XL + r * DxL (16.16, wrapping) and the lanes LanesS + r *
// DlS and LanesL + r * DlL (wrapping), with the per-pixel Gradient.
struct HalfWalk {
    AttributeLanes LanesS, DlS; // short edge: lanes and their step per row
    AttributeLanes LanesL, DlL; // long edge
    AttributeLanes Gradient;
    std::int32_t XS, DxS; // short edge x and its step per row, 16.16
    std::int32_t XL, DxL; // long edge
    std::int32_t Row;
    std::int32_t Rows;
};
// Draws a half with one span's operation; leaves RasterTarget.CurrentRow alone.
using HalfFunction = void (*)(const HalfWalk& walk);

struct RasterTargetRecord {
    Pixel* Pixels;           // row 0; rows are Width pixels apart
    std::int32_t CurrentRow; // row of the next span call
    std::int32_t Width;
    std::int32_t Height;
    std::int32_t SizeBytes; // Width * Height * BytesPerPixel
    std::uint8_t BitsPerPixel;
    std::uint8_t BytesPerPixel; // (BitsPerPixel + 7) / 8
};
extern RasterTargetRecord RasterTarget;

constexpr int SpanTableSize = 24;

// The four spans of one implementation (scalar, SSE2 or AVX2, see spans.h), and their half
// walkers (null: DrawTriangle calls the span row by row).
struct SpanSet {
    SpanFunction Texture;           // P := texel
    SpanFunction TextureShade;      // P := modulated texel, alpha 0
    SpanFunction TextureShadeDepth; // depth-tested, writes the depth into alpha
    SpanFunction Additive;          // depth-tested, saturating add of the modulated texel
    HalfFunction TextureHalf;
    HalfFunction TextureShadeHalf;
    HalfFunction TextureShadeDepthHalf;
    HalfFunction AdditiveHalf;
};

struct RasterizerRecord {
    SpanFunction CurrentSpan;              // the span DrawTriangle calls
    const Pixel* CurrentTexture;           // the texture the spans read; never null
    AttributeLanes Gradient;               // per-pixel lane steps of the last triangle walked
    SpanSet Spans;                         // the implementation chosen at start-up
    SpanFunction SpanTable[SpanTableSize]; // [shading * 8 + texture * 4 + depth * 2 + additive]
};
extern RasterizerRecord Rasterizer;

// Entry [c * 256 + t] = (c * t) div 255: a colour byte times a texel byte. Built by
// StartRasterizer.
extern std::uint8_t ModulateTable[65536];
void BuildModulateTable();

// A white 256x256 texture (every texel 0xFFFFFFFF, filled by StartRasterizer): what a face
// gets when its texture slot is outside the table or still empty, and CurrentTexture
// before any texture is chosen.
extern std::array<Pixel, TexturePixels> BlankTexture;

// The rasterizer start-up, step 4 of the program's start order (after the engine start-up,
// before the Timeline): builds ModulateTable, zeroes Camera.OriginVector, sets the default
// camera (camera.h), chooses the span implementation (ChooseSpanSet: AVX2 where the
// processor has it, else SSE2 on x86-64, else scalar) and fills SpanTable. Runs once
// before any drawing.
void StartRasterizer();

// Rasterizer.Spans := spans and SpanTable filled from them (StartRasterizer passes the
// processor's set; tests and benchmarks may pass ScalarSpans).
void UseSpanSet(const SpanSet& spans);

// Points the rasterizer at a target of width x height pixels; CurrentSpan := the depth
// span; ResetDepthRange (camera.h). The spans assume 32 bits per pixel.
void SetRasterTarget(std::int32_t width, std::int32_t height, std::uint8_t bitsPerPixel,
                     Pixel* pixels);

// SpanFor: SpanTable[shadingMode * 8 + (hasTexture != 0) * 4 + (depthMode != 0) * 2 +
// (additive != 0)]. Additive faces use the additive span, other faces the depth span when
// depthMode is non-zero, else the plain texture span (mode 0) or the shading span (1, 2).
// A shading mode above 2 uses the entries of mode 2. SelectSpan: CurrentSpan := that entry.
// (Inline: the renderer looks them up per pass.)
inline SpanFunction SpanFor(std::uint8_t shadingMode, std::uint8_t hasTexture,
                            std::uint8_t depthMode, std::uint8_t additive) {
    const int shading = shadingMode < 2 ? shadingMode : 2;
    const int index = shading * 8 + (hasTexture != 0 ? 4 : 0) + (depthMode != 0 ? 2 : 0) +
                      (additive != 0 ? 1 : 0);
    return Rasterizer.SpanTable[index];
}
inline void SelectSpan(std::uint8_t shadingMode, std::uint8_t hasTexture, std::uint8_t depthMode,
                       std::uint8_t additive) {
    Rasterizer.CurrentSpan = SpanFor(shadingMode, hasTexture, depthMode, additive);
}

// True when DrawTriangle with corners at these positions (x as in RasterVertex) draws
// nothing because of where they lie: no row between the top and bottom corner inside the
// target (a flat triangle has none), or every corner left of column 0 or at or right of
// Width (only trusted when no x difference wraps: spans under 32768 columns).
inline bool TriangleMissesTarget(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                                 std::int32_t x2, std::int32_t y2) {
    const std::int32_t yMin = std::min({y0, y1, y2}), yMax = std::max({y0, y1, y2});
    if (yMin == yMax || yMin >= RasterTarget.Height || yMax < 0) {
        return true;
    }
    const int xa = static_cast<std::int16_t>(x0);
    const int xb = static_cast<std::int16_t>(x1);
    const int xc = static_cast<std::int16_t>(x2);
    const int xMin = std::min({xa, xb, xc});
    const int xMax = std::max({xa, xb, xc});
    return xMax - xMin <= 32767 && (xMax < 0 || xMin >= RasterTarget.Width);
}

// Fills the triangle with CurrentSpan and CurrentTexture into the RasterTarget; corners in
// any order. Draws nothing when no target is set.
void DrawTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);
// DrawTriangle for corners of which TriangleMissesTarget is already known to be false (the
// renderer tests before it builds the corners).
void DrawTriangleOnTarget(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);
// DrawTriangleOnTarget with the edges, their steps and the gradients set up by the scalar
// twins of the SSE2 set-up (the only ones where SSE2 is not compiled): the same pixels, bit
// for bit (the tests compare the two).
void DrawTriangleOnTargetScalar(const RasterVertex& a, const RasterVertex& b,
                                const RasterVertex& c);
