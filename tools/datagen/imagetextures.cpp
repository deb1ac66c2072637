// imagetextures.cpp - the 256x256 textures: planets, title metal, tunnel plating, the stone
// circle's stones, grass and runes, the rooms' strange walls and the four PPM textures.
//
// Every texture is built in texture space (texel (u, v) at column u, row v) and tiles
// seamlessly in both directions unless noted (the earth map tiles around its axis only).
// Heights are turned into light with one directional light from the upper left, so that
// surfaces read as carved relief rather than flat noise.
#include <algorithm>
#include <cmath>

#include "datagen.h"
#include "images.h"

namespace {

constexpr int N = 256;
constexpr double Pi = 3.14159265358979323846;

double Fbm(double u, double v, int period, int octaves, std::uint32_t seed) {
    return TileableFractal(u / N * period, v / N * period, period, octaves, seed);
}

// Light of a wrapped height field (heights in texel units times strength) from the upper
// left: 0 facing away .. 1 facing the light; 0.5 + a bit for flat ground.
Canvas ShadeRelief(const Canvas& height, double strength) {
    Canvas light = MakeCanvas(N, N);
    const double lx = -0.55, ly = -0.55, lz = 0.63;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const double dx =
                (At(height, (x + 1) % N, y) - At(height, (x + N - 1) % N, y)) * strength;
            const double dy =
                (At(height, x, (y + 1) % N) - At(height, x, (y + N - 1) % N)) * strength;
            const double nx = -dx, ny = -dy, nz = 2;
            const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
            At(light, x, y) = float(Clamp01((nx * lx + ny * ly + nz * lz) / length));
        }
    return light;
}

// Cellular noise over a warped domain: period cells across the texture, the lattice pushed
// about by up to warp / 2 cells (seeds seed, seed + 1 for the warp, seed + 2 for the cells).
CellSample WarpedCells(int x, int y, int period, double warp, int warpPeriod, std::uint32_t seed) {
    const double wx = x / 256.0 * period + warp * (Fbm(x, y, warpPeriod, 3, seed) - 0.5);
    const double wy = y / 256.0 * period + warp * (Fbm(x + 40, y, warpPeriod, 3, seed + 1) - 0.5);
    return TileableCells(wx, wy, period, seed + 2);
}

// Wrapped toroidal distance between texels.
double TorusDistance(double x0, double y0, double x1, double y1) {
    double dx = std::fabs(x0 - x1), dy = std::fabs(y0 - y1);
    dx = std::min(dx, N - dx);
    dy = std::min(dy, N - dy);
    return std::sqrt(dx * dx + dy * dy);
}

// Draws with wrap-around: the primitive is repeated at the eight neighbouring offsets.
template <typename Draw> void Wrapped(Draw draw) {
    for (int oy = -1; oy <= 1; ++oy)
        for (int ox = -1; ox <= 1; ++ox)
            draw(ox * N, oy * N);
}

ColourCanvas Tinted(const Canvas& grey, double r, double g, double b) {
    ColourCanvas c = MakeColourCanvas(N, N);
    // The tint is normalised so that the average of the three channels is the grey level.
    const double mean = (r + g + b) / 3;
    for (std::size_t i = 0; i < grey.Values.size(); ++i) {
        const double v = grey.Values[i];
        c.Red.Values[i] = float(v * r / mean);
        c.Green.Values[i] = float(v * g / mean);
        c.Blue.Values[i] = float(v * b / mean);
    }
    return c;
}

} // namespace

