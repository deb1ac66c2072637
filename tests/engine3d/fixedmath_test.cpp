// fixedmath_test.cpp - the truncating quotient by one IEEE division, scalar and SSE2 pairs,
// against integer division on edge cases and random inputs in the ranges the triangle
// set-up divides (numerators up to 2^32 in magnitude, divisors 1 to 2^32).
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine3d/fixedmath.h"
#include "platform/processor.h"

namespace {

// The quotient both ways against integer division (the SSE2 pair also for -n, and only
// where the quotient fits the int32 it converts to).
void ExpectExactQuotient(std::int64_t n, std::int64_t d) {
    const std::int64_t expected = n / d; // C++ division truncates toward zero
    ASSERT_EQ(TruncatingQuotient(static_cast<double>(n), static_cast<double>(d)), expected)
        << n << " / " << d;
    ASSERT_EQ(TruncatingQuotient(static_cast<double>(n), static_cast<double>(-d)), -expected)
        << n << " / " << -d;
#if defined(VANTOREL_SSE2)
    if (expected > INT32_MIN && expected <= INT32_MAX) {
        std::int32_t pair[4];
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(pair),
            TruncatingQuotients(_mm_set_pd(static_cast<double>(-n), static_cast<double>(n)),
                                _mm_set1_pd(static_cast<double>(d))));
        ASSERT_EQ(pair[0], expected) << n << " / " << d;
        ASSERT_EQ(pair[1], -expected) << -n << " / " << d;
    }
#endif
}

} // namespace

TEST(TruncatingQuotient, EdgeCasesEqualIntegerDivision) {
    // Divisors from 1 to the largest row count of a triangle (2^32 - 1), numerators at the
    // ends of the ranges (lane steps up to 65280, x spans and gradient numerators up to
    // 2^31) and around every multiple of the divisor, where the rounded product may fall on
    // either side of the integer.
    const std::int64_t divisors[] = {1,          2,          3,          7,         199,
                                     200,        255,        256,        320,       65535,
                                     65536,      65537,      1000003,    16777215,  16777216,
                                     2147483647, 2147483648, 4294967295, 4294967296};
    const std::int64_t numerators[] = {0,          1,          2,          255,        256,
                                       65280,      65535,      65536,      8388607,    16777216,
                                       2147483647, 2147483648, 4294967295, 4294967296, 1000000};
    for (std::int64_t d : divisors) {
        for (std::int64_t n : numerators) {
            ExpectExactQuotient(n, d);
            ExpectExactQuotient(-n, d);
        }
        for (std::int64_t k : {1LL, 2LL, 3LL, 255LL, 65280LL, 2147483647LL}) {
            for (std::int64_t off : {-1LL, 0LL, 1LL}) {
                const std::int64_t n = k * d + off;
                if (n <= 4294967296LL && n >= -4294967296LL) {
                    ExpectExactQuotient(n, d);
                    ExpectExactQuotient(-n, d);
                }
            }
        }
    }
}

TEST(TruncatingQuotient, RandomInputsEqualIntegerDivision) {
    std::mt19937_64 random(31337);
    std::uniform_int_distribution<std::int64_t> wide(-4294967296LL, 4294967296LL);
    std::uniform_int_distribution<std::int64_t> lane(-65280, 65280);
    std::uniform_int_distribution<std::int64_t> divisor(1, 4294967296LL);
    std::uniform_int_distribution<std::int64_t> smallDivisor(1, 400);
    for (int trial = 0; trial < 200000; ++trial) {
        const std::int64_t d = trial % 2 ? divisor(random) : smallDivisor(random);
        const std::int64_t n = trial % 3 ? wide(random) : lane(random);
        ExpectExactQuotient(n, d);
        // A multiple of the divisor and its neighbours, where one correction step matters.
        const std::int64_t k = n / d;
        for (std::int64_t m : {k * d - 1, k * d, k * d + 1}) {
            if (m <= 4294967296LL && m >= -4294967296LL) {
                ExpectExactQuotient(m, d);
            }
        }
    }
}

TEST(TruncatingQuotientSingle, EveryLaneNumeratorEqualsIntegerDivision) {
    // The set-up's lane numerators are (to - from) * 256 for bytes: all 511 of them, by every
    // row count up to 40000, by counts around 2^24 (where the float divisor stops being
    // exact) and by random counts up to 2^32.
    std::vector<std::int64_t> divisors;
    for (std::int64_t d = 1; d <= 40000; ++d) {
        divisors.push_back(d);
    }
    for (std::int64_t d = 16777216 - 300; d <= 16777216 + 300; ++d) {
        divisors.push_back(d);
    }
    std::mt19937_64 random(8);
    std::uniform_int_distribution<std::int64_t> large(40001, 4294967295LL);
    for (int i = 0; i < 2000; ++i) {
        divisors.push_back(large(random));
    }
    divisors.push_back(4294967295LL);
    for (std::int64_t d : divisors) {
        const float fd = static_cast<float>(d);
        for (int difference = -255; difference <= 255; difference += 4) {
            std::int32_t expected[4], scalar[4];
            for (int k = 0; k < 4; ++k) {
                const std::int64_t n = std::int64_t{difference + k} * 256;
                expected[k] = static_cast<std::int32_t>(n / d);
                scalar[k] = TruncatingQuotientSingle(static_cast<float>(n), fd);
            }
            ASSERT_EQ(std::memcmp(expected, scalar, sizeof expected), 0)
                << difference << " / " << d;
#if defined(VANTOREL_SSE2)
            std::int32_t vector[4];
            const __m128 n = _mm_setr_ps(static_cast<float>(difference * 256),
                                         static_cast<float>((difference + 1) * 256),
                                         static_cast<float>((difference + 2) * 256),
                                         static_cast<float>((difference + 3) * 256));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(vector),
                             TruncatingQuotientsSingle(n, _mm_set1_ps(fd)));
            ASSERT_EQ(std::memcmp(expected, vector, sizeof expected), 0)
                << difference << " / " << d;
#endif
        }
    }
}
