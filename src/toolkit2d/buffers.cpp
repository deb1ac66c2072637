// buffers.cpp - fills, fades, cross-fades, random generator, texture scroll, line, blur.
//
// Fade and cross-fade work on 16-bit lanes: a byte c and factor byte f give c * f (at most
// 65025, fits in 16 bits unsigned), shifted right by 8. The cross-fade multiplies the
// signed difference b - a by f keeping the low 16 bits and shifts logically; for a negative
// difference this yields 256 + floor((b - a) * f / 256), which added to a modulo 256 is
// exactly a + floor((b - a) * f / 256). The scalar versions compute the formulas directly.
#include "toolkit2d/buffers.h"

#include "platform/processor.h"
#include <algorithm>
#include <cstring>

#if defined(VANTOREL_SSE2)
#include <emmintrin.h>
#endif

SharedBuffersRecord Buffers;
RenderTargetRecord RenderTarget = {WorkWidth, WorkHeight};
RandomRecord Random;
std::uint8_t SaturatingAddTable[65536];

void BuildSaturatingAddTable() {
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            SaturatingAddTable[a * 256 + b] = std::uint8_t(a + b > 255 ? 255 : a + b);
}

namespace {

inline void FillPixels(Pixel* buffer, Pixel colour) {
    for (int i = 0; i < WorkPixels; ++i)
        buffer[i] = colour;
}

#if defined(VANTOREL_AVX2)
VANTOREL_AVX2_BEGIN
// The same loop compiled for AVX2: 32-byte stores, twice as many bytes per cycle.
void FillPixelsAvx2(Pixel* buffer, Pixel colour) {
    FillPixels(buffer, colour);
}
VANTOREL_AVX2_END
#endif

} // namespace

void FillBuffer(Pixel* buffer, Pixel colour) {
#if defined(VANTOREL_AVX2)
    if (Processor.Level == SimdLevel::Avx2) {
        FillPixelsAvx2(buffer, colour);
        return;
    }
#endif
    FillPixels(buffer, colour);
}

void ClearScreenBuffer() {
    std::memset(Buffers.ScreenBuffer, 0, ScreenPixels * sizeof(Pixel));
}

void ClearScreenBands() {
    constexpr int below = ScreenPictureLastRow + 1;
    std::memset(Buffers.ScreenBuffer, 0, ScreenPictureFirstRow * ScreenWidth * sizeof(Pixel));
    std::memset(Buffers.ScreenBuffer + below * ScreenWidth, 0,
                (ScreenHeight - below) * ScreenWidth * sizeof(Pixel));
}

void FadeBufferScalar(Pixel* buffer, Pixel factor) {
    for (int i = 0; i < WorkPixels; ++i) {
        Pixel p = buffer[i], out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const Pixel c = (p >> shift) & 0xFF, f = (factor >> shift) & 0xFF;
            out |= ((c * f) >> 8) << shift;
        }
        buffer[i] = out;
    }
}

void CrossFadeBuffersScalar(std::uint8_t level, Pixel* destination, const Pixel* b,
                            const Pixel* a) {
    for (int i = 0; i < WorkPixels; ++i) {
        const Pixel pa = a[i], pb = b[i];
        Pixel out = pa & 0xFF000000u; // factor 0 on alpha: A's alpha
        for (int shift = 0; shift < 24; shift += 8) {
            const int ca = int((pa >> shift) & 0xFF), cb = int((pb >> shift) & 0xFF);
            const int c = ca + (((cb - ca) * int(level)) >> 8); // >> of a negative: floor
            out |= Pixel(c) << shift;
        }
        destination[i] = out;
    }
}

#if defined(VANTOREL_SSE2)
void FadeBufferSse2(Pixel* buffer, Pixel factor) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i f = _mm_unpacklo_epi8(_mm_set1_epi32(int(factor)), zero); // 2 pixels' bytes
    for (int i = 0; i < WorkPixels; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + i));
        const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), f), 8);
        const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), f), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer + i), _mm_packus_epi16(lo, hi));
    }
}

void CrossFadeBuffersSse2(std::uint8_t level, Pixel* destination, const Pixel* b, const Pixel* a) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i f = _mm_unpacklo_epi8(_mm_set1_epi32(int(level * 0x010101u)), zero);
    for (int i = 0; i < WorkPixels; i += 4) {
        const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i dlo = _mm_sub_epi16(_mm_unpacklo_epi8(pb, zero), _mm_unpacklo_epi8(pa, zero));
        const __m128i dhi = _mm_sub_epi16(_mm_unpackhi_epi8(pb, zero), _mm_unpackhi_epi8(pa, zero));
        const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(dlo, f), 8);
        const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(dhi, f), 8);
        const __m128i out = _mm_add_epi8(pa, _mm_packus_epi16(lo, hi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), out);
    }
}
#else
void FadeBufferSse2(Pixel* buffer, Pixel factor) {
    FadeBufferScalar(buffer, factor);
}
void CrossFadeBuffersSse2(std::uint8_t level, Pixel* destination, const Pixel* b, const Pixel* a) {
    CrossFadeBuffersScalar(level, destination, b, a);
}
#endif