Canvas MakeEarthMap() {
    // Every texel is a point of the globe: map column c is texel u = 255 - c at longitude
    // u x 24 / 17 degrees, map row y is texel v = 255 - y at height v / 127.5 - 1 (the
    // rings of the globe are evenly spaced in height). Noise sampled on the unit sphere is
    // seamless and undistorted on screen. Continents where a warped fractal lies above its
    // 62nd percentile, so about 38% of the surface is land whatever the seed.
    struct Point {
        double X, Y, Z, Latitude;
    };
    std::vector<Point> points(std::size_t(N) * N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const double a = (255 - x) * 24.0 / 17 * Pi / 180;
            const double h = std::clamp((255 - y) / 127.5 - 1, -1.0, 1.0);
            const double r = std::sqrt(1 - h * h);
            points[std::size_t(y) * N + x] = {std::sin(a) * r, h, std::cos(a) * r,
                                              std::asin(h) * 180 / Pi};
        }
    Canvas height = MakeCanvas(N, N);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        const double wx = SpaceFractal(p.X * 1.2, p.Y * 1.2, p.Z * 1.2, 3, 11) - 0.5;
        const double wy = SpaceFractal(p.X * 1.2 + 7, p.Y * 1.2, p.Z * 1.2, 3, 12) - 0.5;
        height.Values[i] =
            float(SpaceFractal(p.X * 1.5 + wx, p.Y * 1.5 + wy, p.Z * 1.5 + 3, 4, 13));
    }
    std::vector<float> sorted = height.Values;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() * 62 / 100, sorted.end());
    const double sea = sorted[sorted.size() * 62 / 100];
    Canvas map = MakeCanvas(N, N);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        const double h = height.Values[i];
        auto fractal = [&](double scale, int octaves, std::uint32_t seed) {
            return SpaceFractal(p.X * scale, p.Y * scale, p.Z * scale, octaves, seed);
        };
        // The globe is seen about 60 pixels across, so the map is drawn in broad strokes: a
        // dark sea, lighter over the shelves, and bright land (pale deserts, darker forests,
        // white ridges), a clear coast between them.
        const double depth = Clamp01((sea - h) / 0.08);
        const double ocean = 0.14 + 0.16 * (1 - depth) + 0.12 * Smoothstep(0.015, 0.0, sea - h);
        const double inland = Clamp01((h - sea) / 0.05);
        const double ridge = 1 - std::fabs(2 * fractal(5, 3, 15) - 1);
        const double desert = Smoothstep(0.45, 0.60, fractal(3, 3, 16)) *
                              Smoothstep(35, 10, std::fabs(std::fabs(p.Latitude) - 22));
        const double forest = Smoothstep(0.47, 0.60, fractal(4, 3, 17)) * (1 - desert);
        double land = 0.70 + 0.12 * (fractal(10, 3, 21) - 0.5);
        land += 0.18 * desert - 0.16 * forest;
        land += 0.25 * std::pow(ridge, 4) * Smoothstep(0.1, 0.6, inland);
        double value = ocean + (land - ocean) * Smoothstep(-0.002, 0.002, h - sea);
        // Ice caps with a frayed edge.
        const double edge = 66 + 10 * (fractal(4, 3, 18) - 0.5);
        value += (0.97 - value) * Smoothstep(edge - 2, edge + 2, std::fabs(p.Latitude));
        // A few broad cloud banks, drawn out along the latitudes.
        const double swirl = fractal(2, 3, 19) - 0.5;
        const double cloud = SpaceFractal(p.X * 3 + swirl * 2, p.Y * 6, p.Z * 3 + swirl * 2, 4, 20);
        value += (0.95 - value) * Smoothstep(0.66, 0.76, cloud) * 0.7;
        map.Values[i] = float(value);
    }
    return map;
}

// Stretches the canvas so that its lowPercent and highPercent values land on lo and hi,
// clamping the tails: the full range without letting a few extremes flatten the rest.
static void StretchPercentiles(Canvas& c, double lowPercent, double highPercent, float lo,
                               float hi) {
    std::vector<float> sorted = c.Values;
    std::sort(sorted.begin(), sorted.end());
    const float a = sorted[std::size_t(double(sorted.size() - 1) * lowPercent / 100)];
    const float b = sorted[std::size_t(double(sorted.size() - 1) * highPercent / 100)];
    for (float& v : c.Values)
        v = float(lo + (hi - lo) * Clamp01(b > a ? (v - a) / (b - a) : 0));
}

Canvas MakeVenusMap() {
    // Cloud bands whose latitude waves twice around the planet, cut by a few large oval
    // storms at their own longitudes, so that a turn about the axis (along u) shows; the
    // bands stay bold enough to read on the small globe and on the far letters of the logo.
    struct Storm {
        double U, V, Radius, Sign;
    };
    static const Storm storms[] = {{40, 92, 26, 1},   {150, 170, 20, -1}, {210, 70, 16, 1},
                                   {100, 210, 14, 1}, {235, 140, 12, -1}, {10, 180, 18, -1}};
    Canvas map = MakeCanvas(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const double w1 = Fbm(x, y, 4, 4, 31) - 0.5, w2 = Fbm(x + 50, y, 4, 4, 32) - 0.5;
            const double curl = Fbm(x + 60 * w1, y + 60 * w2, 4, 4, 33);
            const double wave = 20 * std::sin(x * 2 * Pi / N * 2 + 1.3) +
                                9 * std::sin(x * 2 * Pi / N * 3 + y * 0.05);
            const double band = std::sin((y + wave + 30 * w1 + 14 * curl) * 2 * Pi / N * 5);
            double value = 0.5 + 0.34 * band + 0.30 * (curl - 0.5);
            const double streak =
                TileableRidged((x + 30 * w2) / 256.0 * 4, (y + 25 * curl) / 256.0 * 8, 4, 3, 34);
            value += 0.16 * (std::pow(streak, 3) - 0.25);
            for (const Storm& s : storms) {
                // Ovals twice as wide as tall, measured on the wrapped texture.
                double du = std::fabs(x + 0.5 - s.U), dv = std::fabs(y + 0.5 - s.V);
                du = std::min(du, N - du) / 2;
                dv = std::min(dv, N - dv);
                const double d = std::hypot(du, dv) / s.Radius;
                if (d > 1.6) continue;
                const double eye = Smoothstep(1.0, 0.2, d);
                const double rim = std::exp(-std::pow((d - 1.05) / 0.18, 2));
                value = value * (1 - eye) + (s.Sign > 0 ? 0.95 : 0.08) * eye;
                value += (s.Sign > 0 ? -0.35 : 0.35) * rim;
            }
            At(map, x, y) = float(value);
        }
    StretchPercentiles(map, 0.5, 99.5, 0.02f, 1.0f);
    return map;
}

