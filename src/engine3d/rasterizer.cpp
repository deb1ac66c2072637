// rasterizer.cpp - DrawTriangle's edge walk, the span table, the modulation table and the
// rasterizer start-up.
#include "engine3d/rasterizer.h"

#include <algorithm>
#include <utility>

#include "engine3d/camera.h"
#include "engine3d/fixedmath.h"
#include "engine3d/spans.h"
#include "platform/processor.h"

alignas(64) std::array<Pixel, TexturePixels> BlankTexture;
std::uint8_t ModulateTable[65536];
RasterTargetRecord RasterTarget;
constinit RasterizerRecord Rasterizer = {
    SpanTextureShadeDepthScalar, BlankTexture.data(), {}, ScalarSpans, {}};

void BuildModulateTable() {
    for (int c = 0; c < 256; ++c) {
        for (int t = 0; t < 256; ++t) {
            ModulateTable[c * 256 + t] = static_cast<std::uint8_t>(c * t / 255);
        }
    }
}

void StartRasterizer() {
    BuildModulateTable();
    BlankTexture.fill(0xFFFFFFFFu);
    Camera.OriginVector = {0, 0, 0, 0};
    SetDefaultCamera();
    UseSpanSet(ChooseSpanSet());
    if (Rasterizer.CurrentTexture == nullptr) {
        Rasterizer.CurrentTexture = BlankTexture.data();
    }
}

void UseSpanSet(const SpanSet& spans) {
    Rasterizer.Spans = spans;
    for (int index = 0; index < SpanTableSize; ++index) {
        const int shading = index / 8;
        const bool depth = (index & 2) != 0;
        const bool additive = (index & 1) != 0;
        SpanFunction span;
        if (additive) {
            span = spans.Additive;
        } else if (depth) {
            span = spans.TextureShadeDepth;
        } else if (shading == 0) {
            span = spans.Texture;
        } else {
            span = spans.TextureShade;
        }
        Rasterizer.SpanTable[index] = span;
    }
    Rasterizer.CurrentSpan = spans.TextureShadeDepth;
}

void SetRasterTarget(std::int32_t width, std::int32_t height, std::uint8_t bitsPerPixel,
                     Pixel* pixels) {
    RasterTarget.Pixels = pixels;
    RasterTarget.CurrentRow = 0;
    RasterTarget.Width = width;
    RasterTarget.Height = height;
    RasterTarget.BitsPerPixel = bitsPerPixel;
    RasterTarget.BytesPerPixel = static_cast<std::uint8_t>((bitsPerPixel + 7) / 8);
    RasterTarget.SizeBytes =
        WrapInt32(static_cast<std::int64_t>(width) * height * RasterTarget.BytesPerPixel);
    Rasterizer.CurrentSpan = Rasterizer.Spans.TextureShadeDepth;
    ResetDepthRange();
}

namespace {

// One edge of a half: 16.16 position and step per row, lanes and their step per row.
struct Edge {
    std::int32_t X;
    std::int32_t Dx;
    AttributeLanes Lanes;
    AttributeLanes Dl;
#if defined(VANTOREL_SSE2)
    // For the gradients: Dx in the low 32 bits, and the lane steps before their truncation
    // to 16 bits (lanes 0..3 and 4..7 as 32-bit quotients).
    __m128i DxVector;
    __m128i Steps0123, Steps4567;
#endif
};

#if defined(VANTOREL_SSE2)
// Eight 16-bit lanes from the low 16 bits of eight 32-bit quotients (two registers of four).
inline __m128i LowHalves(__m128i q0123, __m128i q4567) {
    const auto signExtendLow = [](__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); };
    return _mm_packs_epi32(signExtendLow(q0123), signExtendLow(q4567));
}

