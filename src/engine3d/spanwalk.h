// spanwalk.h - private to the vector span files: the SSE2 backend and the row and half walks
// shared by the SSE2 and AVX2 spans, written once over a Vector backend:
//   Vector::Permute(lanes)            a pixel's eight lanes in one register, in the backend's
//                                     order (any order: the walks only add lanes position by
//                                     position);
//   Vector::Steps                     per-pixel constants, with Step (one pixel's lane step,
//                                     permuted);
//   Vector::MakeSteps(gradient)       the constants of a gradient;
//   Vector::Row<Kind>(p, count, lanes, steps, texture, end)
//                                     count pixels of a row from the permuted lanes of the
//                                     first; end is the first pixel past the target.
// Everything here has internal linkage (an unnamed namespace), so that each span file
// compiles it for its own instruction set and no copy built for AVX2 can stand in for one
// that an SSE2-only processor runs.
#pragma once

#include <emmintrin.h>

#include "engine3d/spanrow.h"

namespace {

// Register layout of the vector spans: the eight lanes of a pixel in one 128-bit register,
// permuted so that positions 0..3 hold the colours and the depth in the order ColourOrder (a
// _MM_SHUFFLE of red, green, blue, depth: lanes 4..7) and positions 4..7 hold u, v and the
// two spares (lanes 0..3). Every lane operation (adding, multiplying by a count) works
// position by position, so it commutes with the permutation: edges and steps are permuted
// once per half.
template <int ColourOrder> inline __m128i PermuteLanes(const AttributeLanes& lanes) {
    const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes.Lane));
    const __m128i halvesSwapped = _mm_shuffle_epi32(x, _MM_SHUFFLE(1, 0, 3, 2));
    return _mm_shufflelo_epi16(halvesSwapped, ColourOrder);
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

// The SSE2 backend of the vector walks: four pixels x .. x + 3 at a time from
// their lanes, whose colour halves pair up as x | x + 1 and x + 2 | x + 3 for the products.

// The texel indices v * 256 + u of four pixels' lanes, as 32-bit values.
inline __m128i TexelIndices(__m128i l0, __m128i l1, __m128i l2, __m128i l3) {
    const __m128i uv = _mm_unpacklo_epi64(_mm_unpackhi_epi32(l0, l1), _mm_unpackhi_epi32(l2, l3));
    return _mm_or_si128(_mm_and_si128(_mm_srli_epi32(uv, 8), _mm_set1_epi32(0xFF)),
                        _mm_and_si128(_mm_srli_epi32(uv, 16), _mm_set1_epi32(0xFF00)));
}