// The chrome profile: a sky gradient down to a dark horizon, a bright reflection below it
// that fades again; t in [0, 1).
static double ChromeProfile(double t) {
    double value = t < 0.5
                       ? 1.0 - 0.55 * Smoothstep(0.0, 0.5, t)
                       : 0.35 + 0.65 * Smoothstep(0.5, 0.72, t) - 0.25 * Smoothstep(0.8, 1.0, t);
    return value - 0.30 * Smoothstep(0.02, 0.0, std::fabs(t - 0.5)); // the horizon line
}

Canvas MakeLogoTexture() {
    // Chrome for the title letters and the star. The planar mapping may run v along a
    // letter's depth, so that a face shows one row of the texture: the chrome runs along
    // the diagonal as well as down, and every row crosses two full reflections.
    Canvas tex = MakeCanvas(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const double v = (y + 0.5) / N;
            const double d = std::fmod((x + y + 0.5) / 128.0, 1.0);
            double value = 0.45 * ChromeProfile(v) + 0.55 * ChromeProfile(d);
            // Brushed streaks along u and thin scan lines every 8 texels.
            value += 0.10 * (TileableNoise(x / 256.0 * 2, y / 256.0 * 128, 2, 35) - 0.5);
            if (y % 8 == 7) value *= 0.85;
            At(tex, x, y) = float(Clamp01(value) * 0.85 + 0.15);
        }
    return tex;
}

Canvas MakeTunnelTexture() {
    // u runs along the tunnel, v around it: 8 x 8 plates of 32 texels.
    Canvas height = MakeCanvas(N, N), albedo = MakeCanvas(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const int pu = x / 32, pv = y / 32;
            const double lx = x % 32 + 0.5, ly = y % 32 + 0.5;
            const double edge = std::min(std::min(lx, 32 - lx), std::min(ly, 32 - ly));
            double h = Smoothstep(0.5, 3.5, edge); // bevelled plate
            double a = 0.55 + 0.25 * Hash01(pu, pv, 41);
            const int kind = int(Hash01(pu, pv, 42) * 5);
            if (kind == 0) { // vent slots
                if (edge > 5 && int(ly) % 6 < 3) h -= 0.6, a *= 0.35;
            } else if (kind == 1) { // a round lamp
                const double r = std::hypot(lx - 16, ly - 16);
                if (r < 9)
                    h += 0.5 * Smoothstep(9, 7, r), a = 0.75 + 0.25 * Smoothstep(8, 0, r);
                else
                    a *= 1 - 0.4 * Smoothstep(12, 9, r);
            } else if (kind == 2) { // a grille
                if (edge > 4 && (int(lx) % 4 == 0 || int(ly) % 4 == 0)) h -= 0.4, a *= 0.5;
            } else if (kind == 3) { // rivets at the corners
                for (double cx : {5.0, 27.0})
                    for (double cy : {5.0, 27.0})
                        h += 0.6 * Smoothstep(2.2, 1.0, std::hypot(lx - cx, ly - cy));
            }
            // Light rings around the tunnel every 64 texels along it.
            const double ring = std::exp(-std::pow((x % 64) - 31.5, 2) / 6.0);
            a = std::max(a, 0.95 * ring);
            a *= 0.9 + 0.4 * (Fbm(x, y, 8, 4, 43) - 0.5); // grime
            At(height, x, y) = float(h);
            At(albedo, x, y) = float(a);
        }
    const Canvas light = ShadeRelief(height, 3.0);
    Canvas tex = MakeCanvas(N, N);
    for (std::size_t i = 0; i < tex.Values.size(); ++i)
        tex.Values[i] = float(Clamp01(albedo.Values[i] * (0.5 + 0.95 * light.Values[i])));
    return tex;
}

