// stereoout.cpp - the stereo output stage (see stereoout.h for the eye rule and the modes).
//
// The layouts are written once (Compose) over a set of row kernels; the scalar set is the
// reference, the SSE2 set takes 16 pixels per step as byte planes (4 for swap) and gives the
// same bytes. Rows handed to a kernel are whole multiples of 16 pixels.
#include "toolkit2d/stereoout.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/processor.h"

#if defined(VANTOREL_SSE2)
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
    {StereoMode::RedCyanDubois, "red-cyan-dubois", ScreenWidth, ScreenHeight, 1},
    {StereoMode::GreenMagenta, "green-magenta", ScreenWidth, ScreenHeight, 1},
    {StereoMode::AmberBlue, "amber-blue", ScreenWidth, ScreenHeight, 1},
    {StereoMode::Rows, "rows", ScreenWidth, 2 * ScreenHeight, 2},
    {StereoMode::Columns, "columns", 2 * ScreenWidth, ScreenHeight, 2},
    {StereoMode::Checker, "checker", 2 * ScreenWidth, ScreenHeight, 2},
};

const StereoModeEntry& Entry(StereoMode mode) {
    return StereoModes[static_cast<int>(mode)];
}

// A least-squares matrix in signed 2.14 fixed point: Left[c][k] and Right[c][k] are the
// published coefficient times 16384, rounded to the nearest integer.
struct FixedMatrix {
    int Left[3][3], Right[3][3];
};

constexpr int FixedOf(double c) {
    const double scaled = c * 16384.0;
    return static_cast<int>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}

constexpr FixedMatrix FixedOf(const StereoAnaglyphMatrix& m) {
    FixedMatrix f{};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k) {
            f.Left[c][k] = FixedOf(m.Left[c][k]);
            f.Right[c][k] = FixedOf(m.Right[c][k]);
        }
    return f;
}

constexpr FixedMatrix FixedMatrices[3] = {FixedOf(StereoAnaglyphMatrices[0]),
                                          FixedOf(StereoAnaglyphMatrices[1]),
                                          FixedOf(StereoAnaglyphMatrices[2])};

constexpr int MatrixRound = 1 << 13; // half of 1 in 2.14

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
    // The matrix over both eyes' pixels, channel by channel.
    static void Anaglyph(const Pixel* s, Pixel* d, int n, const FixedMatrix& m) {
        for (int i = 0; i < n; ++i) {
            Pixel left, right;
            EyesOf(s[i], left, right);
            Pixel out = 0;
            for (int c = 0; c < 3; ++c) {
                int sum = MatrixRound;
                for (int k = 0; k < 3; ++k) {
                    const int shift = 16 - 8 * k; // red, green, blue
                    sum += m.Left[c][k] * static_cast<int>((left >> shift) & 0xFFu) +
                           m.Right[c][k] * static_cast<int>((right >> shift) & 0xFFu);
                }
                out |= static_cast<Pixel>(std::clamp(sum >> 14, 0, 255)) << (16 - 8 * c);
            }
            d[i] = out;
        }
    }
    // n source pixels give 2n pixels: each left eye pixel followed by its right eye pixel, or
    // the right eye's first when leftFirst is false.
    static void EyesInterleaved(const Pixel* s, Pixel* d, int n, bool leftFirst) {
        for (int i = 0; i < n; ++i) {
            Pixel left, right;
            EyesOf(s[i], left, right);
            d[2 * i] = leftFirst ? left : right;
            d[2 * i + 1] = leftFirst ? right : left;
        }
    }
};

// --- SSE2 ----------------------------------------------------------------------------------

#if defined(VANTOREL_SSE2)

// 16 pixels at a time as byte planes: one register holds one channel of 16 pixels, so that
// the rule's minimum, difference and saturating sums are one instruction each.
struct Planes {
    __m128i Blue, Green, Red;
};

