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

// The SSE2 spans keep the lanes permuted so that the low four 16-bit positions hold
// blue, green, red, depth (the byte order of a pixel) and the high four u, v and the
// spares: position 0..3 = lanes 6, 5, 4, 7; 4..7 = lanes 0, 1, 2, 3.
inline __m128i PermuteLanes(const AttributeLanes& lanes) {
    const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes.Lane));
    const __m128i halvesSwapped = _mm_shuffle_epi32(x, _MM_SHUFFLE(1, 0, 3, 2));
    return _mm_shufflelo_epi16(halvesSwapped, _MM_SHUFFLE(3, 0, 1, 2));
}

// Texel index v * 256 + u from the permuted lanes (u at position 4, v at 5).
inline std::uint32_t TexelIndexSse2(__m128i lanes) {
    const std::uint32_t uv =
        static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(lanes, 8)));
    return ((uv >> 16) & 0xFF00u) | ((uv >> 8) & 0xFFu);
}

inline std::uint32_t DepthSse2(__m128i lanes) {
    return static_cast<std::uint32_t>(_mm_extract_epi16(lanes, 3)) >> 8;
}

// Bytes blue, green, red, alpha: floor(c * t / 255) of the lanes' colour and depth bytes
// (c) with the texel's bytes (t); texel alpha 255 passes the depth through, 0 gives 0.
inline __m128i ModulateSse2(__m128i lanes, Pixel texel) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i t = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(texel)), zero);
    const __m128i c = _mm_srli_epi16(lanes, 8);
    const __m128i x = _mm_mullo_epi16(c, t); // at most 255 * 255: exact in 16 bits
    const __m128i q =
        _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), _mm_set1_epi16(1)), 8);
    return _mm_packus_epi16(q, zero);
}

inline void StorePixel(Pixel* p, __m128i bytes) {
    *p = static_cast<Pixel>(_mm_cvtsi128_si32(bytes));
}

// Runs the common part, then op(pixel, lanes, texture) for every pixel of the row with the
// lanes permuted in one register, stepping them after each pixel.
template <typename Operation>
inline void RunSse2Span(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                        const AttributeLanes& lanesL, const AttributeLanes& gradient,
                        Operation op) {
    SpanRow row;
    if (!SetUpSpanRow(edgeS, edgeL, lanesS, lanesL, gradient, row)) {
        return;
    }
    const Pixel* texture = Rasterizer.CurrentTexture;
    __m128i lanes = PermuteLanes(row.Lanes);
    const __m128i step = PermuteLanes(gradient);
    for (std::int32_t x = row.Left; x < row.Right; ++x) {
        op(row.Row[x], lanes, texture);
        lanes = _mm_add_epi16(lanes, step);
    }
}

} // namespace

void SpanTextureSse2(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                     const AttributeLanes& lanesL, const AttributeLanes& gradient) {
    RunSse2Span(
        edgeS, edgeL, lanesS, lanesL, gradient,
        [](Pixel& p, __m128i lanes, const Pixel* texture) { p = texture[TexelIndexSse2(lanes)]; });
}

void SpanTextureShadeSse2(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                          const AttributeLanes& lanesL, const AttributeLanes& gradient) {
    RunSse2Span(
        edgeS, edgeL, lanesS, lanesL, gradient, [](Pixel& p, __m128i lanes, const Pixel* texture) {
            // Texel alpha 0: the product's alpha is 0.
            StorePixel(&p, ModulateSse2(lanes, texture[TexelIndexSse2(lanes)] & 0x00FFFFFFu));
        });
}

void SpanTextureShadeDepthSse2(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                               const AttributeLanes& lanesL, const AttributeLanes& gradient) {
    RunSse2Span(
        edgeS, edgeL, lanesS, lanesL, gradient, [](Pixel& p, __m128i lanes, const Pixel* texture) {
            if (DepthSse2(lanes) <= p >> 24) {
                // Texel alpha 255: the product's alpha is the depth.
                StorePixel(&p, ModulateSse2(lanes, texture[TexelIndexSse2(lanes)] | 0xFF000000u));
            }
        });
}

void SpanAdditiveSse2(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                      const AttributeLanes& lanesL, const AttributeLanes& gradient) {
    RunSse2Span(
        edgeS, edgeL, lanesS, lanesL, gradient, [](Pixel& p, __m128i lanes, const Pixel* texture) {
            if (DepthSse2(lanes) > p >> 24) {
                return;
            }
            // Texel alpha 0: adding the product keeps the pixel's alpha.
            const __m128i m = ModulateSse2(lanes, texture[TexelIndexSse2(lanes)] & 0x00FFFFFFu);
            StorePixel(&p, _mm_adds_epu8(m, _mm_cvtsi32_si128(static_cast<int>(p))));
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
