// spans_avx2.cpp - the AVX2 twins of the span functions: eight pixels at a time.
//
// Register layout: eight pixels x .. x + 7 in pixel order, one 32-bit element each, in three
// registers holding their (blue, red), (green, depth) and (u, v) lane pairs (GroupLanes). The
// texels come in the same order, so the products need no shuffling: blue and red multiply
// the texel's even bytes, green and depth its odd ones. The last one to seven pixels of a row
// are one more group, the pixels past the row written back as they were read.
//
// Only this file's functions are compiled for AVX2 (the region of platform/processor.h, after
// every header but the internal spanwalk.h); they run only at Processor.Level Avx2.
#include "engine3d/spans.h"

#if defined(VANTOREL_AVX2)

#include <immintrin.h>

#include "engine3d/rasterizer.h"
#include "engine3d/spanrow.h"

VANTOREL_AVX2_BEGIN

// After the pragma: the shared walks are compiled for AVX2 in this file (internal linkage).
#include "engine3d/spanwalk.h"

namespace {

// floor(c * t / 255) per 16-bit position of colour and texel values 0..255, as the SSE2
// Modulate (spanwalk.h).
inline __m256i Modulate(__m256i colour, __m256i texels) {
    const __m256i x = _mm256_mullo_epi16(colour, texels);
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))),
                             7);
}

// The texels of eight pixels from their (u, v) pairs (GroupLanes::Uv), index v * 256 + u from
// the upper bytes of u and v. The indices are packed to 16 bits, moved to general registers
// four at a time and the texels loaded one by one: on the processors measured this is
// cheaper than the gather instruction or moving the indices one by one.
inline __m256i FetchTexels(const Pixel* texture, __m256i uv) {
    const __m256i indices = _mm256_shuffle_epi8(
        uv, _mm256_setr_epi8(1, 3, 5, 7, 9, 11, 13, 15, -1, -1, -1, -1, -1, -1, -1, -1, 1, 3, 5, 7,
                             9, 11, 13, 15, -1, -1, -1, -1, -1, -1, -1, -1));
    const auto four = [texture](__m128i packed) {
        const std::uint64_t q = static_cast<std::uint64_t>(_mm_cvtsi128_si64(packed));
        __m128i t = _mm_cvtsi32_si128(static_cast<int>(texture[q & 0xFFFF]));
        t = _mm_insert_epi32(t, static_cast<int>(texture[(q >> 16) & 0xFFFF]), 1);
        t = _mm_insert_epi32(t, static_cast<int>(texture[(q >> 32) & 0xFFFF]), 2);
        return _mm_insert_epi32(t, static_cast<int>(texture[q >> 48]), 3);
    };
    return _mm256_inserti128_si256(_mm256_castsi128_si256(four(_mm256_castsi256_si128(indices))),
                                   four(_mm256_extracti128_si256(indices, 1)), 1);
}

struct Avx2 {
    static constexpr int Group = 8;

    // Eight pixels x .. x + 7 in pixel order, one 32-bit element each: their (blue, red),
    // (green, depth) and (u, v) lane pairs. Each position only ever adds steps to its lane
    // (modulo 2^16), so the next group's lanes are these plus the group step.
    struct GroupLanes {
        __m256i BlueRed, GreenDepth, Uv;
    };

    // One pixel's lane step (paired), and in the group layout the offsets of pixels 0..7 from
    // the first and the step of eight pixels.
    struct Steps {
        __m128i Step;
        GroupLanes Offsets, GroupStep;
    };

    // Blue, red, green, depth: 32-bit elements 0, 1, 2 hold the pairs (blue, red), (green,
    // depth) and (u, v).
    static __m128i Permute(const AttributeLanes& lanes) {
        return PermuteLanes<_MM_SHUFFLE(3, 1, 0, 2)>(lanes);
    }

    // Elements 0, 1, 2 of paired lanes, each in all eight 32-bit positions.
    static GroupLanes Layout(__m128i paired) {
        const __m256i both = _mm256_broadcastsi128_si256(paired);
        return {_mm256_shuffle_epi32(both, 0x00), _mm256_shuffle_epi32(both, 0x55),
                _mm256_shuffle_epi32(both, 0xAA)};
    }