inline __m128i Load(const Pixel* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(Pixel* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// One step of the byte transpose over four registers. A byte's place in the 64 bytes is a
// 6-bit address, register (2 bits) then byte (4 bits); each step rotates the address left by
// one bit. Pixel i's channel c starts at address 4i + c; four steps move it to 16c + i.
inline void TransposeStep(__m128i& r0, __m128i& r1, __m128i& r2, __m128i& r3) {
    const __m128i n0 = _mm_unpacklo_epi8(r0, r2), n1 = _mm_unpackhi_epi8(r0, r2);
    const __m128i n2 = _mm_unpacklo_epi8(r1, r3), n3 = _mm_unpackhi_epi8(r1, r3);
    r0 = n0;
    r1 = n1;
    r2 = n2;
    r3 = n3;
}

// The channels of pixels s[0..15].
inline Planes PlanesOf(const Pixel* s) {
    __m128i r0 = Load(s), r1 = Load(s + 4), r2 = Load(s + 8), r3 = Load(s + 12);
    for (int step = 0; step < 4; ++step)
        TransposeStep(r0, r1, r2, r3);
    return {r0, r1, r2}; // r3: the alpha plane
}

// The eye rule on planes: each eye's grey level and its green.
struct EyePlanes {
    __m128i Left, LeftGreen, Right, RightGreen;
};

inline EyePlanes EyesOf16(const Planes& p) {
    const __m128i w = _mm_min_epu8(_mm_min_epu8(p.Blue, p.Green), p.Red);
    const __m128i overlay = _mm_sub_epi8(p.Green, w);
    return {p.Red, _mm_adds_epu8(p.Red, overlay), p.Blue, _mm_adds_epu8(p.Blue, overlay)};
}

// The 16 pixels (red, green, blue) of the planes, alpha 0, four to a register in order.
struct Pixels16 {
    __m128i Quad[4];
};

inline Pixels16 PackPixels(__m128i red, __m128i green, __m128i blue) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i gbLow = _mm_unpacklo_epi8(blue, green), gbHigh = _mm_unpackhi_epi8(blue, green);
    const __m128i rLow = _mm_unpacklo_epi8(red, zero), rHigh = _mm_unpackhi_epi8(red, zero);
    return {{_mm_unpacklo_epi16(gbLow, rLow), _mm_unpackhi_epi16(gbLow, rLow),
             _mm_unpacklo_epi16(gbHigh, rHigh), _mm_unpackhi_epi16(gbHigh, rHigh)}};
}

// Writes the 16 pixels (red, green, blue) of the planes, alpha 0.
inline void StorePixels(Pixel* d, __m128i red, __m128i green, __m128i blue) {
    const Pixels16 p = PackPixels(red, green, blue);
    for (int q = 0; q < 4; ++q)
        Store(d + 4 * q, p.Quad[q]);
}

// Pairs of 16-bit words (a, b), one pair per 32-bit lane, for the multiply-add: the weights
// of one output channel for an eye's grey level and its green.
inline __m128i WeightPair(int grey, int green) {
    return _mm_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(green) << 16 |
                                           (static_cast<std::uint32_t>(grey) & 0xFFFFu)));
}

// One output channel of 16 pixels: the 2.14 sums of the eyes' (grey, green) word pairs with
// their weights, rounded, shifted and clamped to bytes.
inline __m128i MatrixChannel(const __m128i (&left)[4], const __m128i (&right)[4], __m128i wl,
                             __m128i wr) {
    const __m128i round = _mm_set1_epi32(MatrixRound);
    __m128i sums[4];
    for (int q = 0; q < 4; ++q)
        sums[q] = _mm_srai_epi32(
            _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(left[q], wl), _mm_madd_epi16(right[q], wr)),
                          round),
            14);
    return _mm_packus_epi16(_mm_packs_epi32(sums[0], sums[1]), _mm_packs_epi32(sums[2], sums[3]));
}

// The (grey, green) word pairs of 16 pixels of one eye, four pixels to a register.
inline void GreyGreenPairs(__m128i grey, __m128i green, __m128i (&pairs)[4]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowGrey = _mm_unpacklo_epi8(grey, zero), highGrey = _mm_unpackhi_epi8(grey, zero);
    const __m128i lowGreen = _mm_unpacklo_epi8(green, zero),
                  highGreen = _mm_unpackhi_epi8(green, zero);
    pairs[0] = _mm_unpacklo_epi16(lowGrey, lowGreen);
    pairs[1] = _mm_unpackhi_epi16(lowGrey, lowGreen);
    pairs[2] = _mm_unpacklo_epi16(highGrey, highGreen);
    pairs[3] = _mm_unpackhi_epi16(highGrey, highGreen);
}

