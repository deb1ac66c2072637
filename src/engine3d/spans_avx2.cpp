// spans_avx2.cpp - the AVX2 twins of the span functions: eight pixels at a time.
//
// Register layout: as the SSE2 spans (spans.cpp), a pixel's eight lanes permuted to blue,
// green, red, depth, u, v, spare, spare in one 128-bit half. Eight pixels x .. x + 7 are
// held as four registers with the pixels (x, x + 4), (x + 1, x + 5), (x + 2, x + 6),
// (x + 3, x + 7) in their low and high halves, so that pairing them gives the colours of
// (x, x + 1 | x + 4, x + 5) and (x + 2, x + 3 | x + 6, x + 7), which pack back to bytes in
// pixel order, and the texel coordinates of x .. x + 7 in order.
//
// Only this file is compiled for AVX2 (by the target pragma below, after every header, so
// that no inline function of a header is compiled for AVX2); its functions run only when
// ChooseSpanSet found AVX2.
#include "engine3d/spans.h"

#if defined(VANTOREL_HAVE_AVX2_SPANS)

#include <immintrin.h>

#include "engine3d/rasterizer.h"
#include "engine3d/spanrow.h"

#if defined(__clang__) // Clang takes the target as an attribute of every function below
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

// After the pragma: the shared walks are compiled for AVX2 in this file (internal linkage).
#include "engine3d/spanwalk.h"

namespace {

inline __m256i Pair(__m128i low, __m128i high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// floor(c * t / 255) per 16-bit position, as the SSE2 Modulate (spanwalk.h).
inline __m256i Modulate(__m256i colour, __m256i texels) {
    const __m256i x = _mm256_mullo_epi16(colour, texels);
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))),
                             7);
}

struct Avx2 {
    static constexpr int Group = 8;

    // The lane offsets of the four pixel pairs from the group's first pixel, and the step of
    // a whole group: permuted lanes, and in the layout of GroupLanes.
    struct Steps {
        Sse2::Steps Quad; // for groups of at most four pixels
        __m128i Step;
        __m256i Offset04, Offset15, Offset26, Offset37;
        __m128i GroupStep;
        __m256i ColourGroupStep, UvGroupStep;
    };

    // The lanes of pixels x .. x + 7: the colour lanes (blue, green, red, depth) of (x, x + 1 |
    // x + 4, x + 5) and (x + 2, x + 3 | x + 6, x + 7), and the texel coordinates (u, v) of
    // x .. x + 7 as 32-bit values. Each position only ever adds steps to its lane (modulo
    // 2^16), so the lanes of the next group are these plus the group step in this layout.
    struct GroupLanes {
        __m256i Colour0145, Colour2367, Uv;
    };

    static Steps MakeSteps(const AttributeLanes& gradient) {
        Steps s;
        const __m128i s1 = PermuteLanes(gradient);
        const __m128i s2 = _mm_add_epi16(s1, s1);
        const __m128i s3 = _mm_add_epi16(s2, s1);
        const __m128i s4 = _mm_add_epi16(s2, s2);
        s.Quad = {s1, s2, s3, s4};
        s.Step = s1;
        s.Offset04 = Pair(_mm_setzero_si128(), s4);
        s.Offset15 = Pair(s1, _mm_add_epi16(s4, s1));
        s.Offset26 = Pair(s2, _mm_add_epi16(s4, s2));
        s.Offset37 = Pair(s3, _mm_add_epi16(s4, s3));
        s.GroupStep = _mm_add_epi16(s4, s4);
        s.ColourGroupStep = _mm256_broadcastq_epi64(s.GroupStep);
        s.UvGroupStep = _mm256_broadcastd_epi32(_mm_shuffle_epi32(s.GroupStep, 2));
        return s;
    }

    // The group lanes of the eight pixels from the permuted lanes of the first.
    [[gnu::always_inline]] static inline GroupLanes Spread(__m128i lanes, const Steps& steps) {
        const __m256i base = _mm256_broadcastsi128_si256(lanes);
        const __m256i l04 = _mm256_add_epi16(base, steps.Offset04);
        const __m256i l15 = _mm256_add_epi16(base, steps.Offset15);
        const __m256i l26 = _mm256_add_epi16(base, steps.Offset26);
        const __m256i l37 = _mm256_add_epi16(base, steps.Offset37);
        return {_mm256_unpacklo_epi64(l04, l15), _mm256_unpacklo_epi64(l26, l37),
                _mm256_unpacklo_epi64(_mm256_unpackhi_epi32(l04, l15),
                                      _mm256_unpackhi_epi32(l26, l37))};
    }