    static Steps MakeSteps(const AttributeLanes& gradient) {
        Steps s;
        s.Step = Permute(gradient);
        const GroupLanes step = Layout(s.Step);
        const __m256i index = _mm256_setr_epi16(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
        s.Offsets = {_mm256_mullo_epi16(step.BlueRed, index),
                     _mm256_mullo_epi16(step.GreenDepth, index),
                     _mm256_mullo_epi16(step.Uv, index)};
        const __m256i eight = _mm256_set1_epi16(8);
        s.GroupStep = {_mm256_mullo_epi16(step.BlueRed, eight),
                       _mm256_mullo_epi16(step.GreenDepth, eight),
                       _mm256_mullo_epi16(step.Uv, eight)};
        return s;
    }

    static GroupLanes Add(const GroupLanes& a, const GroupLanes& b) {
        return {_mm256_add_epi16(a.BlueRed, b.BlueRed),
                _mm256_add_epi16(a.GreenDepth, b.GreenDepth), _mm256_add_epi16(a.Uv, b.Uv)};
    }

    // How a group reaches memory: all eight pixels; the first n (0 <= n < 8) under a mask
    // (nothing past them is touched); or the first n with the other 8 - n stored back as they
    // were (where all eight lie inside the target: cheaper than the masked store).
    enum class Store { Full, Masked, Blended };

    // The depth-tested kinds test first and leave a group in which no pixel passes without
    // fetching a texel.
    template <SpanKind Kind, Store How>
    [[gnu::always_inline]] static inline void Pixels(Pixel* p, int n, const GroupLanes& group,
                                                     const Pixel* texture) {
        constexpr bool depthTested = Kind == SpanKind::ShadeDepth || Kind == SpanKind::Additive;
        constexpr bool keepsOld = depthTested || How != Store::Full;
        const __m256i mask = How == Store::Full
                                 ? _mm256_set1_epi32(-1)
                                 : _mm256_cmpgt_epi32(_mm256_set1_epi32(n),
                                                      _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        __m256i old = _mm256_setzero_si256(), pass = mask;
        if constexpr (keepsOld) {
            old = How == Store::Masked
                      ? _mm256_maskload_epi32(reinterpret_cast<const int*>(p), mask)
                      : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        }
        if constexpr (depthTested) {
            // The depth's upper byte against the pixel's alpha, both as 32-bit numbers 0..255.
            const __m256i fails = _mm256_cmpgt_epi32(_mm256_srli_epi32(group.GreenDepth, 24),
                                                     _mm256_srli_epi32(old, 24));
            pass = _mm256_andnot_si256(fails, mask);
            if (_mm256_testz_si256(pass, pass)) {
                return;
            }
        }
        const __m256i texels = FetchTexels(texture, group.Uv);
        __m256i fresh = texels;
        if constexpr (Kind != SpanKind::Texture) {
            // Texel alpha 255 passes the depth through the product; alpha 0 gives alpha 0.
            const __m256i alphaed = Kind == SpanKind::ShadeDepth
                                        ? _mm256_or_si256(texels, _mm256_set1_epi32(AlphaFull))
                                        : _mm256_and_si256(texels, _mm256_set1_epi32(AlphaNone));
            // Bytes 0 and 2 (blue, red) and bytes 1 and 3 (green, alpha) as 16-bit values.
            const __m256i evenBytes = _mm256_set1_epi32(0x00FF00FF);
            const __m256i blueRed =
                Modulate(_mm256_srli_epi16(group.BlueRed, 8), _mm256_and_si256(alphaed, evenBytes));
            const __m256i greenAlpha =
                Modulate(_mm256_srli_epi16(group.GreenDepth, 8), _mm256_srli_epi16(alphaed, 8));
            fresh = _mm256_or_si256(blueRed, _mm256_slli_epi16(greenAlpha, 8));
            if constexpr (Kind == SpanKind::Additive) {
                // Alpha 0 in the product: the saturating add keeps the pixel's alpha.
                fresh = _mm256_adds_epu8(fresh, old);
            }
        }
        const __m256i result = keepsOld ? _mm256_blendv_epi8(old, fresh, pass) : fresh;
        if constexpr (How == Store::Masked) {
            _mm256_maskstore_epi32(reinterpret_cast<int*>(p), mask, result);
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), result);
        }
    }

    // count pixels from p (end: the first pixel past the target) from the paired lanes of the
    // first: whole groups, then the last one to seven as one group, blended where its eight
    // pixels lie inside the target, else masked.
    template <SpanKind Kind>
    [[gnu::always_inline]] static inline void Row(Pixel* p, std::int32_t count, __m128i lanes,
                                                  const Steps& steps, const Pixel* texture,
                                                  const Pixel* end) {
        GroupLanes group = Add(Layout(lanes), steps.Offsets);
        for (; count >= Group; count -= Group, p += Group) {
            Pixels<Kind, Store::Full>(p, Group, group, texture);
            group = Add(group, steps.GroupStep);
        }
        if (count > 0) {
            if (end - p >= Group) {
                Pixels<Kind, Store::Blended>(p, count, group, texture);
            } else {
                Pixels<Kind, Store::Masked>(p, count, group, texture);
            }
        }
    }
};

} // namespace

constinit const SpanSet Avx2Spans = VectorSpanSet<Avx2>();

VANTOREL_AVX2_END

#endif
