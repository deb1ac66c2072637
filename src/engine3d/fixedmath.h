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
#pragma once

#include <cstdint>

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
