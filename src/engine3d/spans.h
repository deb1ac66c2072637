// spans.h - the four span functions, each as a scalar reference and an SSE2 twin that gives
// the same bytes; the rasterizer picks one set at start-up (ChooseSpanSet).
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
// The SSE2 spans hold all eight lanes of a pixel in one 128-bit register (eight 16-bit
// lanes), work four pixels at a time (the depth test as a per-pixel select) and compute
// Mod(c, t) = floor(c * t / 255) as (x + (x >> 8) + 1) >> 8 with x = c * t, which equals
// the table for every c, t in 0..255.
#pragma once

#include "engine3d/rasterizer.h"

void SpanTextureScalar(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                       const AttributeLanes& lanesL, const AttributeLanes& gradient);
void SpanTextureShadeScalar(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                            const AttributeLanes& lanesL, const AttributeLanes& gradient);
void SpanTextureShadeDepthScalar(std::int32_t edgeS, std::int32_t edgeL,
                                 const AttributeLanes& lanesS, const AttributeLanes& lanesL,
                                 const AttributeLanes& gradient);
void SpanAdditiveScalar(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                        const AttributeLanes& lanesL, const AttributeLanes& gradient);

constexpr SpanSet ScalarSpans = {SpanTextureScalar, SpanTextureShadeScalar,
                                 SpanTextureShadeDepthScalar, SpanAdditiveScalar};

#if defined(__SSE2__)
#define VANTOREL_HAVE_SSE2_SPANS 1
void SpanTextureSse2(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                     const AttributeLanes& lanesL, const AttributeLanes& gradient);
void SpanTextureShadeSse2(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                          const AttributeLanes& lanesL, const AttributeLanes& gradient);
void SpanTextureShadeDepthSse2(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                               const AttributeLanes& lanesL, const AttributeLanes& gradient);
void SpanAdditiveSse2(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                      const AttributeLanes& lanesL, const AttributeLanes& gradient);

constexpr SpanSet Sse2Spans = {SpanTextureSse2, SpanTextureShadeSse2, SpanTextureShadeDepthSse2,
                               SpanAdditiveSse2};
#endif

// The SSE2 set where the processor has it (always on x86-64), else the scalar set.
SpanSet ChooseSpanSet();
