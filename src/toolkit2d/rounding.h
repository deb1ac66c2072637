// rounding.h - the conversions of reals to integers that the whole program uses.
//
// RoundToInt32: nearest integer, halves to even (std::nearbyint under the default rounding
// mode). TruncToInt32: toward zero. Both saturate at the int32 range instead of being
// undefined behaviour, and NaN gives 0. LowByte keeps the low 8 bits of a rounded value,
// as byte stores of a wider result do (rounded values far out of range saturate first).
#pragma once

#include <cmath>
#include <cstdint>

inline std::int32_t SaturateToInt32(long double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0L) return INT32_MAX;
    if (value <= -2147483648.0L) return INT32_MIN;
    return std::int32_t(value);
}

inline std::int32_t RoundToInt32(long double value) {
    return SaturateToInt32(std::nearbyint(value));
}

inline std::int32_t TruncToInt32(long double value) {
    return SaturateToInt32(std::trunc(value));
}

inline std::uint8_t LowByte(long double value) {
    return std::uint8_t(RoundToInt32(value) & 0xFF);
}
