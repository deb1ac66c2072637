// spanwalk.h - private to the vector span files: the row and half walks shared by the SSE2
// and AVX2 spans, written once over a Vector backend:
//   Vector::Group                     pixels worked at once;
//   Vector::Steps                     per-pixel constants, with Step (one pixel's lane step,
//                                     permuted) and GroupStep (Group pixels' step);
//   Vector::MakeSteps(gradient)       the constants of a gradient;
//   Vector::Pixels<Kind>(p, n, lanes, steps, texture)
//                                     n (1..Group) pixels from the permuted lanes of the first.
// Everything here has internal linkage (an unnamed namespace), so that each span file
// compiles it for its own instruction set and no copy built for AVX2 can stand in for one
// that an SSE2-only processor runs.
#pragma once

#include <emmintrin.h>

#include "engine3d/spanrow.h"

namespace {

// Register layout of the vector spans: the eight lanes of a pixel in one 128-bit register,
// permuted so that positions 0..3 hold blue, green, red, depth (lanes 6, 5, 4, 7: the byte
// order of a pixel) and positions 4..7 hold u, v and the two spares (lanes 0..3). Every
// lane operation (adding, multiplying by a count) works position by position, so it
// commutes with the permutation: edges and steps are permuted once per half.
inline __m128i PermuteLanes(const AttributeLanes& lanes) {
    const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes.Lane));
    const __m128i halvesSwapped = _mm_shuffle_epi32(x, _MM_SHUFFLE(1, 0, 3, 2));
    return _mm_shufflelo_epi16(halvesSwapped, _MM_SHUFFLE(3, 0, 1, 2));
}

// The lanes of a row's first drawn pixel: the chosen edge's lanes advanced over the
// clipped columns (modulo 2^16, so the low 16 bits of the count suffice).
inline __m128i FirstLanes(const RowColumns& columns, __m128i lanesS, __m128i lanesL, __m128i step) {
    const __m128i lanes = columns.FromShort ? lanesS : lanesL;
    if (columns.Skipped == 0) {
        return lanes;
    }
    const __m128i skipped = _mm_set1_epi16(static_cast<short>(columns.Skipped));
    return _mm_add_epi16(lanes, _mm_mullo_epi16(step, skipped));
}

// count pixels from p: whole groups, then one partial group for the rest.
template <typename Vector, SpanKind Kind>
inline void VectorRow(Pixel* p, std::int32_t count, __m128i lanes,
                      const typename Vector::Steps& steps, const Pixel* texture) {
    for (; count >= Vector::Group; count -= Vector::Group, p += Vector::Group) {
        Vector::template Pixels<Kind>(p, Vector::Group, lanes, steps, texture);
        lanes = _mm_add_epi16(lanes, steps.GroupStep);
    }
    if (count > 0) {
        Vector::template Pixels<Kind>(p, count, lanes, steps, texture);
    }
}

// A span function (rasterizer.h) of the backend.
template <typename Vector, SpanKind Kind>
void VectorSpan(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                const AttributeLanes& lanesL, const AttributeLanes& gradient) {
    Pixel* row;
    RowColumns columns;
    if (!TakeSpanRow(row) || !ClipRowColumns(edgeS, edgeL, RasterTarget.Width, columns)) {
        return;
    }
    const typename Vector::Steps steps = Vector::MakeSteps(gradient);
    const __m128i lanes =
        FirstLanes(columns, PermuteLanes(lanesS), PermuteLanes(lanesL), steps.Step);
    VectorRow<Vector, Kind>(row + columns.Left, columns.Count, lanes, steps,
                            Rasterizer.CurrentTexture);
}

// A half walker (rasterizer.h) of the backend: the constants once, the edges in registers.
template <typename Vector, SpanKind Kind> void VectorHalf(const HalfWalk& walk) {
    const typename Vector::Steps steps = Vector::MakeSteps(walk.Gradient);
    const Pixel* texture = Rasterizer.CurrentTexture;
    const std::int32_t width = RasterTarget.Width;
    __m128i lanesS = PermuteLanes(walk.LanesS), lanesL = PermuteLanes(walk.LanesL);
    const __m128i stepS = PermuteLanes(walk.DlS), stepL = PermuteLanes(walk.DlL);
    std::int32_t xs = walk.XS, xl = walk.XL;
    Pixel* row = RasterTarget.Pixels + static_cast<std::ptrdiff_t>(walk.Row) * width;
    for (std::int32_t r = 0; r < walk.Rows; ++r, row += width) {
        RowColumns columns;
        if (ClipRowColumns(xs, xl, width, columns)) {
            VectorRow<Vector, Kind>(row + columns.Left, columns.Count,
                                    FirstLanes(columns, lanesS, lanesL, steps.Step), steps,
                                    texture);
        }
        xs = StepEdgeX(xs, walk.DxS);
        xl = StepEdgeX(xl, walk.DxL);
        lanesS = _mm_add_epi16(lanesS, stepS);
        lanesL = _mm_add_epi16(lanesL, stepL);
    }
}

// The backend's four spans and their half walkers.
template <typename Vector> constexpr SpanSet VectorSpanSet() {
    return {VectorSpan<Vector, SpanKind::Texture>,    VectorSpan<Vector, SpanKind::Shade>,
            VectorSpan<Vector, SpanKind::ShadeDepth>, VectorSpan<Vector, SpanKind::Additive>,
            VectorHalf<Vector, SpanKind::Texture>,    VectorHalf<Vector, SpanKind::Shade>,
            VectorHalf<Vector, SpanKind::ShadeDepth>, VectorHalf<Vector, SpanKind::Additive>};
}

} // namespace