    // Five to eight pixels; fewer than eight are loaded and stored under a mask (nothing
    // past them is touched). The depth-tested kinds test first and leave a group in which
    // no pixel passes without fetching a texel.
    template <SpanKind Kind>
    [[gnu::always_inline]] static inline void Pixels(Pixel* p, int n, const GroupLanes& group,
                                                     const Pixel* texture) {
        constexpr bool depthTested = Kind == SpanKind::ShadeDepth || Kind == SpanKind::Additive;
        const __m256i colour0145 = _mm256_srli_epi16(group.Colour0145, 8);
        const __m256i colour2367 = _mm256_srli_epi16(group.Colour2367, 8);
        const bool full = n == 8;
        const __m256i mask = full ? _mm256_set1_epi32(-1)
                                  : _mm256_cmpgt_epi32(_mm256_set1_epi32(n),
                                                       _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        __m256i old = _mm256_setzero_si256(), pass = _mm256_setzero_si256();
        if constexpr (depthTested) {
            old = full ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))
                       : _mm256_maskload_epi32(reinterpret_cast<const int*>(p), mask);
            // The colour bytes with the depth in the alpha byte: the depth test alone.
            const __m256i depth = _mm256_packus_epi16(colour0145, colour2367);
            pass = _mm256_and_si256(
                _mm256_srai_epi32(_mm256_cmpeq_epi8(_mm256_min_epu8(depth, old), depth), 24), mask);
            if (_mm256_testz_si256(pass, pass)) {
                return;
            }
        }
        // v * 256 + u: the upper bytes of u and v (bytes 1 and 3 of each 32-bit value).
        const __m256i index = _mm256_shuffle_epi8(
            group.Uv, _mm256_setr_epi8(1, 3, -1, -1, 5, 7, -1, -1, 9, 11, -1, -1, 13, 15, -1, -1, 1,
                                       3, -1, -1, 5, 7, -1, -1, 9, 11, -1, -1, 13, 15, -1, -1));
        const __m256i texels =
            _mm256_i32gather_epi32(reinterpret_cast<const int*>(texture), index, 4);
        __m256i result;
        if constexpr (Kind == SpanKind::Texture) {
            result = texels;
        } else {
            // Texel alpha 255 passes the depth through the product; alpha 0 gives alpha 0.
            const __m256i alphaed = Kind == SpanKind::ShadeDepth
                                        ? _mm256_or_si256(texels, _mm256_set1_epi32(AlphaFull))
                                        : _mm256_and_si256(texels, _mm256_set1_epi32(AlphaNone));
            const __m256i zero = _mm256_setzero_si256();
            const __m256i fresh =
                _mm256_packus_epi16(Modulate(colour0145, _mm256_unpacklo_epi8(alphaed, zero)),
                                    Modulate(colour2367, _mm256_unpackhi_epi8(alphaed, zero)));
            if constexpr (Kind == SpanKind::Shade) {
                result = fresh;
            } else if constexpr (Kind == SpanKind::ShadeDepth) {
                result = _mm256_blendv_epi8(old, fresh, pass);
            } else {
                // Alpha 0 in the product: the saturating add keeps the pixel's alpha.
                result = _mm256_blendv_epi8(old, _mm256_adds_epu8(fresh, old), pass);
            }
        }
        if (full) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), result);
        } else {
            _mm256_maskstore_epi32(reinterpret_cast<int*>(p), mask, result);
        }
    }

    // The last one to seven pixels of a row: one to three one by one, four as the SSE2
    // quad (four texel loads cost less than a gather), five to seven as a masked group.
    template <SpanKind Kind>
    static void Tail(Pixel* p, int n, __m128i lanes, const Steps& steps, const Pixel* texture) {
        if (n < 4) {
            Sse2::Tail<Kind>(p, n, lanes, steps.Quad, texture);
        } else if (n == 4) {
            Sse2::Pixels<Kind>(p, 4, lanes, steps.Quad, texture);
        } else {
            Pixels<Kind>(p, n, Spread(lanes, steps), texture);
        }
    }

    // count pixels from p: whole groups, their lanes stepped in the group layout, then the
    // tail.
    template <SpanKind Kind>
    [[gnu::always_inline]] static inline void Row(Pixel* p, std::int32_t count, __m128i lanes,
                                                  const Steps& steps, const Pixel* texture) {
        if (count >= Group) {
            GroupLanes group = Spread(lanes, steps);
            do {
                Pixels<Kind>(p, Group, group, texture);
                group.Colour0145 = _mm256_add_epi16(group.Colour0145, steps.ColourGroupStep);
                group.Colour2367 = _mm256_add_epi16(group.Colour2367, steps.ColourGroupStep);
                group.Uv = _mm256_add_epi16(group.Uv, steps.UvGroupStep);
                lanes = _mm_add_epi16(lanes, steps.GroupStep);
                count -= Group;
                p += Group;
            } while (count >= Group);
        }
        if (count > 0) {
            Tail<Kind>(p, count, lanes, steps, texture);
        }
    }
};

} // namespace

constinit const SpanSet Avx2Spans = VectorSpanSet<Avx2>();

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