// Each pair of neighbouring bytes averaged (halves up) into a 16-bit word.
inline __m128i PairAverage(__m128i plane) {
    return _mm_avg_epu16(_mm_and_si128(plane, _mm_set1_epi16(0xFF)), _mm_srli_epi16(plane, 8));
}

// Writes 8 grey pixels with their green from words of grey and green levels, alpha 0.
inline void StoreGreyWords(Pixel* d, __m128i grey, __m128i green) {
    const __m128i greenBlue = _mm_or_si128(grey, _mm_slli_epi16(green, 8));
    Store(d, _mm_unpacklo_epi16(greenBlue, grey));
    Store(d + 4, _mm_unpackhi_epi16(greenBlue, grey));
}

struct Sse2Kernels {
    static void Eyes(const Pixel* s, Pixel* left, Pixel* right, int n) {
        for (int i = 0; i < n; i += 16) {
            const EyePlanes e = EyesOf16(PlanesOf(s + i));
            StorePixels(left + i, e.Left, e.LeftGreen, e.Left);
            StorePixels(right + i, e.Right, e.RightGreen, e.Right);
        }
    }
    static void EyesHalf(const Pixel* s, Pixel* left, Pixel* right, int n) {
        for (int i = 0; i < n; i += 16) {
            const EyePlanes e = EyesOf16(PlanesOf(s + i));
            StoreGreyWords(left + i / 2, PairAverage(e.Left), PairAverage(e.LeftGreen));
            StoreGreyWords(right + i / 2, PairAverage(e.Right), PairAverage(e.RightGreen));
        }
    }
    static void EyesRowPair(const Pixel* upper, const Pixel* lower, Pixel* left, Pixel* right,
                            int n) {
        for (int i = 0; i < n; i += 16) {
            const EyePlanes a = EyesOf16(PlanesOf(upper + i));
            const EyePlanes b = EyesOf16(PlanesOf(lower + i));
            const __m128i l = _mm_avg_epu8(a.Left, b.Left);
            const __m128i r = _mm_avg_epu8(a.Right, b.Right);
            StorePixels(left + i, l, _mm_avg_epu8(a.LeftGreen, b.LeftGreen), l);
            StorePixels(right + i, r, _mm_avg_epu8(a.RightGreen, b.RightGreen), r);
        }
    }
    static void Left(const Pixel* s, Pixel* d, int n) {
        for (int i = 0; i < n; i += 16) {
            const Planes p = PlanesOf(s + i);
            const __m128i w = _mm_min_epu8(_mm_min_epu8(p.Blue, p.Green), p.Red);
            StorePixels(d + i, p.Red, _mm_adds_epu8(p.Red, _mm_sub_epi8(p.Green, w)), p.Red);
        }
    }
    static void RedCyan(const Pixel* s, Pixel* d, int n) {
        for (int i = 0; i < n; i += 16) {
            const EyePlanes e = EyesOf16(PlanesOf(s + i));
            StorePixels(d + i, e.LeftGreen, e.RightGreen, e.Right);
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
    // An eye pixel is (grey, green, grey): its red and blue weights add up (exactly, in
    // integers), so each output channel is two multiply-adds over (grey, green) pairs.
    static void Anaglyph(const Pixel* s, Pixel* d, int n, const FixedMatrix& m) {
        __m128i wl[3], wr[3];
        for (int c = 0; c < 3; ++c) {
            wl[c] = WeightPair(m.Left[c][0] + m.Left[c][2], m.Left[c][1]);
            wr[c] = WeightPair(m.Right[c][0] + m.Right[c][2], m.Right[c][1]);
        }
        for (int i = 0; i < n; i += 16) {
            const EyePlanes e = EyesOf16(PlanesOf(s + i));
            __m128i left[4], right[4];
            GreyGreenPairs(e.Left, e.LeftGreen, left);
            GreyGreenPairs(e.Right, e.RightGreen, right);
            StorePixels(d + i, MatrixChannel(left, right, wl[0], wr[0]),
                        MatrixChannel(left, right, wl[1], wr[1]),
                        MatrixChannel(left, right, wl[2], wr[2]));
        }
    }
    static void EyesInterleaved(const Pixel* s, Pixel* d, int n, bool leftFirst) {
        for (int i = 0; i < n; i += 16) {
            const EyePlanes e = EyesOf16(PlanesOf(s + i));
            const Pixels16 l = PackPixels(e.Left, e.LeftGreen, e.Left);
            const Pixels16 r = PackPixels(e.Right, e.RightGreen, e.Right);
            const Pixels16& a = leftFirst ? l : r;
            const Pixels16& b = leftFirst ? r : l;
            for (int q = 0; q < 4; ++q) {
                Store(d + 2 * i + 8 * q, _mm_unpacklo_epi32(a.Quad[q], b.Quad[q]));
                Store(d + 2 * i + 8 * q + 4, _mm_unpackhi_epi32(a.Quad[q], b.Quad[q]));
            }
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
    case StereoMode::RedCyanDubois:
    case StereoMode::GreenMagenta:
    case StereoMode::AmberBlue:
        K::Anaglyph(
            frame, out, ScreenPixels,
            FixedMatrices[static_cast<int>(mode) - static_cast<int>(StereoMode::RedCyanDubois)]);
        break;
    case StereoMode::Rows:
        for (int y = 0; y < H; ++y)
            K::Eyes(frame + y * W, out + 2 * y * W, out + (2 * y + 1) * W, W);
        break;
    case StereoMode::Columns:
    case StereoMode::Checker:
        for (int y = 0; y < H; ++y) {
            const bool leftFirst = mode == StereoMode::Columns || y % 2 == 0;
            if (arrangement == StereoArrangement::Tiles) { // the left and the right half
                K::EyesInterleaved(frame + y * W, out + y * W, W / 2, leftFirst);
                K::EyesInterleaved(frame + y * W + W / 2, out + ScreenPixels + y * W, W / 2,
                                   leftFirst);
            } else {
                K::EyesInterleaved(frame + y * W, out + 2 * y * W, W, leftFirst);
            }
        }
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
#if defined(VANTOREL_SSE2)
    return Compose<Sse2Kernels>(mode, frame, output, arrangement);
#else
    return Compose<ScalarKernels>(mode, frame, output, arrangement);
#endif
}

StereoPicture StereoCompose(StereoMode mode, const Pixel* frame, Pixel* output,
                            StereoArrangement arrangement) {
    return StereoComposeSse2(mode, frame, output, arrangement);
}

// The comfort frame, scalar: one pass, each picture row's blue read shift pixels to the left.
static void ComfortFrame(const Pixel* frame, Pixel* out, int shift, bool anaglyph) {
    for (int y = 0; y < ScreenHeight; ++y) {
        const Pixel* s = frame + y * ScreenWidth;
        Pixel* d = out + y * ScreenWidth;
        const bool stereo = y >= ScreenPictureFirstRow && y <= ScreenPictureLastRow;
        for (int x = 0; x < ScreenWidth; ++x) {
            const Pixel p = s[x];
            const unsigned b = p & 0xFFu, g = (p >> 8) & 0xFFu, r = (p >> 16) & 0xFFu;
            const unsigned overlay = g - std::min({r, g, b});
            const int from = stereo ? x - shift : x;
            const unsigned shifted = from >= 0 && from < ScreenWidth ? s[from] & 0xFFu : 0u;
            if (anaglyph)
                d[x] =
                    std::min(255u, r + overlay) << 16 | g << 8 | std::min(255u, shifted + overlay);
            else
                d[x] = r << 16 | std::min(255u, std::min(r, shifted) + overlay) << 8 | shifted;
        }
    }
}

StereoPicture StereoComposeComfort(StereoMode mode, const Pixel* frame, Pixel* output,
                                   StereoArrangement arrangement, int shift) {
    return StereoCompose(mode, StereoComfortFrame(mode, frame, shift), output, arrangement);
}

const Pixel* StereoComfortFrame(StereoMode mode, const Pixel* frame, int shift) {
    const bool anaglyph = mode == StereoMode::RedBlue || mode == StereoMode::Swap;
    ComfortFrame(frame, StereoOutput.Comfort, shift, anaglyph);
    return StereoOutput.Comfort;
}
