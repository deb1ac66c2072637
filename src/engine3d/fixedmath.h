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
// TruncatedQuotient divides integers exactly by one reciprocal per divisor, so that a
// triangle's set-up needs one division per edge instead of one per lane.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "toolkit2d/rounding.h"

// RoundToInt32(x) for a double x, assuming the default rounding mode (to nearest), as the
// whole program does.
inline std::int32_t FastRoundToInt32(double x) {
    // 1.5 * 2^52: adding it leaves no fraction bits, so the addition itself rounds
    // to nearest with halves to even; subtracting it gives the rounded value exactly.
    constexpr double Shifter = 6755399441055744.0;
    if (x > -2147483648.5 && x < 2147483647.5) {
        return static_cast<std::int32_t>((x + Shifter) - Shifter);
    }
    if (x >= 2147483647.5) {
        return INT32_MAX;
    }
    if (x <= -2147483648.5) {
        return INT32_MIN;
    }
    return 0; // NaN
}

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

// A divisor d (an integer, 1 <= d <= 2^32) with its rounded reciprocal.
struct Divisor {
    double Value;
    double Inverse; // 1 / d, rounded
};

inline Divisor MakeDivisor(double d) {
    return {d, 1 / d};
}

// floor(x) for 0 <= x < 2^52: adding 2^52 rounds to an integer (to nearest), one less where
// that rounded up.
inline double FloorNonNegative(double x) {
    constexpr double Shifter = 4503599627370496.0; // 2^52
    const double rounded = (x + Shifter) - Shifter;
    return rounded > x ? rounded - 1 : rounded;
}

// trunc(n / d) exactly, for an integer n with |n| <= 2^32 (as a double). Why one step
// corrects it: |n| * Inverse carries two roundings, a relative error under 2^-52, so it lies
// within 2^-20 of |n| / d (at most 2^32) and its floor q is floor(|n| / d) or one off; the
// remainder |n| - q * d is exact (every term an integer below 2^53) and says which way.
// The sign of n is put back (truncation toward zero).
inline double TruncatedQuotient(double n, const Divisor& d) {
    const double a = n < 0 ? -n : n;
    double q = FloorNonNegative(a * d.Inverse);
    const double remainder = a - q * d.Value;
    if (remainder < 0) {
        q -= 1;
    } else if (remainder >= d.Value) {
        q += 1;
    }
    return n < 0 ? -q : q;
}

#if defined(__SSE2__)
// TruncatedQuotient of two numerators by one divisor (value and inverse in both halves),
// with the same operations, so the same results.
inline __m128d TruncatedQuotients(__m128d n, __m128d value, __m128d inverse) {
    const __m128d sign = _mm_and_pd(n, _mm_set1_pd(-0.0));
    const __m128d a = _mm_xor_pd(n, sign); // |n|
    const __m128d shifter = _mm_set1_pd(4503599627370496.0);
    const __m128d x = _mm_mul_pd(a, inverse);
    const __m128d rounded = _mm_sub_pd(_mm_add_pd(x, shifter), shifter);
    const __m128d one = _mm_set1_pd(1);
    __m128d q = _mm_sub_pd(rounded, _mm_and_pd(_mm_cmpgt_pd(rounded, x), one));
    const __m128d remainder = _mm_sub_pd(a, _mm_mul_pd(q, value));
    q = _mm_sub_pd(q, _mm_and_pd(_mm_cmplt_pd(remainder, _mm_setzero_pd()), one));
    q = _mm_add_pd(q, _mm_and_pd(_mm_cmpge_pd(remainder, value), one));
    return _mm_xor_pd(q, sign);
}
#endif
