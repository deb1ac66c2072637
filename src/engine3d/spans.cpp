// spans.cpp - the span functions: scalar references and their SSE2 twins.
#include "engine3d/spans.h"

#include <cstdlib>
#include <string_view>

#if defined(__SSE2__)
#include "engine3d/spanwalk.h"
#endif

#include "engine3d/fixedmath.h"
#include "engine3d/spanrow.h"

namespace {

// One row's work after the common clipping: pixels [Left, Right) of Row, starting from
// Lanes (already advanced over the columns clipped on the left).
struct SpanRow {
    Pixel* Row;
    std::int32_t Left;
    std::int32_t Right;
    AttributeLanes Lanes;
};

// The common part of every span: takes the row, advances CurrentRow, orders the edges and
// clips the columns. False when the row draws nothing.
inline bool SetUpSpanRow(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                         const AttributeLanes& lanesL, const AttributeLanes& gradient,
                         SpanRow& row) {
    RowColumns columns;
    if (!TakeSpanRow(row.Row) || !ClipRowColumns(edgeS, edgeL, RasterTarget.Width, columns)) {
        return false;
    }
    row.Lanes = columns.FromShort ? lanesS : lanesL;
    for (int k = 0; k < LaneCount; ++k) {
        row.Lanes.Lane[k] =
            static_cast<std::uint16_t>(row.Lanes.Lane[k] + columns.Skipped * gradient.Lane[k]);
    }
    row.Left = columns.Left;
    row.Right = columns.Left + columns.Count;
    return true;
}

inline void StepLanes(AttributeLanes& lanes, const AttributeLanes& gradient) {
    for (int k = 0; k < LaneCount; ++k) {
        lanes.Lane[k] = static_cast<std::uint16_t>(lanes.Lane[k] + gradient.Lane[k]);
    }
}

// Texel index v * 256 + u from the upper bytes of lanes 0 and 1.
inline std::uint32_t TexelIndex(const AttributeLanes& lanes) {
    return (lanes.Lane[LaneV] & 0xFF00u) | (lanes.Lane[LaneU] >> 8);
}

// Red, green and blue of the texel modulated by the lanes' colour, alpha 0.
inline Pixel ModulateScalar(const AttributeLanes& lanes, Pixel texel) {
    const std::uint32_t red =
        ModulateTable[(lanes.Lane[LaneRed] & 0xFF00u) | ((texel >> 16) & 0xFF)];
    const std::uint32_t green =
        ModulateTable[(lanes.Lane[LaneGreen] & 0xFF00u) | ((texel >> 8) & 0xFF)];
    const std::uint32_t blue = ModulateTable[(lanes.Lane[LaneBlue] & 0xFF00u) | (texel & 0xFF)];
    return (red << 16) | (green << 8) | blue;
}

inline std::uint32_t SaturatedByteSum(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t sum = a + b;
    return sum > 255 ? 255 : sum;
}

} // namespace

namespace {

// Runs the common part, then op(pixel, lanes, texture) for every pixel of the row,
// stepping the lanes after each.
template <typename Operation>
inline void RunScalarSpan(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                          const AttributeLanes& lanesL, const AttributeLanes& gradient,
                          Operation op) {
    SpanRow row;
    if (!SetUpSpanRow(edgeS, edgeL, lanesS, lanesL, gradient, row)) {
        return;
    }
    const Pixel* texture = Rasterizer.CurrentTexture;
    for (std::int32_t x = row.Left; x < row.Right; ++x) {
        op(row.Row[x], row.Lanes, texture);
        StepLanes(row.Lanes, gradient);
    }
}

} // namespace

void SpanTextureScalar(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                       const AttributeLanes& lanesL, const AttributeLanes& gradient) {
    RunScalarSpan(edgeS, edgeL, lanesS, lanesL, gradient,
                  [](Pixel& p, const AttributeLanes& lanes, const Pixel* texture) {
                      p = texture[TexelIndex(lanes)];
                  });
}

void SpanTextureShadeScalar(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                            const AttributeLanes& lanesL, const AttributeLanes& gradient) {
    RunScalarSpan(edgeS, edgeL, lanesS, lanesL, gradient,
                  [](Pixel& p, const AttributeLanes& lanes, const Pixel* texture) {
                      p = ModulateScalar(lanes, texture[TexelIndex(lanes)]);
                  });
}

void SpanTextureShadeDepthScalar(std::int32_t edgeS, std::int32_t edgeL,
                                 const AttributeLanes& lanesS, const AttributeLanes& lanesL,
                                 const AttributeLanes& gradient) {
    RunScalarSpan(edgeS, edgeL, lanesS, lanesL, gradient,
                  [](Pixel& p, const AttributeLanes& lanes, const Pixel* texture) {
                      const std::uint32_t depth = lanes.Lane[LaneDepth] >> 8;
                      if (depth <= p >> 24) {
                          p = (depth << 24) | ModulateScalar(lanes, texture[TexelIndex(lanes)]);
                      }
                  });
}

void SpanAdditiveScalar(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                        const AttributeLanes& lanesL, const AttributeLanes& gradient) {
    RunScalarSpan(edgeS, edgeL, lanesS, lanesL, gradient,
                  [](Pixel& p, const AttributeLanes& lanes, const Pixel* texture) {
                      if ((lanes.Lane[LaneDepth] >> 8) > p >> 24) {
                          return;
                      }
                      const Pixel m = ModulateScalar(lanes, texture[TexelIndex(lanes)]);
                      p = (p & 0xFF000000u) | (SaturatedByteSum((p >> 16) & 0xFF, m >> 16) << 16) |
                          (SaturatedByteSum((p >> 8) & 0xFF, (m >> 8) & 0xFF) << 8) |
                          SaturatedByteSum(p & 0xFF, m & 0xFF);
                  });
}

