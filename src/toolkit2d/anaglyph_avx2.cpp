// anaglyph_avx2.cpp - the AVX2 twins of the composition steps and of ResetDepth: the lane
// rules of the SSE2 ones (anaglyph.cpp) on eight pixels at a time (WorkPixels is a multiple
// of eight).
//
// The functions of this file are compiled for AVX2 (the region of platform/processor.h, after
// every include); they run only at Processor.Level Avx2.
#include "toolkit2d/anaglyph.h"

#if defined(VANTOREL_AVX2)

#include <immintrin.h>

#include "toolkit2d/buffers.h"

VANTOREL_AVX2_BEGIN

namespace {

inline __m256i Lanes(Pixel value) {
    return _mm256_set1_epi32(static_cast<int>(value));
}

inline __m256i RedAsBlueBytes(__m256i b) {
    return _mm256_and_si256(_mm256_srli_epi32(b, 16), Lanes(0xFF));
}

// The rules as functions of pass A's and pass B's pixels.
__m256i RedIntoBlue(__m256i a, __m256i b) {
    return _mm256_adds_epu8(a, RedAsBlueBytes(b));
}

__m256i MaskedRedIntoBlue(__m256i a, __m256i b) {
    const __m256i undrawn = _mm256_cmpeq_epi32(_mm256_srli_epi32(b, 24), Lanes(0xFF));
    const __m256i drawn =
        _mm256_or_si256(_mm256_and_si256(a, Lanes(0xFFFF0000u)), RedAsBlueBytes(b));
    return _mm256_blendv_epi8(drawn, a, undrawn);
}

__m256i RedAsBlue(__m256i a, __m256i b) {
    return _mm256_or_si256(_mm256_and_si256(a, Lanes(0xFFFFFF00u)), RedAsBlueBytes(b));
}

__m256i RedCyan(__m256i a, __m256i b) {
    const __m256i green = _mm256_and_si256(b, Lanes(0x0000FF00u));
    return _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(a, Lanes(0xFFFF0000u)), green),
                           RedAsBlueBytes(b));
}

template <__m256i (*Rule)(__m256i, __m256i)> void ComposeAvx2() {
    auto* w = reinterpret_cast<__m256i*>(Buffers.WorkBuffer);
    auto* s = reinterpret_cast<__m256i*>(Buffers.ScratchBuffer);
    const __m256i empty = Lanes(BlackEmpty);
    for (int i = 0; i < WorkPixels / 8; ++i) {
        const __m256i a = _mm256_loadu_si256(w + i);
        const __m256i b = _mm256_loadu_si256(s + i);
        _mm256_storeu_si256(w + i, Rule(a, b));
        _mm256_storeu_si256(s + i, empty);
    }
}

} // namespace

void ComposeRedIntoBlueAvx2() {
    ComposeAvx2<RedIntoBlue>();
}

void ComposeMaskedRedIntoBlueAvx2() {
    ComposeAvx2<MaskedRedIntoBlue>();
}

void ComposeRedAsBlueAvx2() {
    ComposeAvx2<RedAsBlue>();
}

void ComposeRedCyanAvx2() {
    ComposeAvx2<RedCyan>();
}

void ResetDepthAvx2() {
    auto* w = reinterpret_cast<__m256i*>(Buffers.WorkBuffer);
    for (int i = 0; i < WorkPixels / 8; ++i)
        _mm256_storeu_si256(w + i, _mm256_or_si256(_mm256_loadu_si256(w + i), Lanes(0xFF000000u)));
}

VANTOREL_AVX2_END

#endif