// Two truncated quotients n / d of the two 32-bit n in the low half (multiples of 65536, |n| <=
// 2^31), as 32-bit integers in the low half: one IEEE division of two doubles, left out when
// both n are 0 (the quotients are then 0; the spare lanes are 0 on every triangle the renderer
// draws). A quotient of 2^31 converts to the integer indefinite 0x80000000, whose low 16 bits
// (0) are those of 2^31.
inline __m128i ScaledQuotientPair(__m128i n, __m128d divisor) {
    if (_mm_cvtsi128_si64(n) == 0) {
        return _mm_setzero_si128();
    }
    return TruncatingQuotients(_mm_cvtepi32_pd(n), divisor);
}

// ScaledQuotientPair of four 32-bit n.
inline __m128i ScaledQuotients(__m128i n, __m128d divisor) {
    return _mm_unpacklo_epi64(ScaledQuotientPair(n, divisor),
                              ScaledQuotientPair(_mm_unpackhi_epi64(n, n), divisor));
}

// Sign-extends eight 16-bit lanes to two registers of four 32-bit values.
inline void Widen(__m128i lanes, __m128i& low, __m128i& high) {
    low = _mm_srai_epi32(_mm_unpacklo_epi16(lanes, lanes), 16);
    high = _mm_srai_epi32(_mm_unpackhi_epi16(lanes, lanes), 16);
}
#endif

// The edge from one corner towards another dy rows below (dy > 0). The x step is the
// 32-bit (to.x - from.x) * 65536 divided by dy, truncating toward zero; each lane step is
// (to * 256 - from * 256) div dy, truncated to 16 bits; the lanes are divided four at a time
// in single precision (TruncatingQuotientsSingle, exact for these numerators).
// MakeEdgeSse2 keeps the steps in vector registers for the gradient too; MakeEdgeScalar is its
// scalar twin (X, Dx, Lanes and Dl the same bits).
// Both: X := from's column in 16.16; returns the 32-bit (to.x - from.x) * 65536.
inline std::int32_t StartEdge(const RasterVertex& from, const RasterVertex& to, Edge& e) {
    const std::int16_t x0 = static_cast<std::int16_t>(from.x);
    const std::int16_t x1 = static_cast<std::int16_t>(to.x);
    e.X = WrapInt32(static_cast<std::int64_t>(x0) * 65536);
    return WrapInt32((static_cast<std::int64_t>(x1) - x0) * 65536);
}

#if defined(VANTOREL_SSE2)
[[gnu::always_inline]] inline Edge MakeEdgeSse2(const RasterVertex& from, const RasterVertex& to,
                                                std::int64_t dy) {
    const double rows = static_cast<double>(dy);
    Edge e;
    const std::int32_t span = StartEdge(from, to, e);
    // The quotient lies in -2^31 .. 2^31 - 1: the 32-bit truncation is exact, and it stays in
    // a vector register for the gradient's divisor.
    e.DxVector =
        _mm_cvttpd_epi32(_mm_div_sd(_mm_cvtsi32_sd(_mm_setzero_pd(), span), _mm_set_sd(rows)));
    e.Dx = _mm_cvtsi128_si32(e.DxVector);
    const __m128i zero = _mm_setzero_si128();
    const __m128i a =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from.Attributes)), zero);
    const __m128i b =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(to.Attributes)), zero);
    _mm_store_si128(reinterpret_cast<__m128i*>(e.Lanes.Lane), _mm_slli_epi16(a, 8));
    // (to - from) * 256 lies in -65280 .. 65280: the differences widened, then scaled.
    __m128i low, high;
    Widen(_mm_sub_epi16(b, a), low, high);
    const __m128 divisor = _mm_set1_ps(static_cast<float>(dy));
    e.Steps0123 = TruncatingQuotientsSingle(_mm_cvtepi32_ps(_mm_slli_epi32(low, 8)), divisor);
    e.Steps4567 = TruncatingQuotientsSingle(_mm_cvtepi32_ps(_mm_slli_epi32(high, 8)), divisor);
    _mm_store_si128(reinterpret_cast<__m128i*>(e.Dl.Lane), LowHalves(e.Steps0123, e.Steps4567));
    return e;
}