#if defined(VANTOREL_HAVE_SSE2_SPANS)

namespace {

// The SSE2 backend of the vector walks (spanwalk.h): four pixels x .. x + 3 at a time from
// their lanes, whose colour halves pair up as x | x + 1 and x + 2 | x + 3 for the products.

// The texel indices v * 256 + u of four pixels' lanes, as 32-bit values.
inline __m128i TexelIndices(__m128i l0, __m128i l1, __m128i l2, __m128i l3) {
    const __m128i uv = _mm_unpacklo_epi64(_mm_unpackhi_epi32(l0, l1), _mm_unpackhi_epi32(l2, l3));
    return _mm_or_si128(_mm_and_si128(_mm_srli_epi32(uv, 8), _mm_set1_epi32(0xFF)),
                        _mm_and_si128(_mm_srli_epi32(uv, 16), _mm_set1_epi32(0xFF00)));
}

// Per 16-bit position: floor(c * t / 255) of colour bytes c (already shifted down from the
// lanes' upper bytes) with the texel bytes t (both 0..255, so c * t fits in 16 bits),
// computed as (x + (x >> 8) + 1) >> 8 with x = c * t.
inline __m128i Modulate(__m128i colour, __m128i texels) {
    const __m128i x = _mm_mullo_epi16(colour, texels);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), _mm_set1_epi16(1)),
                          8);
}

// Where the depth byte (the alpha of fresh) is at most the old pixel's alpha: all ones.
inline __m128i DepthPasses(__m128i fresh, __m128i old) {
    return _mm_srai_epi32(_mm_cmpeq_epi8(_mm_min_epu8(fresh, old), fresh), 24);
}

inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// The first n (1..4) pixels at p; positions past n are zero. Nothing past them is read.
inline __m128i LoadPixels(const Pixel* p, int n) {
    if (n == 4) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    const __m128i first = _mm_cvtsi32_si128(static_cast<int>(p[0]));
    if (n == 1) {
        return first;
    }
    const __m128i two = _mm_unpacklo_epi32(first, _mm_cvtsi32_si128(static_cast<int>(p[1])));
    if (n == 2) {
        return two;
    }
    return _mm_unpacklo_epi64(two, _mm_cvtsi32_si128(static_cast<int>(p[2])));
}

// Stores the first n (1..4) pixels of v at p; nothing past them is written.
inline void StorePixels(Pixel* p, __m128i v, int n) {
    if (n == 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        return;
    }
    p[0] = static_cast<Pixel>(_mm_cvtsi128_si32(v));
    if (n >= 2) {
        p[1] = static_cast<Pixel>(_mm_cvtsi128_si32(_mm_srli_si128(v, 4)));
    }
    if (n == 3) {
        p[2] = static_cast<Pixel>(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
    }
}

constexpr int AlphaNone = 0x00FFFFFF;
constexpr int AlphaFull = static_cast<int>(0xFF000000u);

struct Sse2 {
    static constexpr int Group = 4;

    // The lane steps of one, two, three and four pixels.
    struct Steps {
        __m128i Step, Step2, Step3, GroupStep;
    };

    static Steps MakeSteps(const AttributeLanes& gradient) {
        Steps s;
        s.Step = PermuteLanes(gradient);
        s.Step2 = _mm_add_epi16(s.Step, s.Step);
        s.Step3 = _mm_add_epi16(s.Step2, s.Step);
        s.GroupStep = _mm_add_epi16(s.Step2, s.Step2);
        return s;
    }

    // The depth-tested kinds test first and leave a quad in which no pixel passes without
    // fetching a texel; fewer than four pixels are loaded and stored one by one.
    template <SpanKind Kind>
    static void Pixels(Pixel* p, int n, __m128i lanes, const Steps& steps, const Pixel* texture) {
        constexpr bool depthTested = Kind == SpanKind::ShadeDepth || Kind == SpanKind::Additive;
        const __m128i l1 = _mm_add_epi16(lanes, steps.Step);
        const __m128i l2 = _mm_add_epi16(lanes, steps.Step2);
        const __m128i l3 = _mm_add_epi16(lanes, steps.Step3);
        const __m128i colour01 = _mm_srli_epi16(_mm_unpacklo_epi64(lanes, l1), 8);
        const __m128i colour23 = _mm_srli_epi16(_mm_unpacklo_epi64(l2, l3), 8);
        __m128i old = _mm_setzero_si128(), pass = _mm_setzero_si128();
        if constexpr (depthTested) {
            old = LoadPixels(p, n);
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
            StorePixels(p, texels, n);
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
            StorePixels(p, fresh, n);
        } else if constexpr (Kind == SpanKind::ShadeDepth) {
            StorePixels(p, Select(pass, fresh, old), n);
        } else {
            // Alpha 0 in the product: the saturating add keeps the pixel's alpha.
            StorePixels(p, Select(pass, _mm_adds_epu8(fresh, old), old), n);
        }
    }
};

} // namespace

constinit const SpanSet Sse2Spans = VectorSpanSet<Sse2>();

#endif

bool ProcessorHasAvx2() {
#if defined(VANTOREL_HAVE_AVX2_SPANS)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

SpanSet ChooseSpanSet() {
    const char* forced = std::getenv("VANTOREL_SPANS");
    const std::string_view name = forced != nullptr ? forced : "";
    if (name == "scalar") {
        return ScalarSpans;
    }
#if defined(VANTOREL_HAVE_AVX2_SPANS)
    if (name != "sse2" && ProcessorHasAvx2()) {
        return Avx2Spans;
    }
#endif
#if defined(VANTOREL_HAVE_SSE2_SPANS)
    return Sse2Spans;
#else
    return ScalarSpans;
#endif
}
