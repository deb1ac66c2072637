// spans.h - the four span functions, each as a scalar reference and SSE2 and AVX2 twins that
// give the same bytes; the rasterizer takes the set of Processor.Level (platform/processor.h)
// at start-up (ChooseSpanSet).
//
// Per pixel, with u, v, r, g, b, d the upper bytes of lanes 0, 1, 4, 5, 6, 7, T the texel
// CurrentTexture[v * 256 + u], Mod(c, t) = ModulateTable[c * 256 + t] and P the target
// pixel with alpha pa:
// - Texture:           P := T (all four bytes). No depth test.
// - TextureShade:      P := (0, Mod(r, T.red), Mod(g, T.green), Mod(b, T.blue)). No depth.
// - TextureShadeDepth: if d <= pa: P := (d, Mod(r, T.red), Mod(g, T.green), Mod(b, T.blue)).
// - Additive:          if d <= pa: each colour byte of P := min(255, P + Mod(colour, texel));
//                      alpha kept (depth tested, not written).
// The lanes advance by the gradient after every pixel, drawn or not.
//
// The vector sets also have a half walker per span (rasterizer.h): the rows of a half in
// one call, with the per-triangle constants made once; the scalar set walks row by row
// through its spans, the reference for both.
//
// The SSE2 spans hold all eight lanes of a pixel in one 128-bit register (eight 16-bit
// lanes), work four pixels at a time (the depth test as a per-pixel select) and compute
// Mod(c, t) = floor(c * t / 255) as (x * 0x8081) >> 23 with x = c * t (one high-half
// multiply), which equals the table for every c, t in 0..255. The depth-tested spans test four
// pixels' depths before anything else and leave a quad where none passes; the last one to three
// pixels of a row are drawn one by one (measured cheaper than one partial quad).
//
// The AVX2 spans work eight pixels at a time the same way, with the lanes in pixel order
// (spans_avx2.cpp); the last one to seven pixels of a row are one group of eight whose pixels
// past the row are stored back unchanged (under a mask where the eight would reach past the
// target).
#pragma once

#include "engine3d/rasterizer.h"
#include "platform/processor.h"

void SpanTextureScalar(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                       const AttributeLanes& lanesL, const AttributeLanes& gradient);
void SpanTextureShadeScalar(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                            const AttributeLanes& lanesL, const AttributeLanes& gradient);
void SpanTextureShadeDepthScalar(std::int32_t edgeS, std::int32_t edgeL,
                                 const AttributeLanes& lanesS, const AttributeLanes& lanesL,
                                 const AttributeLanes& gradient);
void SpanAdditiveScalar(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                        const AttributeLanes& lanesL, const AttributeLanes& gradient);

constexpr SpanSet ScalarSpans = {SpanTextureScalar,
                                 SpanTextureShadeScalar,
                                 SpanTextureShadeDepthScalar,
                                 SpanAdditiveScalar,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};

#if defined(VANTOREL_SSE2)
extern const SpanSet Sse2Spans;
#endif

#if defined(VANTOREL_AVX2)
// Compiled for AVX2 (spans_avx2.cpp); call only where Processor.Available is Avx2.
extern const SpanSet Avx2Spans;
#endif

// The set of a level (at most Processor.Available): ScalarSpans, Sse2Spans or Avx2Spans.
SpanSet SpanSetFor(SimdLevel level);
// SpanSetFor(Processor.Level).
SpanSet ChooseSpanSet();