// A weathered stone surface: strata, pits and cracks in a height field, lit as relief. The
// stones are mostly seen small, so the relief keeps to a few octaves.
static Canvas StoneHeight(std::uint32_t seed, double crackDepth) {
    Canvas height = MakeCanvas(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const double warp = Fbm(x, y, 4, 3, seed) - 0.5;
            double h = 0.6 * Fbm(x, y, 4, 4, seed + 1);
            h += 0.08 * std::sin((y + 30 * warp) * 2 * Pi / N * 9); // strata
            const CellSample cell = TileableCells(x / 256.0 * 3 + warp, y / 256.0 * 3, 3, seed + 2);
            h -= crackDepth * Smoothstep(0.035, 0.0, cell.F2 - cell.F1);
            const CellSample pit = TileableCells(x / 256.0 * 12, y / 256.0 * 12, 12, seed + 3);
            h -= 0.12 * Smoothstep(0.22, 0.08, pit.F1) * (Hash01(pit.Id, 0, seed) < 0.15); // pits
            At(height, x, y) = float(h);
        }
    return height;
}

Canvas MakeStone2Texture() {
    // The weathered sides of the calendar slabs and rune stones, which now face the light
    // and are seen small at a grazing angle: the relief is lit softly, so that its fine
    // cracks do not crawl.
    const Canvas height = StoneHeight(51, 0.35);
    const Canvas light = ShadeRelief(height, 8);
    Canvas tex = MakeCanvas(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            double a = 0.62 + 0.45 * At(height, x, y);
            const double lichen = Smoothstep(0.58, 0.68, Fbm(x, y, 4, 4, 55));
            a = a + (0.95 - a) * lichen * 0.7;
            At(tex, x, y) = float(Clamp01(a * (0.60 + 0.50 * At(light, x, y))));
        }
    return tex;
}

