// fixedmath.h - the engine's per-frame rounding and its wrapping integer helpers.
//
// The program's rounding rule is RoundToInt32 of toolkit2d/rounding.h: nearest integer,
// halves to even, saturating at the int32 range, NaN -> 0 (so a point just behind the eye,
// with huge projected coordinates, or a division by a zero w never reaches undefined
// behaviour). The set-up code uses it directly. FastRoundToInt32 gives the same result for
// every double without the library call of std::nearbyint on long double; the per-frame
// paths (projection, clipping, depth bytes, lighting) use it.
// The Wrap helpers keep the low 32 or 16 bits of a wider intermediate, which is how the
// 32-bit registers of the fixed-point code wrap.
//
// TruncatingQuotient divides integers exactly by one IEEE division; its SSE2 twin divides two
// at a time, so that a triangle's set-up divides its lanes in pairs.
#pragma once

#include <cstdint>

#include "platform/processor.h"

#if defined(VANTOREL_SSE2)
#include <emmintrin.h>
#endif

#include "toolkit2d/rounding.h"

// 1.5 * 2^52: adding it to a double of size below 2^51 leaves no fraction bits, so the
// addition itself rounds to nearest with halves to even; subtracting it gives the rounded
// value exactly (and the sum's low 32 bits are that value, for values in the int32 range).
constexpr double RoundingShifter = 6755399441055744.0;

// RoundToInt32(x) for a double x, assuming the default rounding mode (to nearest), as the
// whole program does.
inline std::int32_t FastRoundToInt32(double x) {
    if (x > -2147483648.5 && x < 2147483647.5) {
        return static_cast<std::int32_t>((x + RoundingShifter) - RoundingShifter);
    }
    if (x >= 2147483647.5) {
        return INT32_MAX;
    }
    if (x <= -2147483648.5) {
        return INT32_MIN;
    }
    return 0; // NaN
}

#if defined(VANTOREL_SSE2)
// FastRoundToInt32 of both lanes of x into first (lane 0) and second: the same shifter
// rounding two at a time when both lie inside the int32 range, else lane by lane.
inline void FastRoundPairToInt32(__m128d x, std::int32_t& first, std::int32_t& second) {
    const __m128d inside = _mm_and_pd(_mm_cmpgt_pd(x, _mm_set1_pd(-2147483648.5)),
                                      _mm_cmplt_pd(x, _mm_set1_pd(2147483647.5)));
    if (_mm_movemask_pd(inside) != 3) {
        double lanes[2];
        _mm_storeu_pd(lanes, x);
        first = FastRoundToInt32(lanes[0]);
        second = FastRoundToInt32(lanes[1]);
        return;
    }
    const __m128d shifter = _mm_set1_pd(RoundingShifter);
    const __m128d rounded = _mm_sub_pd(_mm_add_pd(x, shifter), shifter);
    const __m128i q = _mm_cvttpd_epi32(rounded);
    first = _mm_cvtsi128_si32(q);
    second = _mm_cvtsi128_si32(_mm_shuffle_epi32(q, 1));
}
#endif

// LowByte(x) for a double x: the low 8 bits of the rounded value, as the engine stores
// bytes such as texture coordinates and depth.
inline std::uint8_t FastLowByte(double x) {
    return static_cast<std::uint8_t>(FastRoundToInt32(x));
}

// Low 32 bits of v, as a signed number (two's complement wrap).
inline std::int32_t WrapInt32(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// Low 16 bits of v, as an unsigned lane value.
inline std::uint16_t WrapUint16(std::int64_t v) {
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(v));
}

// The integer quotient n / d truncated toward zero, for integers |n| < 2^53 and d != 0, by
// one IEEE division: when n / d is not an integer it lies at least 1 / |d| from every
// integer, more than the division's rounding error (|n / d| * 2^-53), so truncating the
// rounded quotient gives the exact one. Cheaper than 64-bit integer division, and
// vectorisable (measured: also cheaper than a reciprocal with a correction step, whose
// dependent operations cost more than the divisions they save).
inline std::int64_t TruncatingQuotient(double n, double d) {
    return static_cast<std::int64_t>(n / d);
}

// trunc(n / d) for integers |n| < 2^24 and d >= 1 (d of any size), by one single-precision
// division: for d <= 2^24 both are exact floats and the argument above holds with the
// float's rounding error (|n / d| * 2^-24 < 1 / d); a larger d rounds to a float of at least
// 2^24 > |n|, so the rounded quotient stays below 1 and truncates to 0, the exact quotient.
// The triangle set-up's lane steps (|n| <= 65280) take it: four lanes per division.
inline std::int32_t TruncatingQuotientSingle(float n, float d) {
    return static_cast<std::int32_t>(n / d);
}

#if defined(VANTOREL_SSE2)
// TruncatingQuotientSingle of four numerators by four divisors: the same division.
inline __m128i TruncatingQuotientsSingle(__m128 n, __m128 d) {
    return _mm_cvttps_epi32(_mm_div_ps(n, d));
}

// TruncatingQuotient of two numerators by two divisors, as 32-bit integers in the low half:
// the same division, so the same quotients. A quotient outside the int32 range converts to
// the integer indefinite 0x80000000.
inline __m128i TruncatingQuotients(__m128d n, __m128d d) {
    return _mm_cvttpd_epi32(_mm_div_pd(n, d));
}
#endif
