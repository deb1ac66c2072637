// anaglyph.cpp - composition steps of the stereo frame, byte-wise over 64000 pixels.
//
// Every compose step is one pass over the two buffers: frame pixel := rule(pass A pixel
// from W, pass B pixel from S), written back into W, and S := 0xFF000000 behind it. The
// SSE2 rules work on four pixels as 32-bit lanes; the saturating add is the byte-wise
// unsigned one (_mm_adds_epu8) of pass A with pass B's red moved into the blue byte and 0
// elsewhere, which leaves pass A's other bytes as they are.
#include "toolkit2d/anaglyph.h"

#include "platform/processor.h"
#include "toolkit2d/buffers.h"

#if defined(VANTOREL_SSE2)
#include <emmintrin.h>
#endif

namespace {

inline Pixel RedAsBlueByte(Pixel b) {
    return (b >> 16) & 0xFFu;
}

template <typename Rule> void ComposeScalar(Rule rule) {
    Pixel* w = Buffers.WorkBuffer;
    Pixel* s = Buffers.ScratchBuffer;
    for (int p = 0; p < WorkPixels; ++p) {
        w[p] = rule(w[p], s[p]);
        s[p] = BlackEmpty;
    }
}

#if defined(VANTOREL_SSE2)
inline __m128i RedAsBlueBytes(__m128i b) {
    return _mm_and_si128(_mm_srli_epi32(b, 16), _mm_set1_epi32(0xFF));
}

template <typename Rule> void ComposeSse2(Rule rule) {
    auto* w = reinterpret_cast<__m128i*>(Buffers.WorkBuffer);
    auto* s = reinterpret_cast<__m128i*>(Buffers.ScratchBuffer);
    const __m128i empty = _mm_set1_epi32(static_cast<int>(BlackEmpty));
    for (int i = 0; i < WorkPixels / 4; ++i) {
        const __m128i a = _mm_loadu_si128(w + i);
        const __m128i b = _mm_loadu_si128(s + i);
        _mm_storeu_si128(w + i, rule(a, b));
        _mm_storeu_si128(s + i, empty);
    }
}
#endif

} // namespace

void ComposeRedIntoBlueScalar() {
    ComposeScalar([](Pixel a, Pixel b) {
        return (a & 0xFFFFFF00u) | SaturatingAddTable[RedAsBlueByte(b) * 256 + (a & 0xFFu)];
    });
}

void ComposeMaskedRedIntoBlueScalar() {
    ComposeScalar([](Pixel a, Pixel b) {
        return (b >> 24) != 0xFF ? (a & 0xFFFF0000u) | RedAsBlueByte(b) : a;
    });
}

void ComposeRedAsBlueScalar() {
    ComposeScalar([](Pixel a, Pixel b) { return (a & 0xFFFFFF00u) | RedAsBlueByte(b); });
}

void ComposeRedCyanScalar() {
    ComposeScalar(
        [](Pixel a, Pixel b) { return (a & 0xFFFF0000u) | (b & 0x0000FF00u) | RedAsBlueByte(b); });
}

#if defined(VANTOREL_SSE2)
void ComposeRedIntoBlueSse2() {
    ComposeSse2([](__m128i a, __m128i b) { return _mm_adds_epu8(a, RedAsBlueBytes(b)); });
}

void ComposeMaskedRedIntoBlueSse2() {
    ComposeSse2([](__m128i a, __m128i b) {
        const __m128i undrawn = _mm_cmpeq_epi32(_mm_srli_epi32(b, 24), _mm_set1_epi32(0xFF));
        const __m128i drawn = _mm_or_si128(
            _mm_and_si128(a, _mm_set1_epi32(static_cast<int>(0xFFFF0000u))), RedAsBlueBytes(b));
        return _mm_or_si128(_mm_and_si128(undrawn, a), _mm_andnot_si128(undrawn, drawn));
    });
}

void ComposeRedAsBlueSse2() {
    ComposeSse2([](__m128i a, __m128i b) {
        return _mm_or_si128(_mm_and_si128(a, _mm_set1_epi32(static_cast<int>(0xFFFFFF00u))),
                            RedAsBlueBytes(b));
    });
}

void ComposeRedCyanSse2() {
    ComposeSse2([](__m128i a, __m128i b) {
        const __m128i green = _mm_and_si128(b, _mm_set1_epi32(0x0000FF00));
        return _mm_or_si128(
            _mm_or_si128(_mm_and_si128(a, _mm_set1_epi32(static_cast<int>(0xFFFF0000u))), green),
            RedAsBlueBytes(b));
    });
}

#else
void ComposeRedIntoBlueSse2() {
    ComposeRedIntoBlueScalar();
}
void ComposeMaskedRedIntoBlueSse2() {
    ComposeMaskedRedIntoBlueScalar();
}
void ComposeRedAsBlueSse2() {
    ComposeRedAsBlueScalar();
}
void ComposeRedCyanSse2() {
    ComposeRedCyanScalar();
}
#endif

// The plain names: the version of Processor.Level (SSE2 without a version of its own: the
// scalar one).
#if defined(VANTOREL_AVX2)
#define VANTOREL_ANAGLYPH_STEP(avx2, sse2, scalar)                                                 \
    (Processor.Level == SimdLevel::Avx2   ? (avx2)()                                               \
     : Processor.Level == SimdLevel::Sse2 ? (sse2)()                                               \
                                          : (scalar)())
#else
#define VANTOREL_ANAGLYPH_STEP(avx2, sse2, scalar)                                                 \
    (Processor.Level == SimdLevel::Sse2 ? (sse2)() : (scalar)())
#endif

void ComposeRedIntoBlue() {
    VANTOREL_ANAGLYPH_STEP(ComposeRedIntoBlueAvx2, ComposeRedIntoBlueSse2,
                           ComposeRedIntoBlueScalar);
}
void ComposeMaskedRedIntoBlue() {
    VANTOREL_ANAGLYPH_STEP(ComposeMaskedRedIntoBlueAvx2, ComposeMaskedRedIntoBlueSse2,
                           ComposeMaskedRedIntoBlueScalar);
}
void ComposeRedAsBlue() {
    VANTOREL_ANAGLYPH_STEP(ComposeRedAsBlueAvx2, ComposeRedAsBlueSse2, ComposeRedAsBlueScalar);
}
void ComposeRedCyan() {
    VANTOREL_ANAGLYPH_STEP(ComposeRedCyanAvx2, ComposeRedCyanSse2, ComposeRedCyanScalar);
}

void ResetDepthScalar() {
    Pixel* w = Buffers.WorkBuffer;
    for (int p = 0; p < WorkPixels; ++p)
        w[p] |= 0xFF000000u;
}

void ResetDepth() {
    VANTOREL_ANAGLYPH_STEP(ResetDepthAvx2, ResetDepthScalar, ResetDepthScalar);
}