Canvas MakeGrassTexture() {
    // Night grass. Every ground quad of the stone circle shows the whole texture, most of
    // them far and small, and the ground faces the scene's white light, which gives level
    // ground nearly full strength: so the texture keeps to a middle grey (mean about 0.6),
    // its contrast lies in broad, gentle patches of light and dark turf (two or three
    // across the tile) that survive minification, and the blades add only a little fine
    // contrast for the near quads.
    Canvas tex = MakeCanvas(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
            At(tex, x, y) = float(0.50 + 0.24 * (Fbm(x, y, 2, 3, 61) - 0.5) +
                                  0.015 * (Fbm(x, y, 8, 2, 64) - 0.5));
    const Canvas turf = tex;
    DatagenRandom random = MakeRandom(62);
    for (int i = 0; i < 900; ++i) {
        const double bx = NextRange(random, 0, N), by = NextRange(random, 0, N);
        // Clumps: blades are longer where the coarse field is high.
        const double clump = Smoothstep(0.35, 0.7, Fbm(bx, by, 3, 3, 63));
        const double length = NextRange(random, 14, 24) + 16 * clump;
        const double lean = NextRange(random, -0.5, 0.5);
        const double bend = NextRange(random, -0.3, 0.3);
        const double base = At(turf, int(bx) % N, int(by) % N);
        const double bright = base + NextRange(random, 0.025, 0.06);
        Wrapped([&](int ox, int oy) {
            double px = bx + ox, py = by + oy;
            for (int s = 0; s < 4; ++s) {
                const double t = (s + 1) / 4.0;
                const double nx = px + length / 4 * (lean + bend * t);
                const double ny = py - length / 4;
                DrawLineMax(tex, px, py, nx, ny, 4.0 - 2.4 * t, float(base + (bright - base) * t));
                px = nx;
                py = ny;
            }
        });
    }
    for (float& v : tex.Values)
        v = float(Clamp01(0.1 + v));
    return tex;
}

Canvas MakeStoneTexture() {
    // Flagstones: four large cells across with domed tops and dark joints, bright enough
    // for the weak lights of the stone circle, whose far stones show it small.
    Canvas height = MakeCanvas(N, N), albedo = MakeCanvas(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const CellSample cell = WarpedCells(x, y, 4, 0.15, 4, 71);
            const double joint = cell.F2 - cell.F1;
            const double top = Smoothstep(0.0, 0.3, joint);
            At(height, x, y) = float(0.8 * top + 0.10 * Fbm(x, y, 8, 3, 74));
            At(albedo, x, y) = float((0.70 + 0.25 * Hash01(cell.Id, 0, 75)) *
                                     (0.35 + 0.65 * Smoothstep(0.0, 0.10, joint)));
        }
    const Canvas light = ShadeRelief(height, 8);
    Canvas tex = MakeCanvas(N, N);
    for (std::size_t i = 0; i < tex.Values.size(); ++i)
        tex.Values[i] = float(Clamp01(albedo.Values[i] * (0.45 + 0.75 * light.Values[i])));
    return tex;
}

// Runes as strokes in a unit cell (x right, y down): a stave and its branches.
struct RuneStroke {
    float X0, Y0, X1, Y1;
};
static const std::vector<std::vector<RuneStroke>>& RuneShapes() {
    static const std::vector<std::vector<RuneStroke>> shapes = {
        {{0.3f, 0, 0.3f, 1}, {0.3f, 0.1f, 0.75f, 0.3f}, {0.3f, 0.35f, 0.75f, 0.55f}}, // fehu
        {{0.3f, 0, 0.3f, 1}, {0.3f, 0, 0.75f, 0.3f}, {0.75f, 0.3f, 0.75f, 1}},        // uruz
        {{0.3f, 0, 0.3f, 1}, {0.3f, 0.25f, 0.7f, 0.5f}, {0.7f, 0.5f, 0.3f, 0.75f}},   // thurisaz
        {{0.5f, 0, 0.5f, 1}, {0.5f, 0.3f, 0.15f, 0}, {0.5f, 0.3f, 0.85f, 0}},         // algiz
        {{0.3f, 0, 0.3f, 1},
         {0.3f, 0, 0.7f, 0.25f},
         {0.7f, 0.25f, 0.3f, 0.5f},
         {0.3f, 0.5f, 0.7f, 0.75f},
         {0.7f, 0.75f, 0.3f, 1}},                                                   // berkano
        {{0.2f, 0, 0.8f, 1}, {0.8f, 0, 0.2f, 1}},                                   // gebo
        {{0.5f, 0, 0.5f, 1}, {0.5f, 0, 0.85f, 0.3f}, {0.5f, 0, 0.15f, 0.3f}},       // tiwaz
        {{0.25f, 0, 0.25f, 1}, {0.75f, 0, 0.75f, 1}, {0.25f, 0.35f, 0.75f, 0.65f}}, // hagalaz
        {{0.5f, 0, 0.2f, 0.5f},
         {0.2f, 0.5f, 0.5f, 1},
         {0.5f, 0, 0.8f, 0.5f},
         {0.8f, 0.5f, 0.5f, 1}},                                                      // ingwaz
        {{0.3f, 0, 0.3f, 1}, {0.3f, 0.5f, 0.75f, 0}, {0.3f, 0.5f, 0.75f, 1}},         // kaunan
        {{0.7f, 0, 0.3f, 0.45f}, {0.3f, 0.45f, 0.7f, 0.55f}, {0.7f, 0.55f, 0.3f, 1}}, // sowilo
        {{0.2f, 0, 0.2f, 1},
         {0.8f, 0, 0.8f, 1},
         {0.2f, 0, 0.8f, 0.5f},
         {0.8f, 0, 0.2f, 0.5f}}, // mannaz
    };
    return shapes;
}

Canvas MakeRuneTexture() {
    Canvas height = StoneHeight(81, 0.12);
    for (float& h : height.Values)
        h *= 0.5f;
    // Carve 2 x 3 large runes (cells of 128 x 85 texels) between carved frieze lines: the
    // rune stones show the whole texture on a face twice as tall as wide and far from the
    // camera, so few broad strokes read best. Each rune is drawn once; no two alike.
    Canvas carve = MakeCanvas(N, N);
    const auto& shapes = RuneShapes();
    for (int cell = 0; cell < 6; ++cell) {
        const int row = cell / 2, column = cell % 2;
        const auto& shape = shapes[std::size_t(cell * 2 + (Hash01(cell, 0, 82) < 0.5 ? 0 : 1))];
        const double left = column * 128 + 39, top = row * 256.0 / 3 + 13;
        const double w = 50, h = 256.0 / 3 - 26;
        for (const RuneStroke& s : shape)
            DrawLineMax(carve, left + s.X0 * w, top + s.Y0 * h, left + s.X1 * w, top + s.Y1 * h,
                        8.0, 1.0f);
    }
    for (int row = 0; row < 3; ++row)
        DrawLineMax(carve, -4, row * 256.0 / 3 + 3, 260, row * 256.0 / 3 + 3, 3.0, 0.8f);
    const Canvas groove = BlurCanvas(carve, 1);
    for (std::size_t i = 0; i < height.Values.size(); ++i)
        height.Values[i] -= 0.9f * groove.Values[i];
    const Canvas light = ShadeRelief(height, 14);
    Canvas tex = MakeCanvas(N, N);
    for (std::size_t i = 0; i < tex.Values.size(); ++i) {
        const double albedo =
            0.80 - 0.40 * groove.Values[i] + 0.2 * (height.Values[i] + 0.9 * groove.Values[i]);
        tex.Values[i] = float(Clamp01(albedo * (0.40 + 0.85 * light.Values[i])));
    }
    // The rune stones' faces run v from the ground up (corners (0, 0) and (255, 0) at their
    // foot), so the carving is stored upside down to stand upright, lit from above.
    Canvas upright = MakeCanvas(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
            At(upright, x, y) = At(tex, x, N - 1 - y);
    return upright;
}

Canvas MakeNew1Texture() {
    // A circuit of traces on a 8-texel grid, with pads and chips.
    Canvas tex = MakeCanvas(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
            At(tex, x, y) =
                float(0.10 + 0.08 * Fbm(x, y, 32, 2, 91) + ((x % 8 == 0 && y % 8 == 0) ? 0.08 : 0));
    DatagenRandom random = MakeRandom(92);
    static const int directions[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                         {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (int trace = 0; trace < 70; ++trace) {
        double x = int(NextRange(random, 0, 32)) * 8, y = int(NextRange(random, 0, 32)) * 8;
        int direction = int(NextRange(random, 0, 8)) & 6; // start straight
        const int steps = 4 + int(NextRange(random, 0, 14));
        const float bright = float(NextRange(random, 0.55, 0.9));
        Wrapped([&](int ox, int oy) { DrawDiscMax(tex, x + ox, y + oy, 2.6, 0.95f); });
        for (int s = 0; s < steps; ++s) {
            const double u = NextUnit(random);
            if (u < 0.2)
                direction = (direction + 1) & 7;
            else if (u < 0.4)
                direction = (direction + 7) & 7;
            const double nx = x + 8 * directions[direction][0],
                         ny = y + 8 * directions[direction][1];
            Wrapped([&](int ox, int oy) {
                DrawLineMax(tex, x + ox, y + oy, nx + ox, ny + oy, 2.0, bright);
            });
            x = std::fmod(nx + N, N);
            y = std::fmod(ny + N, N);
        }
        Wrapped([&](int ox, int oy) { DrawDiscMax(tex, x + ox, y + oy, 3.0, 0.95f); });
    }
    // Chips on top of the traces.
    for (int chip = 0; chip < 7; ++chip) {
        const int cx = int(NextRange(random, 0, 32)) * 8, cy = int(NextRange(random, 0, 32)) * 8;
        const int w = 16 + 8 * int(NextRange(random, 0, 3)),
                  h = 16 + 8 * int(NextRange(random, 0, 3));
        Wrapped([&](int ox, int oy) {
            for (int py = cy + oy; py < cy + oy + h; ++py)
                for (int px = cx + ox; px < cx + ox + w; ++px)
                    if (px >= 0 && py >= 0 && px < N && py < N) {
                        const double e = std::min(std::min(px - cx - ox, cx + ox + w - 1 - px),
                                                  std::min(py - cy - oy, cy + oy + h - 1 - py));
                        At(tex, px, py) = float(e < 1 ? 0.6 : 0.13 + 0.03 * ((px + py) % 3));
                    }
            DrawDiscMax(tex, cx + ox + 4.5, cy + oy + 4.5, 1.6, 0.55f); // the mark of pin 1
            for (int k = 4; k < w - 2; k += 4) {                        // pins
                DrawLineMax(tex, cx + ox + k, cy + oy - 4, cx + ox + k, cy + oy, 1.5, 0.8f);
                DrawLineMax(tex, cx + ox + k, cy + oy + h, cx + ox + k, cy + oy + h + 4, 1.5, 0.8f);
            }
        });
    }
    return tex;
}

Canvas MakeNew2Texture() {
    // Living cells: bright membranes, dark cytoplasm, a nucleus in each.
    Canvas height = MakeCanvas(N, N), albedo = MakeCanvas(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const CellSample cell = WarpedCells(x, y, 7, 0.25, 4, 101);
            const double wall = Smoothstep(0.12, 0.0, cell.F2 - cell.F1);
            const double nucleus = Smoothstep(0.22, 0.12, cell.F1);
            const double inner = Smoothstep(0.0, 0.5, cell.F1);
            At(height, x, y) = float(0.6 * wall + 0.5 * nucleus - 0.2 * inner);
            At(albedo, x, y) = float(0.18 + 0.25 * inner + 0.55 * wall + 0.55 * nucleus +
                                     0.10 * (Fbm(x, y, 32, 3, 104) - 0.5));
        }
    const Canvas light = ShadeRelief(height, 10);
    Canvas tex = MakeCanvas(N, N);
    for (std::size_t i = 0; i < tex.Values.size(); ++i)
        tex.Values[i] = float(Clamp01(albedo.Values[i] * (0.45 + 0.75 * light.Values[i])));
    return tex;
}

Canvas MakeNew3Texture() {
    // Interfering ripples from four sources on the torus, cut by a fine lattice of dots.
    static const double sources[4][2] = {{40, 60}, {170, 30}, {110, 160}, {220, 210}};
    Canvas tex = MakeCanvas(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            double sum = 0;
            for (const auto& s : sources) {
                const double d = TorusDistance(x + 0.5, y + 0.5, s[0], s[1]);
                sum += std::cos(d * 2 * Pi / 21.0) * std::exp(-d / 150);
            }
            double value = 0.5 + 0.5 * std::tanh(sum * 1.6);
            const double gx = std::fmod(x + 0.5, 16.0) - 8, gy = std::fmod(y + 0.5, 16.0) - 8;
            value *= 0.65 + 0.35 * Smoothstep(1.2, 2.6, std::hypot(gx, gy));
            value = 0.08 + 0.9 * value;
            At(tex, x, y) = float(value);
        }
    return tex;
}

ColourCanvas MakeTac01Texture() {
    // A radar screen: rings, cross hairs, a fading sweep and blips.
    Canvas grey = MakeCanvas(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const double dx = x + 0.5 - 128, dy = y + 0.5 - 128;
            const double r = std::hypot(dx, dy);
            double a = std::atan2(dy, dx) / (2 * Pi);
            a -= std::floor(a);
            double value = 0.06 + 0.05 * Fbm(x, y, 32, 2, 111);
            value += 0.5 * std::pow(a, 6) * Smoothstep(124, 120, r); // the sweep's afterglow
            value = std::max(value,
                             0.7 * Smoothstep(1.2, 0.3, 15 - std::fabs(std::fmod(r, 30.0) - 15)) *
                                 Smoothstep(122, 118, r));
            value = std::max(value, 0.9 * Smoothstep(1.5, 0.5, std::fabs(r - 121)));
            if (r < 120 && (std::fabs(dx) < 0.7 || std::fabs(dy) < 0.7))
                value = std::max(value, 0.5);
            At(grey, x, y) = float(value);
        }
    DatagenRandom random = MakeRandom(112);
    for (int i = 0; i < 9; ++i) {
        const double r = NextRange(random, 20, 110), a = NextRange(random, 0, 2 * Pi);
        DrawDiscMax(grey, 128 + r * std::cos(a), 128 + r * std::sin(a), 2.5, 1.0f);
    }
    return Tinted(grey, 0.35, 1.0, 0.45);
}

ColourCanvas MakeTac02Texture() {
    // A tactical map: contour lines of a terrain under a hexagon-ish grid and markers.
    Canvas grey = MakeCanvas(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const double h = Fbm(x, y, 4, 4, 121);
            const double contour = std::fabs(std::fmod(h * 9, 1.0) - 0.5);
            double value = 0.12 + 0.25 * h + 0.55 * Smoothstep(0.08, 0.0, 0.5 - contour);
            if (x % 32 == 0 || y % 32 == 0) value = std::max(value, 0.45);
            At(grey, x, y) = float(value);
        }
    DatagenRandom random = MakeRandom(122);
    for (int i = 0; i < 6; ++i) {
        const double x = NextRange(random, 20, 236), y = NextRange(random, 20, 236);
        DrawLineMax(grey, x - 6, y - 6, x + 6, y + 6, 2, 1.0f);
        DrawLineMax(grey, x - 6, y + 6, x + 6, y - 6, 2, 1.0f);
    }
    return Tinted(grey, 1.0, 0.7, 0.25);
}

// Splits the rectangle into panels, recursively, until they are small; appends them.
struct Panel {
    int X, Y, W, H;
};
static void SplitPanels(const Panel& p, DatagenRandom& random, std::vector<Panel>& out) {
    const bool across = p.W >= p.H;
    const int side = across ? p.W : p.H;
    if (side <= 24 || (side <= 96 && NextUnit(random) < 0.3)) {
        out.push_back(p);
        return;
    }
    const int cut = 8 * int(std::lround(side / 8.0 * NextRange(random, 0.3, 0.7)));
    if (across) {
        SplitPanels({p.X, p.Y, cut, p.H}, random, out);
        SplitPanels({p.X + cut, p.Y, p.W - cut, p.H}, random, out);
    } else {
        SplitPanels({p.X, p.Y, p.W, cut}, random, out);
        SplitPanels({p.X, p.Y + cut, p.W, p.H - cut}, random, out);
    }
}

ColourCanvas MakeAshTexture() {
    // Ash-grey hull plating for the fighter: panels with sunk seams and rivets, soot streaks
    // drawn out along u (along the hull), fine grain. Seams run along the tile's borders, so
    // the plating tiles.
    DatagenRandom random = MakeRandom(131);
    std::vector<Panel> panels;
    SplitPanels({0, 0, N, N}, random, panels);
    Canvas height = MakeCanvas(N, N), albedo = MakeCanvas(N, N);
    for (const Panel& p : panels) {
        const double tone = NextRange(random, 0.58, 0.82);
        for (int y = p.Y; y < p.Y + p.H; ++y)
            for (int x = p.X; x < p.X + p.W; ++x) {
                const double edge = std::min(std::min(x - p.X + 0.5, p.X + p.W - x - 0.5),
                                             std::min(y - p.Y + 0.5, p.Y + p.H - y - 0.5));
                double h = Smoothstep(0.5, 2.0, edge);
                // Rivets 3 texels inside the seams, every 6 texels.
                const double ix = x - p.X + 0.5, iy = y - p.Y + 0.5;
                const bool rowOfRivets = std::fabs(edge - 3.5) < 1.5;
                if (rowOfRivets) {
                    const double along =
                        (std::fabs(ix - 3.5) < 1.5 || std::fabs(p.W - ix - 3.5) < 1.5) ? iy : ix;
                    const double d = std::hypot(std::fmod(along, 6.0) - 3, edge - 3.5);
                    h += 0.5 * Smoothstep(1.3, 0.4, d);
                }
                At(height, x, y) = float(h);
                At(albedo, x, y) = float(tone * (0.55 + 0.45 * Smoothstep(0.5, 1.5, edge)));
            }
    }
    const Canvas light = ShadeRelief(height, 6);
    Canvas grey = MakeCanvas(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const double soot =
                Smoothstep(0.5, 0.75, TileableFractal(x / 256.0 * 2, y / 256.0 * 16, 2, 5, 132));
            const double grain = 0.12 * (Fbm(x, y, 64, 2, 133) - 0.5);
            const double a = At(albedo, x, y) * (1 - 0.45 * soot) + grain;
            At(grey, x, y) = float(Clamp01(a * (0.45 + 0.8 * At(light, x, y))));
        }
    return Tinted(grey, 1.0, 0.98, 0.94);
}

ColourCanvas MakeVolcanicTexture() {
    // Basalt plates with glowing cracks, in broad strokes: plates some 50 texels across, cracks
    // about 8 texels wide in a wider glow. The cube fields show the texture small (cube 0 all of it
    // on a face of some 50 pixels, the other cubes a few texels of the corner of 63 x 63 texels
    // that their planar mapping spans, so that each reads as one tone), the hole cube that corner
    // over 95 pixels and the rocks two tiles on every side: finer cracks would only crawl. The rock
    // is lit grey so that the cubes read under their weak lights.
    ColourCanvas c = MakeColourCanvas(N, N);
    Canvas height = MakeCanvas(N, N), glow = MakeCanvas(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const CellSample cell = WarpedCells(x, y, 4, 0.25, 4, 141);
            const double gap = cell.F2 - cell.F1;
            At(glow, x, y) = float(Smoothstep(0.07, 0.02, gap) + 0.3 * Smoothstep(0.22, 0.0, gap));
            At(height, x, y) =
                float(Smoothstep(0.0, 0.3, gap) * (0.7 + 0.3 * Hash01(cell.Id, 1, 144)) +
                      0.15 * Fbm(x, y, 8, 3, 145));
        }
    const Canvas light = ShadeRelief(height, 8);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const double rock =
                0.75 * (0.45 + 0.7 * At(light, x, y)) * (0.65 + 0.35 * At(height, x, y));
            const double g = Clamp01(At(glow, x, y));
            At(c.Red, x, y) = float(Clamp01(rock + 1.0 * g));
            At(c.Green, x, y) = float(Clamp01(rock + 0.75 * g * g));
            At(c.Blue, x, y) = float(Clamp01(rock * 1.05 + 0.35 * g * g * g));
        }
    return c;
}
