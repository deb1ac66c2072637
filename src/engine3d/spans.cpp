// spans.cpp - the span functions: scalar references and their SSE2 twins.
#include "engine3d/spans.h"

#include "platform/processor.h"

#if defined(VANTOREL_SSE2)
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
    // The row is taken first, so CurrentRow moves on even when the columns then clip to nothing; a
    // row outside the target skips the clipping and leaves columns unset.
    if (!TakeSpanRow(row.Row) || !ClipRowColumns(edgeS, edgeL, RasterTarget.Width, columns)) {
        return false;
    }
    row.Lanes = columns.FromShort ? lanesS : lanesL;
    for (int k = 0; k < LaneCount; ++k) {
        // The lanes jump over the clipped columns in one multiplication, modulo 2^16, which equals
        // stepping one by one. A negative gradient works as its two's complement: lane 0x0100,
        // gradient 0xFFFF (-1) and 3 skipped pixels give 0x300FD, cut to 0x00FD, that is 256 - 3.
        row.Lanes.Lane[k] =
            static_cast<std::uint16_t>(row.Lanes.Lane[k] + columns.Skipped * gradient.Lane[k]);
    }
    row.Left = columns.Left;
    // Count is 0 when both edges fall in the same column: the row still counts as set up, and the
    // pixel loop runs zero times.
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
    // With V 0x1234 and U 0xABCD the index is 0x12AB. It is at most 0xFFFF, so coordinates wrap at
    // the texture's borders, and the texture must hold 65536 texels.
    return (lanes.Lane[LaneV] & 0xFF00u) | (lanes.Lane[LaneU] >> 8);
}

// Red, green and blue of the texel modulated by the lanes' colour, alpha 0.
inline Pixel ModulateScalar(const AttributeLanes& lanes, Pixel texel) {
    // The lane's upper byte is masked in place, which already multiplies it by 256: lane 0x80FF
    // and texel red 0x40 read entry 0x8040.
    const std::uint32_t red =
        ModulateTable[(lanes.Lane[LaneRed] & 0xFF00u) | ((texel >> 16) & 0xFF)];
    const std::uint32_t green =
        ModulateTable[(lanes.Lane[LaneGreen] & 0xFF00u) | ((texel >> 8) & 0xFF)];
    const std::uint32_t blue = ModulateTable[(lanes.Lane[LaneBlue] & 0xFF00u) | (texel & 0xFF)];
    return (red << 16) | (green << 8) | blue;
}

// Clamps at 255 so that a bright sum cannot carry into the neighbouring colour byte: 200 + 100
// gives 255, not 44 and a carry.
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
        // Runs even when op left the pixel alone, because a return inside op ends only that pixel;
        // the lanes must stay in step with x.
        StepLanes(row.Lanes, gradient);
    }
}

} // namespace

void SpanTextureScalar(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                       const AttributeLanes& lanesL, const AttributeLanes& gradient) {
    RunScalarSpan(edgeS, edgeL, lanesS, lanesL, gradient,
                  [](Pixel& p, const AttributeLanes& lanes, const Pixel* texture) {
                      // The texel's own alpha replaces the pixel's depth byte, so it is what later
                      // depth-tested spans compare against.
                      p = texture[TexelIndex(lanes)];
                  });
}

void SpanTextureShadeScalar(std::int32_t edgeS, std::int32_t edgeL, const AttributeLanes& lanesS,
                            const AttributeLanes& lanesL, const AttributeLanes& gradient) {
    RunScalarSpan(edgeS, edgeL, lanesS, lanesL, gradient,
                  [](Pixel& p, const AttributeLanes& lanes, const Pixel* texture) {
                      // Alpha becomes 0, after which only depth 0 passes a depth test on this
                      // pixel.
                      p = ModulateScalar(lanes, texture[TexelIndex(lanes)]);
                  });
}

void SpanTextureShadeDepthScalar(std::int32_t edgeS, std::int32_t edgeL,
                                 const AttributeLanes& lanesS, const AttributeLanes& lanesL,
                                 const AttributeLanes& gradient) {
    RunScalarSpan(edgeS, edgeL, lanesS, lanesL, gradient,
                  [](Pixel& p, const AttributeLanes& lanes, const Pixel* texture) {
                      const std::uint32_t depth = lanes.Lane[LaneDepth] >> 8;
                      // The shift binds before the comparison. Smaller depths win and equal ones
                      // pass: against alpha 0x40, depth 0x40 draws and 0x41 does not.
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
                      // The product's alpha is 0, so m >> 16 below is red alone and needs no mask.
                      const Pixel m = ModulateScalar(lanes, texture[TexelIndex(lanes)]);
                      p = (p & 0xFF000000u) | (SaturatedByteSum((p >> 16) & 0xFF, m >> 16) << 16) |
                          (SaturatedByteSum((p >> 8) & 0xFF, (m >> 8) & 0xFF) << 8) |
                          SaturatedByteSum(p & 0xFF, m & 0xFF);
                  });
}

#if defined(VANTOREL_SSE2)

// Constant initialization makes the set usable from other files' start-up code, whatever order
// their initializers run in.
constinit const SpanSet Sse2Spans = VectorSpanSet<Sse2>();

#endif

SpanSet SpanSetFor(SimdLevel level) {
    switch (level) {
#if defined(VANTOREL_AVX2)
    case SimdLevel::Avx2:
        return Avx2Spans;
#endif
#if defined(VANTOREL_SSE2)
    case SimdLevel::Sse2:
        return Sse2Spans;
#endif
    // Also takes the levels whose case was not compiled into this build.
    default:
        return ScalarSpans;
    }
}

// Processor.Level must be settled before this call: the set is returned by value, so a later
// change of level does not reach a copy already taken.
SpanSet ChooseSpanSet() {
    return SpanSetFor(Processor.Level);
}