#endif

[[gnu::always_inline]] inline Edge MakeEdgeScalar(const RasterVertex& from, const RasterVertex& to,
                                                  std::int64_t dy) {
    const double rows = static_cast<double>(dy);
    Edge e;
    const std::int32_t span = StartEdge(from, to, e);
    e.Dx = WrapInt32(TruncatingQuotient(span, rows));
    for (int k = 0; k < LaneCount; ++k) {
        e.Lanes.Lane[k] = static_cast<std::uint16_t>(from.Attributes[k] * 256);
        e.Dl.Lane[k] = static_cast<std::uint16_t>(TruncatingQuotientSingle(
            static_cast<float>((to.Attributes[k] - from.Attributes[k]) * 256),
            static_cast<float>(dy)));
    }
    return e;
}

// g[k] = ((dlS[k] - dlL[k]) as signed 16 bits * 65536) div (dxS - dxL), low 16 bits; the
// lanes divided in pairs. In ComputeGradientSse2 the numerators come straight from the 32-bit lane
// quotients: (qS - qL) << 16 keeps the low 16 bits of the difference, shifted, which is the
// signed 16-bit difference times 65536 (the same integer, so the same double), and the
// divisor stays in vector registers.
#if defined(VANTOREL_SSE2)
[[gnu::always_inline]] inline void ComputeGradientSse2(const Edge& s, const Edge& l,
                                                       AttributeLanes& gradient) {
    const __m128d dx = _mm_cvtepi32_pd(_mm_sub_epi32(s.DxVector, l.DxVector));
    const __m128d divisor = _mm_unpacklo_pd(dx, dx);
    const __m128i n0123 = _mm_slli_epi32(_mm_sub_epi32(s.Steps0123, l.Steps0123), 16);
    const __m128i n4567 = _mm_slli_epi32(_mm_sub_epi32(s.Steps4567, l.Steps4567), 16);
    _mm_store_si128(reinterpret_cast<__m128i*>(gradient.Lane),
                    LowHalves(ScaledQuotients(n0123, divisor), ScaledQuotients(n4567, divisor)));
}

#endif

// Its scalar twin, on the edges of MakeEdgeScalar.
[[gnu::always_inline]] inline void ComputeGradientScalar(const Edge& s, const Edge& l,
                                                         AttributeLanes& gradient) {
    const double dx = WrapInt32(static_cast<std::int64_t>(s.Dx) - l.Dx);
    for (int k = 0; k < LaneCount; ++k) {
        const std::int16_t d = static_cast<std::int16_t>(s.Dl.Lane[k] - l.Dl.Lane[k]);
        gradient.Lane[k] = WrapUint16(TruncatingQuotient(d * 65536.0, dx));
    }
}

// Advances an edge by rows rows (rows >= 0): exactly the wrapped result of stepping.
#if defined(VANTOREL_SSE2)
void AdvanceEdgeSse2(Edge& e, std::int64_t rows) {
    const std::uint64_t n = static_cast<std::uint64_t>(rows);
    e.X = static_cast<std::int32_t>(static_cast<std::uint32_t>(
        static_cast<std::uint32_t>(e.X) + n * static_cast<std::uint32_t>(e.Dx)));
    // Modulo 2^16 only the low 16 bits of the count matter.
    const __m128i lanes = _mm_load_si128(reinterpret_cast<const __m128i*>(e.Lanes.Lane));
    const __m128i steps = _mm_load_si128(reinterpret_cast<const __m128i*>(e.Dl.Lane));
    const __m128i count = _mm_set1_epi16(static_cast<short>(n & 0xFFFF));
    _mm_store_si128(reinterpret_cast<__m128i*>(e.Lanes.Lane),
                    _mm_add_epi16(lanes, _mm_mullo_epi16(steps, count)));
}

#endif

