// imageart.cpp - procedural helpers of the picture group: cellular noise, ridged noise,
// anti-aliased lines and discs, blur, stars. All of them tile or clip as documented in
// images.h and depend only on their arguments.
#include <algorithm>
#include <cmath>

#include "datagen.h"
#include "images.h"

// Builds float pictures and noise fields from arithmetic alone. An integer hash gives each lattice
// point a repeatable value, and the cell and space noises are made from it, with octave helpers
// summing them into fractals. The drawing functions turn the distance from a pixel centre to a
// shape into coverage and write into a caller's canvas, clipped to its borders. Lines and discs
// keep the brighter of old and new, while stars add light up to 1. Randomness comes from the seed
// argument, so equal arguments repeat the same result.
double Hash01(std::uint32_t a, std::uint32_t b, std::uint32_t seed) {
    std::uint32_t h = a * 0x8DA6B343u ^ b * 0xD8163841u ^ (seed + 0x9E3779B9u) * 0xCB1AB31Fu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return double(h >> 8) * (1.0 / 16777216.0);
}

// The edges must differ, but may come in falling order: Smoothstep(8, 1.5, d) is 0 from d = 8
// upwards and 1 from 1.5 downwards.
double Smoothstep(double edge0, double edge1, double x) {
    const double t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// A NaN fails both comparisons and is passed through unchanged.
double Clamp01(double x) {
    return x < 0 ? 0 : x > 1 ? 1 : x;
}

// Each unit cell holds one point, and the 3 x 3 cells around (x, y) are searched for the nearest
// (F1) and second nearest (F2). The period must be positive.
CellSample TileableCells(double x, double y, int period, std::uint32_t seed) {
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    CellSample best{1e9, 1e9, 0};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int cx = ix + dx, cy = iy + dy;
            // The second modulo is needed because % keeps the sign: with period 4, cell -1 gives
            // -1 + 4 = 3. Only the hash sees wrapped cells; the point's position uses the
            // unwrapped cx and cy, so distances stay right across the seam.
            const std::uint32_t wx = std::uint32_t(((cx % period) + period) % period);
            const std::uint32_t wy = std::uint32_t(((cy % period) + period) % period);
            const double px = cx + 0.1 + 0.8 * Hash01(wx, wy, seed);
            const double py = cy + 0.1 + 0.8 * Hash01(wx, wy, seed + 1);
            const double d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            if (d < best.F1) {
                // The old nearest point becomes the second nearest before F1 is overwritten.
                best.F2 = best.F1;
                best.F1 = d;
                best.Id = wy * std::uint32_t(period) + wx;
            } else if (d < best.F2) {
                best.F2 = d;
            }
        }
    return best;
}

// Slope and curvature are zero at t = 0 and t = 1, so neighbouring noise cells join without
// visible creases.
static double Fade(double t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}

// Blends hashed values at the eight corners of the surrounding unit cube: along x, then y, then z.
// Taking the floor before the int conversion keeps cells below zero the same size as the others.
double SpaceNoise(double x, double y, double z, std::uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int ix = int(fx), iy = int(fy), iz = int(fz);
    const double sx = Fade(x - fx), sy = Fade(y - fy), sz = Fade(z - fz);
    auto corner = [&](int dx, int dy, int dz) {
        // Hash01 takes two coordinates, so x and z are folded into one word with different
        // multipliers.
        return Hash01(std::uint32_t(ix + dx) * 0x2C1B3C6Du ^ std::uint32_t(iz + dz) * 0x297A2D39u,
                      std::uint32_t(iy + dy), seed);
    };
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    const double near = lerp(lerp(corner(0, 0, 0), corner(1, 0, 0), sx),
                             lerp(corner(0, 1, 0), corner(1, 1, 0), sx), sy);
    const double far = lerp(lerp(corner(0, 0, 1), corner(1, 0, 1), sx),
                            lerp(corner(0, 1, 1), corner(1, 1, 1), sx), sy);
    return lerp(near, far, sz);
}

double SpaceFractal(double x, double y, double z, int octaves, std::uint32_t seed) {
    return SumOctaves(octaves, [&](int o) {
        const double n = SpaceNoise(x, y, z, seed + std::uint32_t(o) * 977u);
        // The lambda changes the by-value parameters through its references, so the scaling builds
        // up from call to call; it relies on the octaves being visited once each, in rising order.
        x *= 2.03; // not exactly 2, so that the octaves' lattices do not line up
        y *= 2.03;
        z *= 2.03;
        return n;
    });
}

double TileableRidged(double x, double y, int period, int octaves, std::uint32_t seed) {
    // Folds the noise about its middle: 0.5 becomes the ridge value 1, 0.25 gives 0.5, and 0 or 1
    // gives 0.
    return TileableOctaves(x, y, period, octaves, seed, 131u,
                           [](double n) { return 1 - std::fabs(2 * n - 1); });
}

