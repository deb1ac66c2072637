// stereoout.cpp - the stereo output stage (see stereoout.h for the eye rule and the modes).
//
// The layouts are written once (Compose) over a set of row kernels; the scalar set is the
// reference, the SSE2 set takes 4 pixels per step (8 for the squeezed side by side) and gives
// the same bytes. Rows handed to a kernel are whole multiples of 8 pixels.
#include "toolkit2d/stereoout.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

StereoOutputRecord StereoOutput;

namespace {

struct StereoModeEntry {
    StereoMode Mode;
    const char* Name;
    int Width, Height, Tiles;
};

constexpr StereoModeEntry StereoModes[StereoModeCount] = {
    {StereoMode::RedBlue, "red-blue", ScreenWidth, ScreenHeight, 1},
    {StereoMode::RedCyan, "red-cyan", ScreenWidth, ScreenHeight, 1},
    {StereoMode::Swap, "swap", ScreenWidth, ScreenHeight, 1},
    {StereoMode::Sbs, "sbs", 2 * ScreenWidth, ScreenHeight, 2},
    {StereoMode::SbsHalf, "sbs-half", ScreenWidth, ScreenHeight, 1},
    {StereoMode::Tb, "tb", ScreenWidth, 2 * ScreenHeight, 2},
    {StereoMode::TbHalf, "tb-half", ScreenWidth, ScreenHeight, 1},
    {StereoMode::Mono, "mono", ScreenWidth, ScreenHeight, 1},
};

const StereoModeEntry& Entry(StereoMode mode) {
    return StereoModes[static_cast<int>(mode)];
}

// --- Scalar reference ------------------------------------------------------------------

// The two eyes' pixels of one frame pixel, by the eye rule.
inline void EyesOf(Pixel p, Pixel& left, Pixel& right) {
    const unsigned b = p & 0xFFu, g = (p >> 8) & 0xFFu, r = (p >> 16) & 0xFFu;
    const unsigned overlay = g - std::min({r, g, b}); // the green-only layer
    const unsigned leftGreen = std::min(255u, r + overlay);
    const unsigned rightGreen = std::min(255u, b + overlay);
    left = r << 16 | leftGreen << 8 | r;
    right = b << 16 | rightGreen << 8 | b;
}

// Each byte (a + b + 1) / 2.
inline Pixel Average(Pixel a, Pixel b) {
    return (a | b) - (((a ^ b) >> 1) & 0x7F7F7F7Fu);
}

struct ScalarKernels {
    static void Eyes(const Pixel* s, Pixel* left, Pixel* right, int n) {
        for (int i = 0; i < n; ++i)
            EyesOf(s[i], left[i], right[i]);
    }
    // n source pixels give n / 2 pixels to each eye, pairs averaged.
    static void EyesHalf(const Pixel* s, Pixel* left, Pixel* right, int n) {
        for (int i = 0; i < n / 2; ++i) {
            Pixel l0, r0, l1, r1;
            EyesOf(s[2 * i], l0, r0);
            EyesOf(s[2 * i + 1], l1, r1);
            left[i] = Average(l0, l1);
            right[i] = Average(r0, r1);
        }
    }
    // Two source rows averaged into one row of each eye.
    static void EyesRowPair(const Pixel* upper, const Pixel* lower, Pixel* left, Pixel* right,
                            int n) {
        for (int i = 0; i < n; ++i) {
            Pixel l0, r0, l1, r1;
            EyesOf(upper[i], l0, r0);
            EyesOf(lower[i], l1, r1);
            left[i] = Average(l0, l1);
            right[i] = Average(r0, r1);
        }
    }
    static void Left(const Pixel* s, Pixel* d, int n) {
        for (int i = 0; i < n; ++i) {
            Pixel right;
            EyesOf(s[i], d[i], right);
        }
    }
    static void RedCyan(const Pixel* s, Pixel* d, int n) {
        for (int i = 0; i < n; ++i) {
            Pixel left, right;
            EyesOf(s[i], left, right);
            d[i] = (left & 0xFF00u) << 8 | (right & 0xFFFFu);
        }
    }
    static void Swap(const Pixel* s, Pixel* d, int n) {
        for (int i = 0; i < n; ++i)
            d[i] = (s[i] & 0xFFu) << 16 | (s[i] & 0xFF00u) | ((s[i] >> 16) & 0xFFu);
    }
};

// --- SSE2 ----------------------------------------------------------------------------------

#if defined(__SSE2__)

struct Eyes4 {
    __m128i Left, Right;
};

// EyesOf for four pixels. Each channel is brought to the low byte of its 32-bit lane, so
// the unsigned byte minimum and the saturating byte add act on it alone (the other bytes
// stay zero).
inline Eyes4 EyesOf4(__m128i p) {
    const __m128i low = _mm_set1_epi32(0xFF);
    const __m128i b = _mm_and_si128(p, low);
    const __m128i g = _mm_and_si128(_mm_srli_epi32(p, 8), low);
    const __m128i r = _mm_and_si128(_mm_srli_epi32(p, 16), low);
    const __m128i overlay = _mm_sub_epi32(g, _mm_min_epu8(_mm_min_epu8(b, g), r));
    const __m128i leftGreen = _mm_slli_epi32(_mm_adds_epu8(r, overlay), 8);
    const __m128i rightGreen = _mm_slli_epi32(_mm_adds_epu8(b, overlay), 8);
    return {_mm_or_si128(_mm_or_si128(r, _mm_slli_epi32(r, 16)), leftGreen),
            _mm_or_si128(_mm_or_si128(b, _mm_slli_epi32(b, 16)), rightGreen)};
}

inline __m128i Load(const Pixel* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(Pixel* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Pixels 0, 2, 4, 6 and 1, 3, 5, 7 of the eight in a, b (as four lanes each), averaged.
inline __m128i AveragePairs(__m128i a, __m128i b) {
    const __m128 fa = _mm_castsi128_ps(a), fb = _mm_castsi128_ps(b);
    const __m128i even = _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm_avg_epu8(even, odd);
}

struct Sse2Kernels {
    static void Eyes(const Pixel* s, Pixel* left, Pixel* right, int n) {
        for (int i = 0; i < n; i += 4) {
            const Eyes4 e = EyesOf4(Load(s + i));
            Store(left + i, e.Left);
            Store(right + i, e.Right);
        }
    }
    static void EyesHalf(const Pixel* s, Pixel* left, Pixel* right, int n) {
        for (int i = 0; i < n; i += 8) {
            const Eyes4 a = EyesOf4(Load(s + i));
            const Eyes4 b = EyesOf4(Load(s + i + 4));
            Store(left + i / 2, AveragePairs(a.Left, b.Left));
            Store(right + i / 2, AveragePairs(a.Right, b.Right));
        }
    }
    static void EyesRowPair(const Pixel* upper, const Pixel* lower, Pixel* left, Pixel* right,
                            int n) {
        for (int i = 0; i < n; i += 4) {
            const Eyes4 a = EyesOf4(Load(upper + i));
            const Eyes4 b = EyesOf4(Load(lower + i));
            Store(left + i, _mm_avg_epu8(a.Left, b.Left));
            Store(right + i, _mm_avg_epu8(a.Right, b.Right));
        }
    }
    static void Left(const Pixel* s, Pixel* d, int n) {
        for (int i = 0; i < n; i += 4)
            Store(d + i, EyesOf4(Load(s + i)).Left);
    }
    static void RedCyan(const Pixel* s, Pixel* d, int n) {
        const __m128i green = _mm_set1_epi32(0xFF00), greenBlue = _mm_set1_epi32(0xFFFF);
        for (int i = 0; i < n; i += 4) {
            const Eyes4 e = EyesOf4(Load(s + i));
            Store(d + i, _mm_or_si128(_mm_slli_epi32(_mm_and_si128(e.Left, green), 8),
                                      _mm_and_si128(e.Right, greenBlue)));
        }
    }
    static void Swap(const Pixel* s, Pixel* d, int n) {
        const __m128i low = _mm_set1_epi32(0xFF), green = _mm_set1_epi32(0xFF00);
        for (int i = 0; i < n; i += 4) {
            const __m128i p = Load(s + i);
            const __m128i blueToRed = _mm_slli_epi32(_mm_and_si128(p, low), 16);
            const __m128i redToBlue = _mm_and_si128(_mm_srli_epi32(p, 16), low);
            Store(d + i, _mm_or_si128(_mm_or_si128(blueToRed, redToBlue), _mm_and_si128(p, green)));
        }
    }
};

#endif

// --- Layouts ---------------------------------------------------------------------------------

template <typename K>
StereoPicture Compose(StereoMode mode, const Pixel* frame, Pixel* out,
                      StereoArrangement arrangement) {
    constexpr int W = ScreenWidth, H = ScreenHeight;
    switch (mode) {
    case StereoMode::RedBlue:
        return {frame, W, H};
    case StereoMode::RedCyan:
        K::RedCyan(frame, out, ScreenPixels);
        break;
    case StereoMode::Swap:
        K::Swap(frame, out, ScreenPixels);
        break;
    case StereoMode::Mono:
        K::Left(frame, out, ScreenPixels);
        break;
    case StereoMode::Tb:
        K::Eyes(frame, out, out + ScreenPixels, ScreenPixels);
        break;
    case StereoMode::Sbs:
        if (arrangement == StereoArrangement::Tiles) {
            K::Eyes(frame, out, out + ScreenPixels, ScreenPixels);
        } else {
            for (int y = 0; y < H; ++y)
                K::Eyes(frame + y * W, out + 2 * y * W, out + 2 * y * W + W, W);
        }
        break;
    case StereoMode::SbsHalf:
        for (int y = 0; y < H; ++y)
            K::EyesHalf(frame + y * W, out + y * W, out + y * W + W / 2, W);
        break;
    case StereoMode::TbHalf:
        for (int y = 0; y < H / 2; ++y)
            K::EyesRowPair(frame + 2 * y * W, frame + (2 * y + 1) * W, out + y * W,
                           out + (H / 2 + y) * W, W);
        break;
    }
    return {out, Entry(mode).Width, Entry(mode).Height};
}

} // namespace

const char* StereoModeName(StereoMode mode) {
    return Entry(mode).Name;
}

bool ParseStereoMode(const char* name, StereoMode& mode) {
    for (const StereoModeEntry& e : StereoModes)
        if (name && std::strcmp(name, e.Name) == 0) {
            mode = e.Mode;
            return true;
        }
    return false;
}

StereoMode NextStereoMode(StereoMode mode) {
    return static_cast<StereoMode>((static_cast<int>(mode) + 1) % StereoModeCount);
}

int StereoWidth(StereoMode mode) {
    return Entry(mode).Width;
}
int StereoHeight(StereoMode mode) {
    return Entry(mode).Height;
}
int StereoTileCount(StereoMode mode) {
    return Entry(mode).Tiles;
}

StereoPicture StereoComposeScalar(StereoMode mode, const Pixel* frame, Pixel* output,
                                  StereoArrangement arrangement) {
    return Compose<ScalarKernels>(mode, frame, output, arrangement);
}

StereoPicture StereoComposeSse2(StereoMode mode, const Pixel* frame, Pixel* output,
                                StereoArrangement arrangement) {
#if defined(__SSE2__)
    return Compose<Sse2Kernels>(mode, frame, output, arrangement);
#else
    return Compose<ScalarKernels>(mode, frame, output, arrangement);
#endif
}

StereoPicture StereoCompose(StereoMode mode, const Pixel* frame, Pixel* output,
                            StereoArrangement arrangement) {
    return StereoComposeSse2(mode, frame, output, arrangement);
}