void FadeBuffer(Pixel* buffer, Pixel factor) {
#if defined(VANTOREL_SSE2)
    FadeBufferSse2(buffer, factor);
#else
    FadeBufferScalar(buffer, factor);
#endif
}

void CrossFadeBuffers(std::uint8_t level, Pixel* destination, const Pixel* b, const Pixel* a) {
#if defined(VANTOREL_SSE2)
    CrossFadeBuffersSse2(level, destination, b, a);
#else
    CrossFadeBuffersScalar(level, destination, b, a);
#endif
}

std::uint32_t NextRandom() {
    Random.RandomSeed = Random.RandomSeed * 134775813u + 1u;
    return Random.RandomSeed;
}

std::uint32_t RandomBelow(std::uint32_t n) {
    const std::uint64_t r = NextRandom();
    return std::uint32_t((r * n) >> 32);
}

void ScrollTexture(Pixel* texture, std::uint8_t dx, std::uint8_t dy) {
    Pixel* scratch = Buffers.TextureScratch;
    // Row y is source row (y - dy) mod 256 turned by dx: its texels dx .. 255 are the
    // source's 0 .. 255 - dx, its texels 0 .. dx - 1 the source's last dx.
    for (int y = 0; y < TextureSize; ++y) {
        const Pixel* source = texture + ((y - dy) & 255) * TextureSize;
        Pixel* row = scratch + y * TextureSize;
        std::memcpy(row + dx, source, sizeof(Pixel) * (TextureSize - dx));
        std::memcpy(row, source + (TextureSize - dx), sizeof(Pixel) * dx);
    }
    std::memcpy(texture, scratch, TextureBytes);
}

namespace {

int Sign(int v) {
    return (v > 0) - (v < 0);
}

// A line's integer walk from one step on: the point and the accumulator at that step, the
// steps left to visit (0: none), and the walk's constant axis, sides and steps.
struct LineWalk {
    int x, y, acc, steps;
    bool xLong; // the long axis is x (|dx| > |dy|)
    int longSide, shortSide;
    int diagonalX, diagonalY, straightX, straightY;
};

// The whole walk from (x1, y1) to (x2, y2): longSide + 1 steps from the first end point.
LineWalk WholeLine(int x1, int y1, int x2, int y2) {
    const int dx = x2 - x1, dy = y2 - y1;
    const int sx = Sign(dx), sy = Sign(dy);
    const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    LineWalk walk = {x1, y1, 0, 0, ady < adx, 0, 0, sx, sy, 0, 0};
    if (walk.xLong) {
        walk.longSide = adx, walk.shortSide = ady, walk.straightX = sx;
    } else {
        walk.longSide = ady, walk.shortSide = adx, walk.straightY = sy;
    }
    walk.acc = walk.longSide / 2;
    walk.steps = walk.longSide + 1;
    return walk;
}

// Clips a whole walk to the width x height target: afterwards it starts at the first step
// that can lie inside and has no more steps than reach the last point inside (steps 0 when
// none does), with the point and the accumulator as stepping gives them.
//
// Step k moves the long axis by its sign and the short axis where acc reaches longSide,
// which happens floor((longSide / 2 + k * shortSide) / longSide) times in k steps: both
// coordinates run monotonically from one end to the other (so they never wrap), and the
// steps whose long coordinate lies inside the target form one range, and so do the steps
// whose point lies inside.
void ClipLine(LineWalk& walk, int width, int height) {
    const bool xLong = walk.xLong;
    const int longSide = walk.longSide, shortSide = walk.shortSide;
    const int longStart = xLong ? walk.x : walk.y;
    const int longSign = xLong ? walk.diagonalX : walk.diagonalY;
    const int longLimit = xLong ? width : height;
    int first = 0, last = longSide;
    walk.steps = 0;
    if (longSign > 0) {
        first = std::max(first, -longStart);
        last = std::min(last, longLimit - 1 - longStart);
    } else if (longSign < 0) {
        first = std::max(first, longStart - (longLimit - 1));
        last = std::min(last, longStart);
    } else if (longStart < 0 || longStart >= longLimit) {
        return; // a single point (longSide 0) outside
    }
    // The short coordinate moves on the diagonal steps only: when it starts outside and
    // moves in, the first step with enough of them, the least k with longSide / 2 + k *
    // shortSide >= needed * longSide.
    const int shortStart = xLong ? walk.y : walk.x;
    const int shortSign = xLong ? walk.diagonalY : walk.diagonalX;
    const int shortLimit = xLong ? height : width;
    std::int64_t needed = 0;
    if (shortStart < 0) {
        needed = -static_cast<std::int64_t>(shortStart);
    } else if (shortStart >= shortLimit) {
        needed = static_cast<std::int64_t>(shortStart) - (shortLimit - 1);
    }
    if (needed > 0) {
        if (shortSign != (shortStart < 0 ? 1 : -1)) {
            return; // starts outside and never moves in
        }
        const std::int64_t lacking = needed * longSide - longSide / 2;
        if (lacking > 0) {
            first = static_cast<int>(
                std::max<std::int64_t>(first, (lacking + shortSide - 1) / shortSide));
        }
    }
    if (first > last) {
        return;
    }
    int diagonal = 0;
    if (first > 0) {
        const std::int64_t sum = walk.acc + static_cast<std::int64_t>(first) * shortSide;
        diagonal = static_cast<int>(sum / longSide);
        walk.acc = static_cast<int>(sum % longSide);
    }
    walk.x += (first - diagonal) * walk.straightX + diagonal * walk.diagonalX;
    walk.y += (first - diagonal) * walk.straightY + diagonal * walk.diagonalY;
    walk.steps = last - first + 1;
}

// Visits the walk's steps and plots each point inside the width x height target, at
// buffer[y * WorkWidth + x]; stops at the first point outside after one inside (the points
// inside are one run of steps).
void WalkLine(LineWalk walk, int width, int height, Pixel colour, Pixel* buffer) {
    bool entered = false;
    for (; walk.steps > 0; --walk.steps) {
        if (walk.x >= 0 && walk.x < width && walk.y >= 0 && walk.y < height) {
            buffer[walk.y * WorkWidth + walk.x] = colour;
            entered = true;
        } else if (entered) {
            return;
        }
        walk.acc += walk.shortSide;
        if (walk.acc >= walk.longSide) {
            walk.acc -= walk.longSide;
            walk.x += walk.diagonalX, walk.y += walk.diagonalY;
        } else {
            walk.x += walk.straightX, walk.y += walk.straightY;
        }
    }
}

} // namespace

void DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, Pixel colour,
              Pixel* buffer) {
    const int width = std::min<int>(RenderTarget.Width, WorkWidth);
    const int height = std::min<int>(RenderTarget.Height, WorkHeight);
    LineWalk walk = WholeLine(x1, y1, x2, y2);
    ClipLine(walk, width, height);
    WalkLine(walk, width, height, colour, buffer);
}

void BlurGreenReference(Pixel* buffer) {
    auto green = [buffer](int x, int y) { return (buffer[y * WorkWidth + x] >> 8) & 0xFF; };
    for (int y = 1; y <= RenderTarget.Height - 2; ++y)
        for (int x = 1; x <= RenderTarget.Width - 2; ++x) {
            const Pixel sum = green(x - 1, y - 1) + green(x, y - 1) + green(x + 1, y - 1) +
                              green(x - 1, y) + green(x + 1, y) + green(x - 1, y + 1) +
                              green(x, y + 1) + green(x + 1, y + 1);
            Pixel& p = buffer[y * WorkWidth + x];
            p = (p & 0xFFFF00FFu) | ((sum / 8) << 8);
        }
}

namespace {

inline Pixel GreenOf(Pixel p) {
    return (p >> 8) & 0xFF;
}

// known[x] := the sum of the greens of (x - 1..x + 1) in up and down and of x + 1 in row, for
// x = 1..last (four at a time with SSE2, each lane the scalar sum).
void SumKnownNeighbours(Pixel* known, const Pixel* up, const Pixel* row, const Pixel* down,
                        int last) {
    int x = 1;
#if defined(VANTOREL_SSE2)
    const __m128i byte = _mm_set1_epi32(0xFF);
    auto green = [byte](const Pixel* p) {
        return _mm_and_si128(
            _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), 8), byte);
    };
    for (; x + 3 <= last; x += 4) {
        const __m128i above =
            _mm_add_epi32(_mm_add_epi32(green(up + x - 1), green(up + x)), green(up + x + 1));
        const __m128i below =
            _mm_add_epi32(_mm_add_epi32(green(down + x - 1), green(down + x)), green(down + x + 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(known + x),
                         _mm_add_epi32(_mm_add_epi32(above, below), green(row + x + 1)));
    }
#endif
    for (; x <= last; ++x)
        known[x] = GreenOf(up[x - 1]) + GreenOf(up[x]) + GreenOf(up[x + 1]) + GreenOf(row[x + 1]) +
                   GreenOf(down[x - 1]) + GreenOf(down[x]) + GreenOf(down[x + 1]);
}

} // namespace

// Per row: first the seven neighbours that are final before the row starts (the row above,
// already blurred; the right one and the row below, not yet), then the one serial step that
// adds the left neighbour's new green.
void BlurGreen(Pixel* buffer) {
    const int width = RenderTarget.Width;
    const int height = RenderTarget.Height;
    if (width > WorkWidth || height > WorkHeight) {
        BlurGreenReference(buffer);
        return;
    }
    Pixel known[WorkWidth];
    for (int y = 1; y <= height - 2; ++y) {
        Pixel* row = buffer + y * WorkWidth;
        SumKnownNeighbours(known, row - WorkWidth, row, row + WorkWidth, width - 2);
        Pixel left = GreenOf(row[0]);
        for (int x = 1; x <= width - 2; ++x) {
            left = (known[x] + left) / 8;
            row[x] = (row[x] & 0xFFFF00FFu) | (left << 8);
        }
    }
}