static double SegmentDistance(double px, double py, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    // A segment of zero length is treated as its start point, which avoids dividing by zero.
    double t = length2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / length2 : 0;
    // Holding t within the segment measures to the nearer end beyond it, which gives lines round
    // caps.
    t = Clamp01(t);
    const double ex = x0 + t * dx - px, ey = y0 + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

void DrawLineMax(Canvas& target, double x0, double y0, double x1, double y1, double w,
                 float value) {
    // Coverage reaches w / 2 + 0.5 from the line, so this margin takes in the whole soft edge.
    const double half = w / 2 + 1;
    const int left = std::max(0, int(std::floor(std::min(x0, x1) - half)));
    const int right = std::min(target.Width - 1, int(std::ceil(std::max(x0, x1) + half)));
    const int top = std::max(0, int(std::floor(std::min(y0, y1) - half)));
    const int bottom = std::min(target.Height - 1, int(std::ceil(std::max(y0, y1) + half)));
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const double d = SegmentDistance(x + 0.5, y + 0.5, x0, y0, x1, y1);
            // For w = 2, coverage is 1 up to a distance of 0.5, one half at 1 and 0 from 1.5 on.
            const double a = Clamp01(w / 2 + 0.5 - d);
            if (a > 0) {
                float& v = At(target, x, y);
                // Overlapping strokes don't add up, and a value darker than the pixel leaves it as
                // it was.
                v = std::max(v, float(a * value));
            }
        }
}

void DrawDiscMax(Canvas& target, double cx, double cy, double r, float value) {
    const int left = std::max(0, int(std::floor(cx - r - 1)));
    const int right = std::min(target.Width - 1, int(std::ceil(cx + r + 1)));
    const int top = std::max(0, int(std::floor(cy - r - 1)));
    const int bottom = std::min(target.Height - 1, int(std::ceil(cy + r + 1)));
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const double a = Clamp01(r + 0.5 - d);
            if (a > 0) {
                float& v = At(target, x, y);
                v = std::max(v, float(a * value));
            }
        }
}

// One box pass of radius r along rows (horizontal) or columns, edges clamped.
static Canvas BoxPass(const Canvas& c, int r, bool horizontal) {
    Canvas out = MakeCanvas(c.Width, c.Height);
    const int n = horizontal ? c.Width : c.Height, lines = horizontal ? c.Height : c.Width;
    for (int line = 0; line < lines; ++line) {
        auto value = [&](int i) {
            i = std::clamp(i, 0, n - 1);
            return horizontal ? At(c, i, line) : At(c, line, i);
        };
        // The first window is centred on pixel 0; its positions before the edge repeat the edge
        // value.
        double sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += value(i);
        for (int i = 0; i < n; ++i) {
            (horizontal ? At(out, i, line) : At(out, line, i)) = float(sum / (2 * r + 1));
            // Slides the window by one sample, so the cost per pixel doesn't grow with r. With
            // values 0, 3, 6 and r = 1 the sums are 3, 9, 15 and the output 1, 3, 5.
            sum += value(i + r + 1) - value(i - r);
        }
    }
    return out;
}

// Three box passes per axis come close to a Gaussian and spread light up to 3r pixels each way; r
// = 2 gives a standard deviation of about 2.4. A radius of zero or less returns an unchanged copy.
Canvas BlurCanvas(const Canvas& c, int r) {
    if (r <= 0) return c;
    Canvas out = c;
    for (int pass = 0; pass < 3; ++pass)
        out = BoxPass(BoxPass(out, r, true), r, false);
    return out;
}

// The canvas must hold at least one value. A flat canvas gets scale 0 and becomes lo throughout.
void Normalise(Canvas& c, float lo, float hi) {
    const auto [mn, mx] = std::minmax_element(c.Values.begin(), c.Values.end());
    // Copied out because mn and mx point into the values that the loop overwrites.
    const float a = *mn, b = *mx;
    const float scale = b > a ? (hi - lo) / (b - a) : 0;
    for (float& v : c.Values)
        v = lo + (v - a) * scale;
}

void AddStars(Canvas& c, int count, std::uint64_t seed, double brightness) {
    DatagenRandom random = MakeRandom(seed);
    for (int i = 0; i < count; ++i) {
        // The order of the draws, x, y, then u, fixes the star field for a seed; changing it moves
        // the stars.
        const double x = NextRange(random, 0, c.Width), y = NextRange(random, 0, c.Height);
        const double u = NextUnit(random);
        // One draw sets both brightness and size, and its powers keep most stars faint and small:
        // u = 0.5 gives about 0.26 of full brightness and a radius near 0.51.
        const double b = brightness * (0.15 + 0.85 * u * u * u);
        const double r = 0.45 + 0.9 * u * u * u * u;
        // A soft disc of radius r, energy kept for the small ones.
        const int left = int(std::floor(x - 3)), top = int(std::floor(y - 3));
        for (int py = top; py <= top + 6; ++py)
            for (int px = left; px <= left + 6; ++px) {
                if (px < 0 || py < 0 || px >= c.Width || py >= c.Height) continue;
                const double d = std::hypot(px + 0.5 - x, py + 0.5 - y);
                const double a = b * std::exp(-(d * d) / (2 * r * r));
                float& v = At(c, px, py);
                v = float(std::min(1.0, v + a));
            }
        // About 1.5% of the stars pass this test.
        if (u > 0.985) { // a bright star with a cross of light
            // Both arms include k = 0, so the centre pixel receives the light twice before the cap
            // at 1.
            for (int k = -9; k <= 9; ++k) {
                const double fall = brightness * 0.5 * std::exp(-std::fabs(k) / 2.5);
                const int px = int(x) + k, py = int(y) + k;
                if (px >= 0 && px < c.Width && int(y) >= 0 && int(y) < c.Height)
                    At(c, px, int(y)) = float(std::min(1.0, At(c, px, int(y)) + fall));
                if (py >= 0 && py < c.Height && int(x) >= 0 && int(x) < c.Width)
                    At(c, int(x), py) = float(std::min(1.0, At(c, int(x), py) + fall));
            }
        }
    }
}