// Per 16-bit position: floor(c * t / 255) of colour bytes c (already shifted down from the
// lanes' upper bytes) with the texel bytes t (both 0..255, so c * t fits in 16 bits),
// computed as (x * 0x8081) >> 23 with x = c * t (exact for every x below 2^16).
inline __m128i Modulate(__m128i colour, __m128i texels) {
    const __m128i x = _mm_mullo_epi16(colour, texels);
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Where the depth byte (the alpha of fresh) is at most the old pixel's alpha: all ones.
inline __m128i DepthPasses(__m128i fresh, __m128i old) {
    return _mm_srai_epi32(_mm_cmpeq_epi8(_mm_min_epu8(fresh, old), fresh), 24);
}

inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

constexpr int AlphaNone = 0x00FFFFFF;
constexpr int AlphaFull = static_cast<int>(0xFF000000u);

struct Sse2 {
    static constexpr int Group = 4;

    // The lane steps of one, two, three and four pixels.
    struct Steps {
        __m128i Step, Step2, Step3, GroupStep;
    };

    // Blue, green, red, depth: the byte order of a pixel.
    static __m128i Permute(const AttributeLanes& lanes) {
        return PermuteLanes<_MM_SHUFFLE(3, 0, 1, 2)>(lanes);
    }

    static Steps MakeSteps(const AttributeLanes& gradient) {
        Steps s;
        s.Step = Permute(gradient);
        s.Step2 = _mm_add_epi16(s.Step, s.Step);
        s.Step3 = _mm_add_epi16(s.Step2, s.Step);
        s.GroupStep = _mm_add_epi16(s.Step2, s.Step2);
        return s;
    }

    // Four pixels (n is 4). The depth-tested kinds test first and leave a quad in which no
    // pixel passes without fetching a texel. Always inlined into the row.
    template <SpanKind Kind>
    [[gnu::always_inline]] static inline void Pixels(Pixel* p, __m128i lanes, const Steps& steps,
                                                     const Pixel* texture) {
        constexpr bool depthTested = Kind == SpanKind::ShadeDepth || Kind == SpanKind::Additive;
        const __m128i l1 = _mm_add_epi16(lanes, steps.Step);
        const __m128i l2 = _mm_add_epi16(lanes, steps.Step2);
        const __m128i l3 = _mm_add_epi16(lanes, steps.Step3);
        const __m128i colour01 = _mm_srli_epi16(_mm_unpacklo_epi64(lanes, l1), 8);
        const __m128i colour23 = _mm_srli_epi16(_mm_unpacklo_epi64(l2, l3), 8);
        __m128i old = _mm_setzero_si128(), pass = _mm_setzero_si128();
        if constexpr (depthTested) {
            old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // The colour bytes with the depth in the alpha byte: the depth test alone.
            pass = DepthPasses(_mm_packus_epi16(colour01, colour23), old);
            if (_mm_movemask_epi8(pass) == 0) {
                return;
            }
        }
        const __m128i index = TexelIndices(lanes, l1, l2, l3);
        const __m128i texels =
            _mm_setr_epi32(static_cast<int>(texture[_mm_extract_epi16(index, 0)]),
                           static_cast<int>(texture[_mm_extract_epi16(index, 2)]),
                           static_cast<int>(texture[_mm_extract_epi16(index, 4)]),
                           static_cast<int>(texture[_mm_extract_epi16(index, 6)]));
        if constexpr (Kind == SpanKind::Texture) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), texels);
            return;
        }
        // Texel alpha 255 passes the depth through the product (floor(d * 255 / 255) = d);
        // alpha 0 gives a product of alpha 0.
        const __m128i alphaed = Kind == SpanKind::ShadeDepth
                                    ? _mm_or_si128(texels, _mm_set1_epi32(AlphaFull))
                                    : _mm_and_si128(texels, _mm_set1_epi32(AlphaNone));
        const __m128i zero = _mm_setzero_si128();
        const __m128i fresh =
            _mm_packus_epi16(Modulate(colour01, _mm_unpacklo_epi8(alphaed, zero)),
                             Modulate(colour23, _mm_unpackhi_epi8(alphaed, zero)));
        if constexpr (Kind == SpanKind::Shade) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), fresh);
        } else if constexpr (Kind == SpanKind::ShadeDepth) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), Select(pass, fresh, old));
        } else {
            // Alpha 0 in the product: the saturating add keeps the pixel's alpha.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                             Select(pass, _mm_adds_epu8(fresh, old), old));
        }
    }

    // One pixel from its permuted lanes (u, v at positions 4, 5; the depth at 3).
    template <SpanKind Kind>
    [[gnu::always_inline]] static inline void Single(Pixel& p, __m128i lanes,
                                                     const Pixel* texture) {
        const std::uint32_t uv =
            static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(lanes, 8)));
        const Pixel texel = texture[((uv >> 16) & 0xFF00u) | ((uv >> 8) & 0xFFu)];
        if constexpr (Kind == SpanKind::Texture) {
            p = texel;
            return;
        }
        const __m128i colour = _mm_srli_epi16(lanes, 8);
        if constexpr (Kind == SpanKind::ShadeDepth || Kind == SpanKind::Additive) {
            if (static_cast<std::uint32_t>(_mm_extract_epi16(colour, 3)) > p >> 24) {
                return;
            }
        }
        const Pixel alphaed = Kind == SpanKind::ShadeDepth ? texel | static_cast<Pixel>(AlphaFull)
                                                           : texel & static_cast<Pixel>(AlphaNone);
        const __m128i widened =
            _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(alphaed)), _mm_setzero_si128());
        __m128i fresh = _mm_packus_epi16(Modulate(colour, widened), _mm_setzero_si128());
        if constexpr (Kind == SpanKind::Additive) {
            // Alpha 0 in the product: the saturating add keeps the pixel's alpha.
            fresh = _mm_adds_epu8(fresh, _mm_cvtsi32_si128(static_cast<int>(p)));
        }
        p = static_cast<Pixel>(_mm_cvtsi128_si32(fresh));
    }

    // The last one to three pixels of a row, one by one: cheaper than a partial quad.
    template <SpanKind Kind>
    static void Tail(Pixel* p, int n, __m128i lanes, const Steps& steps, const Pixel* texture) {
        for (int i = 0; i < n; ++i) {
            Single<Kind>(p[i], lanes, texture);
            lanes = _mm_add_epi16(lanes, steps.Step);
        }
    }

    // count pixels from p: whole quads, then the tail.
    template <SpanKind Kind>
    static inline void Row(Pixel* p, std::int32_t count, __m128i lanes, const Steps& steps,
                           const Pixel* texture, const Pixel*) {
        for (; count >= Group; count -= Group, p += Group) {
            Pixels<Kind>(p, lanes, steps, texture);
            lanes = _mm_add_epi16(lanes, steps.GroupStep);
        }
        if (count > 0) {
            Tail<Kind>(p, count, lanes, steps, texture);
        }
    }
};

// The first pixel past the raster target.
inline const Pixel* TargetEnd() {
    return RasterTarget.Pixels +
           static_cast<std::ptrdiff_t>(RasterTarget.Width) * RasterTarget.Height;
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
        FirstLanes(columns, Vector::Permute(lanesS), Vector::Permute(lanesL), steps.Step);
    Vector::template Row<Kind>(row + columns.Left, columns.Count, lanes, steps,
                               Rasterizer.CurrentTexture, TargetEnd());
}

// A half walker (rasterizer.h) of the backend: the constants once, the edges in registers.
template <typename Vector, SpanKind Kind> void VectorHalf(const HalfWalk& walk) {
    const typename Vector::Steps steps = Vector::MakeSteps(walk.Gradient);
    const Pixel* texture = Rasterizer.CurrentTexture;
    const std::int32_t width = RasterTarget.Width;
    const Pixel* end = TargetEnd();
    __m128i lanesS = Vector::Permute(walk.LanesS), lanesL = Vector::Permute(walk.LanesL);
    const __m128i stepS = Vector::Permute(walk.DlS), stepL = Vector::Permute(walk.DlL);
    std::int32_t xs = walk.XS, xl = walk.XL;
    Pixel* row = RasterTarget.Pixels + static_cast<std::ptrdiff_t>(walk.Row) * width;
    for (std::int32_t r = 0; r < walk.Rows; ++r, row += width) {
        RowColumns columns;
        if (ClipRowColumns(xs, xl, width, columns)) {
            Vector::template Row<Kind>(row + columns.Left, columns.Count,
                                       FirstLanes(columns, lanesS, lanesL, steps.Step), steps,
                                       texture, end);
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
