// spans.cpp - the span functions: scalar references and their SSE2 twins.
#include "engine3d/spans.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine3d/fixedmath.h"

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
    const std::int32_t y = RasterTarget.CurrentRow;
    RasterTarget.CurrentRow = WrapInt32(static_cast<std::int64_t>(y) + 1);
    if (y < 0 || y >= RasterTarget.Height) {
        return false;
    }
    const std::int32_t xs = edgeS >> 16; // floor of the 16.16 position
    const std::int32_t xl = edgeL >> 16;
    std::int32_t left, right;
    const AttributeLanes* lanes;
    if (xs < xl) {
        left = xs;
        right = xl;
        lanes = &lanesS;
    } else {
        left = xl;
        right = xs;
        lanes = &lanesL;
    }
    if (right < 0 || left >= RasterTarget.Width) {
        return false;
    }
    if (right > RasterTarget.Width) {
        right = RasterTarget.Width;
    }
    row.Lanes = *lanes;
    if (left < 0) {
        const std::uint32_t skipped = static_cast<std::uint32_t>(-left);
        for (int k = 0; k < LaneCount; ++k) {
            row.Lanes.Lane[k] =
                static_cast<std::uint16_t>(row.Lanes.Lane[k] + skipped * gradient.Lane[k]);
        }
        left = 0;
    }
    row.Row = RasterTarget.Pixels + static_cast<std::ptrdiff_t>(y) * RasterTarget.Width;
    row.Left = left;
    row.Right = right;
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

// Register layout of the SSE2 spans. The eight lanes of a pixel travel together in one
// register, permuted so that positions 0..3 hold blue, green, red, depth (lanes 6, 5, 4, 7:
// the byte order of a pixel) and positions 4..7 hold u, v and the two spares (lanes 0..3).
// Four pixels are worked at once from the lanes of x, x + 1, x + 2, x + 3; their colour
// halves pair up as x | x + 1 and x + 2 | x + 3 for the products.
inline __m128i PermuteLanes(const AttributeLanes& lanes) {
    const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes.Lane));
    const __m128i halvesSwapped = _mm_shuffle_epi32(x, _MM_SHUFFLE(1, 0, 3, 2));
    return _mm_shufflelo_epi16(halvesSwapped, _MM_SHUFFLE(3, 0, 1, 2));
}

// Texel index v * 256 + u from permuted lanes (u at position 4, v at 5).
inline std::uint32_t TexelIndexSse2(__m128i lanes) {
    const std::uint32_t uv =
        static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(lanes, 8)));
    return ((uv >> 16) & 0xFF00u) | ((uv >> 8) & 0xFFu);
}

// The texel indices of four pixels' lanes, as 32-bit values.
inline __m128i TexelIndices(__m128i l0, __m128i l1, __m128i l2, __m128i l3) {
    const __m128i uv = _mm_unpacklo_epi64(_mm_unpackhi_epi32(l0, l1), _mm_unpackhi_epi32(l2, l3));
    return _mm_or_si128(_mm_and_si128(_mm_srli_epi32(uv, 8), _mm_set1_epi32(0xFF)),
                        _mm_and_si128(_mm_srli_epi32(uv, 16), _mm_set1_epi32(0xFF00)));
}

// Per 16-bit position: floor(c * t / 255) of the colour's upper bytes c with the texel
// bytes t (both 0..255, so c * t fits in 16 bits), computed as (x + (x >> 8) + 1) >> 8.
inline __m128i Modulate(__m128i colour, __m128i texels) {
    const __m128i x = _mm_mullo_epi16(_mm_srli_epi16(colour, 8), texels);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), _mm_set1_epi16(1)),
                          8);
}

inline __m128i WidenTexel(Pixel texel) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(texel)), _mm_setzero_si128());
}

