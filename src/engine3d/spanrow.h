// spanrow.h - private to the span files: the part every span row shares (taking the row,
// ordering the edges, clipping the columns), for the per-row spans and the half walkers.
#pragma once

#include <cstdint>

#include "engine3d/fixedmath.h"
#include "engine3d/rasterizer.h"

// The columns of one row after clipping: Count pixels from column Left (0 <= Left, Left +
// Count <= Width), starting from the short edge's lanes (FromShort) or the long edge's,
// advanced by Skipped pixels (the columns clipped on the left; 0 when none).
struct RowColumns {
    std::int32_t Left;
    std::int32_t Count;
    std::uint32_t Skipped;
    bool FromShort;
};

// Orders the edges (equal columns take the long edge's lanes) and clips the columns to
// 0 .. width. False when the row draws nothing outside the clipping (the edges lie wholly
// left or right).
inline bool ClipRowColumns(std::int32_t edgeS, std::int32_t edgeL, std::int32_t width,
                           RowColumns& columns) {
    const std::int32_t xs = edgeS >> 16; // floor of the 16.16 position
    const std::int32_t xl = edgeL >> 16;
    columns.FromShort = xs < xl;
    std::int32_t left = columns.FromShort ? xs : xl;
    std::int32_t right = columns.FromShort ? xl : xs;
    if (right < 0 || left >= width) {
        return false;
    }
    if (right > width) {
        right = width;
    }
    columns.Skipped = 0;
    if (left < 0) {
        columns.Skipped = static_cast<std::uint32_t>(-left);
        left = 0;
    }
    columns.Left = left;
    columns.Count = right - left;
    return true;
}

// The per-row spans' common start: takes RasterTarget.CurrentRow and advances it; false
// when that row lies outside the target. row := the row's first pixel.
inline bool TakeSpanRow(Pixel*& row) {
    const std::int32_t y = RasterTarget.CurrentRow;
    RasterTarget.CurrentRow = WrapInt32(static_cast<std::int64_t>(y) + 1);
    if (y < 0 || y >= RasterTarget.Height) {
        return false;
    }
    row = RasterTarget.Pixels + static_cast<std::ptrdiff_t>(y) * RasterTarget.Width;
    return true;
}

// The 16.16 edge position after one more row, wrapping modulo 2^32.
inline std::int32_t StepEdgeX(std::int32_t x, std::int32_t dx) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) +
                                     static_cast<std::uint32_t>(dx));
}

// The four operations, for the templates of the vector spans.
enum class SpanKind { Texture, Shade, ShadeDepth, Additive };