// Its scalar twin.
void AdvanceEdgeScalar(Edge& e, std::int64_t rows) {
    const std::uint64_t n = static_cast<std::uint64_t>(rows);
    e.X = static_cast<std::int32_t>(static_cast<std::uint32_t>(
        static_cast<std::uint32_t>(e.X) + n * static_cast<std::uint32_t>(e.Dx)));
    for (int k = 0; k < LaneCount; ++k) {
        e.Lanes.Lane[k] = static_cast<std::uint16_t>(e.Lanes.Lane[k] + n * e.Dl.Lane[k]);
    }
}

// The edge steps of one triangle: the SSE2 ones where Vector (and SSE2 is compiled), else the
// scalar twins; one triangle never mixes them (the SSE2 gradient reads MakeEdgeSse2's fields).
template <bool Vector>
[[gnu::always_inline]] inline Edge MakeEdge(const RasterVertex& from, const RasterVertex& to,
                                            std::int64_t dy) {
#if defined(VANTOREL_SSE2)
    if constexpr (Vector) return MakeEdgeSse2(from, to, dy);
#endif
    return MakeEdgeScalar(from, to, dy);
}
template <bool Vector>
[[gnu::always_inline]] inline void ComputeGradient(const Edge& s, const Edge& l,
                                                   AttributeLanes& gradient) {
#if defined(VANTOREL_SSE2)
    if constexpr (Vector) return ComputeGradientSse2(s, l, gradient);
#endif
    ComputeGradientScalar(s, l, gradient);
}
template <bool Vector> inline void AdvanceEdge(Edge& e, std::int64_t rows) {
#if defined(VANTOREL_SSE2)
    if constexpr (Vector) return AdvanceEdgeSse2(e, rows);
#endif
    AdvanceEdgeScalar(e, rows);
}

#if defined(VANTOREL_SSE2)
constexpr bool VectorEdges = true;
#else
constexpr bool VectorEdges = false;
#endif

inline void StepEdge(Edge& e) {
    e.X = static_cast<std::int32_t>(static_cast<std::uint32_t>(e.X) +
                                    static_cast<std::uint32_t>(e.Dx));
    for (int k = 0; k < LaneCount; ++k) {
        e.Lanes.Lane[k] = static_cast<std::uint16_t>(e.Lanes.Lane[k] + e.Dl.Lane[k]);
    }
}

// The half walker of the chosen set for span, or null when span is not one of its spans
// or the set walks that span row by row.
HalfFunction HalfFor(SpanFunction span) {
    const SpanSet& set = Rasterizer.Spans;
    if (span == set.TextureShadeDepth) return set.TextureShadeDepthHalf;
    if (span == set.Additive) return set.AdditiveHalf;
    if (span == set.TextureShade) return set.TextureShadeHalf;
    if (span == set.Texture) return set.TextureHalf;
    return nullptr;
}

// Rows y0 .. y1 - 1 of one half with the per-pixel gradient (which becomes
// Rasterizer.Gradient). Rows above 0 are skipped in closed form; the walk stops at Height. With a
// half walker the visible rows go to it in one call and, when longUsedAgain, the long edge is
// advanced over them in closed form (the short edge is not used again). Returns false when rows
// were left below the target (nothing more to draw).
template <bool Vector>
[[gnu::always_inline]] inline bool DrawHalf(Edge& s, Edge& l, std::int64_t y0, std::int64_t y1,
                                            const AttributeLanes& gradient, HalfFunction half,
                                            bool longUsedAgain) {
    std::int64_t y = y0;
    if (y < 0) {
        const std::int64_t skipped = std::min<std::int64_t>(y1, 0) - y;
        AdvanceEdge<Vector>(s, skipped);
        AdvanceEdge<Vector>(l, skipped);
        y += skipped;
    }
    const std::int64_t stop = std::min<std::int64_t>(y1, RasterTarget.Height);
    Rasterizer.Gradient = gradient;
    RasterTarget.CurrentRow = static_cast<std::int32_t>(std::max<std::int64_t>(y, 0));
    if (half != nullptr) {
        if (y < stop) {
            const HalfWalk walk = {s.Lanes,
                                   s.Dl,
                                   l.Lanes,
                                   l.Dl,
                                   gradient,
                                   s.X,
                                   s.Dx,
                                   l.X,
                                   l.Dx,
                                   static_cast<std::int32_t>(y),
                                   static_cast<std::int32_t>(stop - y)};
            // The long edge leaves the walk's copy behind before the call, so that nothing
            // after the call waits on it.
            if (longUsedAgain) {
                AdvanceEdge<Vector>(l, stop - y);
            }
            half(walk);
            RasterTarget.CurrentRow = static_cast<std::int32_t>(stop);
        }
        return y1 <= RasterTarget.Height;
    }
    const SpanFunction span = Rasterizer.CurrentSpan;
    for (; y < stop; ++y) {
        span(s.X, l.X, s.Lanes, l.Lanes, gradient);
        StepEdge(s);
        StepEdge(l);
    }
    return y1 <= RasterTarget.Height;
}

} // namespace

void DrawTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c) {
    // Wholly left or right of the target: every edge position lies between the corner
    // columns when no x difference wraps (spans under 32768 columns), so no row draws.
    if (!TriangleMissesTarget(a.x, a.y, b.x, b.y, c.x, c.y)) {
        DrawTriangleOnTarget(a, b, c);
    }
}

namespace {

template <bool Vector>
void DrawOnTarget(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c) {
    if (RasterTarget.Pixels == nullptr || Rasterizer.CurrentSpan == nullptr) {
        return;
    }
    const RasterVertex* v[3] = {&a, &b, &c};
    if (v[1]->y < v[0]->y) std::swap(v[0], v[1]);
    if (v[2]->y < v[1]->y) std::swap(v[1], v[2]);
    if (v[1]->y < v[0]->y) std::swap(v[0], v[1]);
    const RasterVertex& top = *v[0];
    const RasterVertex& middle = *v[1];
    const RasterVertex& bottom = *v[2];
    const std::int64_t yT = top.y, yM = middle.y, yB = bottom.y;
    const HalfFunction half = HalfFor(Rasterizer.CurrentSpan);
    // Every edge and gradient before the first row is drawn: their divisions overlap one
    // another instead of waiting behind the upper half's walk. The gradient depends on the
    // edges' steps only, which walking leaves alone.
    const bool upper = yM > yT, lower = yB > yM;
    Edge longEdge = MakeEdge<Vector>(top, bottom, yB - yT);
    Edge upperEdge, lowerEdge;
    if (upper) {
        upperEdge = MakeEdge<Vector>(top, middle, yM - yT);
    }
    if (lower) {
        lowerEdge = MakeEdge<Vector>(middle, bottom, yB - yM);
    }
    // Zero unless a half with unequal edge steps computes them.
    AttributeLanes upperGradient = {};
    if (upper && upperEdge.Dx != longEdge.Dx) {
        ComputeGradient<Vector>(upperEdge, longEdge, upperGradient);
    }
    AttributeLanes lowerGradient = upperGradient;
    if (lower && yM - yT <= 1 && lowerEdge.Dx != longEdge.Dx) {
        ComputeGradient<Vector>(lowerEdge, longEdge, lowerGradient);
    }
    Rasterizer.Gradient = upperGradient;
    if (upper && !DrawHalf<Vector>(upperEdge, longEdge, yT, yM, upperGradient, half, lower)) {
        return;
    }
    if (lower) {
        DrawHalf<Vector>(lowerEdge, longEdge, yM, yB, lowerGradient, half, false);
    }
}

} // namespace

void DrawTriangleOnTarget(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c) {
    DrawOnTarget<VectorEdges>(a, b, c);
}

void DrawTriangleOnTargetScalar(const RasterVertex& a, const RasterVertex& b,
                                const RasterVertex& c) {
    DrawOnTarget<false>(a, b, c);
}