// Two texels as 16-bit bytes: the first in positions 0..3, the second in 4..7.
inline __m128i WidenTexels(Pixel first, Pixel second) {
    const __m128i pair = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(first)),
                                            _mm_cvtsi32_si128(static_cast<int>(second)));
    return _mm_unpacklo_epi8(pair, _mm_setzero_si128());
}

inline std::uint32_t DepthOf(__m128i colour) {
    return static_cast<std::uint32_t>(_mm_extract_epi16(colour, 3)) >> 8;
}

inline Pixel LowPixel(__m128i bytes) {
    return static_cast<Pixel>(_mm_cvtsi128_si32(bytes));
}

// Where the new pixel's alpha (its depth) is at most the old pixel's alpha: new, else old.
inline __m128i DepthSelect(__m128i fresh, __m128i old, __m128i candidate) {
    const __m128i pass =
        _mm_srai_epi32(_mm_cmpeq_epi8(_mm_min_epu8(fresh, old), fresh), 24); // alpha byte decides
    return _mm_or_si128(_mm_and_si128(pass, candidate), _mm_andnot_si128(pass, old));
}

// Texel alpha of 255 passes the depth through the product; 0 gives alpha 0.
constexpr Pixel AlphaFull = 0xFF000000u;
constexpr Pixel AlphaNone = 0x00FFFFFFu;

// Runs the common part, then for every four pixels quad(p, colour01, colour23, texels) with
// the colour halves of their lanes paired, and for the last one to three pixels
// single(pixel, lanes, texel); the lanes step by the gradient per pixel.
template <typename Quad, typename Single>
inline void RunSse2Span(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                        const AttributeLanes& lanesL, const AttributeLanes& gradient, Quad quad,
                        Single single) {
    SpanRow row;
    if (!SetUpSpanRow(edgeS, edgeL, lanesS, lanesL, gradient, row)) {
        return;
    }
    const Pixel* texture = Rasterizer.CurrentTexture;
    const __m128i step = PermuteLanes(gradient);
    const __m128i step2 = _mm_add_epi16(step, step);
    const __m128i step3 = _mm_add_epi16(step2, step);
    const __m128i step4 = _mm_add_epi16(step2, step2);
    __m128i lanes = PermuteLanes(row.Lanes);
    Pixel* p = row.Row + row.Left;
    Pixel* const end = row.Row + row.Right;
    for (; end - p >= 4; p += 4) {
        const __m128i l1 = _mm_add_epi16(lanes, step);
        const __m128i l2 = _mm_add_epi16(lanes, step2);
        const __m128i l3 = _mm_add_epi16(lanes, step3);
        const __m128i index = TexelIndices(lanes, l1, l2, l3);
        const Pixel t[4] = {
            texture[_mm_extract_epi16(index, 0)], texture[_mm_extract_epi16(index, 2)],
            texture[_mm_extract_epi16(index, 4)], texture[_mm_extract_epi16(index, 6)]};
        quad(p, _mm_unpacklo_epi64(lanes, l1), _mm_unpacklo_epi64(l2, l3), t);
        lanes = _mm_add_epi16(lanes, step4);
    }
    for (; p < end; ++p) {
        single(*p, lanes, texture[TexelIndexSse2(lanes)]);
        lanes = _mm_add_epi16(lanes, step);
    }
}

inline __m128i LoadQuad(const Pixel* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void StoreQuad(Pixel* p, __m128i pixels) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), pixels);
}

// The 16-bit texel positions with their alpha replaced: (t & keep) | fill, for two pixels.
struct TexelAlpha {
    __m128i Keep;
    __m128i Fill;
};
// Alpha 255 (the product's alpha is then the depth) or alpha 0 (the product's alpha is 0).
inline TexelAlpha AlphaToFull() {
    return {_mm_set1_epi16(-1), _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255)};
}
inline TexelAlpha AlphaToNone() {
    return {_mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0), _mm_setzero_si128()};
}

// Four modulated pixels, packed to bytes.
inline __m128i ModulateQuad(__m128i colour01, __m128i colour23, const Pixel t[4],
                            TexelAlpha alpha) {
    auto texels = [alpha](Pixel first, Pixel second) {
        return _mm_or_si128(_mm_and_si128(WidenTexels(first, second), alpha.Keep), alpha.Fill);
    };
    return _mm_packus_epi16(Modulate(colour01, texels(t[0], t[1])),
                            Modulate(colour23, texels(t[2], t[3])));
}

inline __m128i ModulateSingle(__m128i colour, Pixel texel) {
    return _mm_packus_epi16(Modulate(colour, WidenTexel(texel)), _mm_setzero_si128());
}

} // namespace

void SpanTextureSse2(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                     const AttributeLanes& lanesL, const AttributeLanes& gradient) {
    RunSse2Span(
        edgeS, edgeL, lanesS, lanesL, gradient,
        [](Pixel* p, __m128i, __m128i, const Pixel t[4]) {
            StoreQuad(p, _mm_setr_epi32(static_cast<int>(t[0]), static_cast<int>(t[1]),
                                        static_cast<int>(t[2]), static_cast<int>(t[3])));
        },
        [](Pixel& p, __m128i, Pixel texel) { p = texel; });
}

void SpanTextureShadeSse2(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                          const AttributeLanes& lanesL, const AttributeLanes& gradient) {
    RunSse2Span(
        edgeS, edgeL, lanesS, lanesL, gradient,
        [](Pixel* p, __m128i colour01, __m128i colour23, const Pixel t[4]) {
            StoreQuad(p, ModulateQuad(colour01, colour23, t, AlphaToNone()));
        },
        [](Pixel& p, __m128i colour, Pixel texel) {
            p = LowPixel(ModulateSingle(colour, texel & AlphaNone));
        });
}

void SpanTextureShadeDepthSse2(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                               const AttributeLanes& lanesL, const AttributeLanes& gradient) {
    RunSse2Span(
        edgeS, edgeL, lanesS, lanesL, gradient,
        [](Pixel* p, __m128i colour01, __m128i colour23, const Pixel t[4]) {
            const __m128i fresh = ModulateQuad(colour01, colour23, t, AlphaToFull());
            StoreQuad(p, DepthSelect(fresh, LoadQuad(p), fresh));
        },
        [](Pixel& p, __m128i colour, Pixel texel) {
            if (DepthOf(colour) <= p >> 24) {
                p = LowPixel(ModulateSingle(colour, texel | AlphaFull));
            }
        });
}

void SpanAdditiveSse2(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                      const AttributeLanes& lanesL, const AttributeLanes& gradient) {
    RunSse2Span(
        edgeS, edgeL, lanesS, lanesL, gradient,
        [](Pixel* p, __m128i colour01, __m128i colour23, const Pixel t[4]) {
            // The depth rides in the product's alpha for the test, then is cleared so that
            // the saturating add keeps the pixel's alpha.
            const __m128i fresh = ModulateQuad(colour01, colour23, t, AlphaToFull());
            const __m128i old = LoadQuad(p);
            const __m128i sum = _mm_adds_epu8(
                _mm_and_si128(fresh, _mm_set1_epi32(static_cast<int>(AlphaNone))), old);
            StoreQuad(p, DepthSelect(fresh, old, sum));
        },
        [](Pixel& p, __m128i colour, Pixel texel) {
            if (DepthOf(colour) <= p >> 24) {
                const __m128i m = ModulateSingle(colour, texel & AlphaNone);
                p = LowPixel(_mm_adds_epu8(m, _mm_cvtsi32_si128(static_cast<int>(p))));
            }
        });
}

#endif

SpanSet ChooseSpanSet() {
#if defined(VANTOREL_HAVE_SSE2_SPANS)
    return Sse2Spans;
#else
    return ScalarSpans;
#endif
}
