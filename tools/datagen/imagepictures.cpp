// imagepictures.cpp - the pictures: opening and closing pictures, the title backdrop (red/blue
// stereo pictures built from layers at their own depths), greetings, overlay, portraits, the
// target marker and the pages of the opening story.
//
// Stereo layers: a layer at disparity d (pixels) is seen by the left eye (red) shifted by
// +d/2 and by the right eye (blue) by -d/2; d > 0 stands in front of the screen.
#include <algorithm>
#include <cmath>

#include "datagen.h"
#include "images.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// A layer: premultiplied value and coverage.
struct Layer {
    Canvas Value, Alpha;
};
Layer MakeLayer(int w, int h) {
    return Layer{MakeCanvas(w, h), MakeCanvas(w, h)};
}

// Both eyes' pictures, composed back to front.
struct Stereo {
    Canvas Left, Right;
};
Stereo MakeStereo(int w, int h) {
    return Stereo{MakeCanvas(w, h), MakeCanvas(w, h)};
}

// Composes layer over eye, shifted right by shift pixels; the layer's edge columns extend
// beyond its borders, so a shifted background leaves no empty strip at the picture's edge.
void Compose(Canvas& eye, const Layer& layer, double shift) {
    for (int y = 0; y < eye.Height; ++y)
        for (int x = 0; x < eye.Width; ++x) {
            const double sx = std::clamp(x - shift, 0.0, eye.Width - 1.0);
            const float a = SampleClamped(layer.Alpha, sx, y);
            const float v = SampleClamped(layer.Value, sx, y);
            float& e = At(eye, x, y);
            e = e * (1 - a) + v;
        }
}

void AddLayer(Stereo& s, const Layer& layer, double disparity) {
    Compose(s.Left, layer, disparity / 2);
    Compose(s.Right, layer, -disparity / 2);
}

// Red carries the left eye, blue the right eye; a little green where both are bright keeps
// white lettering white without the glasses.
ColourCanvas ToAnaglyph(const Stereo& s) {
    ColourCanvas c = MakeColourCanvas(s.Left.Width, s.Left.Height);
    for (std::size_t i = 0; i < c.Red.Values.size(); ++i) {
        const float l = std::clamp(s.Left.Values[i], 0.0f, 1.0f);
        const float r = std::clamp(s.Right.Values[i], 0.0f, 1.0f);
        c.Red.Values[i] = l;
        c.Blue.Values[i] = r;
        c.Green.Values[i] = 0.3f * std::min(l, r);
    }
    return c;
}

// A deep-space layer: stars and nebula clouds, opaque.
Layer SpaceLayer(int w, int h, std::uint32_t seed, double nebula) {
    Layer layer = MakeLayer(w, h);
    std::fill(layer.Alpha.Values.begin(), layer.Alpha.Values.end(), 1.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = x * 256.0 / w, v = y * 256.0 / w;
            const double warp = TileableFractal(u / 64, v / 64, 4, 3, seed) - 0.5;
            const double n = TileableFractal(u / 48 + warp, v / 48 + warp, 16, 6, seed + 1);
            const double cloud = std::pow(Smoothstep(0.35, 0.85, n), 1.6);
            const double filament = TileableRidged(u / 40 + warp * 2, v / 40, 32, 4, seed + 2);
            At(layer.Value, x, y) =
                float(nebula * (0.55 * cloud + 0.25 * cloud * std::pow(filament, 4)));
        }
    AddStars(layer.Value, w * h / 260, seed + 3, 0.9);
    return layer;
}

// Loose stars at a depth of their own: value and coverage are the star's light.
Layer StarLayer(int w, int h, int count, std::uint32_t seed, double brightness) {
    Layer layer = MakeLayer(w, h);
    AddStars(layer.Value, count, seed, brightness);
    layer.Alpha = layer.Value;
    return layer;
}

// A lit planet: a sphere with banded surface, terminator and an atmosphere rim.
Layer PlanetLayer(int w, int h, double cx, double cy, double radius, std::uint32_t seed,
                  double lightX, double lightY, double glow = 0.7) {
    Layer layer = MakeLayer(w, h);
    const double lz = std::sqrt(std::max(0.0, 1 - lightX * lightX - lightY * lightY));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5 - cx) / radius, dy = (y + 0.5 - cy) / radius;
            const double d = std::sqrt(dx * dx + dy * dy);
            const double rim = std::exp(-std::pow((d - 1) * radius / 6, 2));
            double value = 0, alpha = 0;
            if (d < 1) {
                const double dz = std::sqrt(1 - d * d);
                const double lit = std::max(0.0, dx * lightX + dy * lightY + dz * lz);
                const double lat = std::asin(std::clamp(dy, -1.0, 1.0));
                const double lon = std::atan2(dx, dz);
                const double band =
                    TileableFractal(lon * 40 / Pi + 40, lat * 60 / Pi + 40, 64, 5, seed);
                const double surface = 0.35 + 0.55 * band + 0.15 * std::sin(lat * 14 + 4 * band);
                value = surface * (0.04 + 0.96 * std::pow(lit, 0.8));
                alpha = Clamp01((1 - d) * radius + 0.5);
            }
            // The atmosphere glows on the lit side, inside and outside the edge.
            const double side =
                Clamp01(0.5 + 0.5 * (dx * lightX + dy * lightY) / std::max(d, 1e-6));
            value += glow * rim * side * side;
            alpha = std::max(alpha, Clamp01(glow * rim * side));
            At(layer.Value, x, y) = float(value);
            At(layer.Alpha, x, y) = float(alpha);
        }
    return layer;
}

// Lettering with a metal gradient and a soft glow, as a layer.
Layer TitleLayer(int w, int h, const FontRecord& font, const std::string& text, int size,
                 double centreX, int baseline, double glow, int tracking = 0) {
    Canvas coverage = MakeCanvas(w, h);
    DrawTextCentred(coverage, font, text, size, size, centreX, baseline, 1.0f, tracking);
    const Canvas halo = BlurCanvas(coverage, std::max(2, size / 14));
    Layer layer = MakeLayer(w, h);
    const double top = baseline - size * 0.75;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double t = Clamp01((y - top) / (size * 0.75));
            // Bright top, a darker band under the middle, bright again at the foot.
            const double metal = 1.0 - 0.45 * std::exp(-std::pow((t - 0.58) / 0.12, 2)) - 0.1 * t;
            const double c = At(coverage, x, y), g = glow * At(halo, x, y);
            At(layer.Value, x, y) = float(c * metal + (1 - c) * g);
            At(layer.Alpha, x, y) = float(std::max(c, 0.6 * g));
        }
    return layer;
}

// Plain lettering as a layer.
// Plain lettering as a layer, with a dark halo that keeps it readable over any background.
Layer TextLayer(int w, int h, const FontRecord& font, const std::string& text, int size,
                double centreX, int baseline, float value, int tracking = 0) {
    Layer layer = MakeLayer(w, h);
    DrawTextCentred(layer.Value, font, text, size, size, centreX, baseline, 1.0f, tracking);
    const Canvas halo = BlurCanvas(layer.Value, std::max(1, size / 10));
    for (std::size_t i = 0; i < layer.Value.Values.size(); ++i) {
        const float c = layer.Value.Values[i];
        layer.Alpha.Values[i] = std::max(c, std::min(1.0f, 1.6f * halo.Values[i]));
        layer.Value.Values[i] = c * value;
    }
    return layer;
}

// A thin horizontal rule as a layer.
Layer RuleLayer(int w, int h, double x0, double x1, double y, float value) {
    Layer layer = MakeLayer(w, h);
    DrawLineMax(layer.Alpha, x0, y, x1, y, 1.2, 1.0f);
    for (int x = 0; x < w; ++x) {
        const double fade = Smoothstep(x0, x0 + 60, x) * Smoothstep(x1, x1 - 60, x);
        for (int yy = 0; yy < h; ++yy) {
            At(layer.Alpha, x, yy) = float(At(layer.Alpha, x, yy) * fade);
            At(layer.Value, x, yy) = At(layer.Alpha, x, yy) * value;
        }
    }
    return layer;
}

} // namespace

ColourCanvas MakeOpeningPicture(const FontRecord& font) {
    constexpr int W = 640, H = 480;
    Stereo s = MakeStereo(W, H);
    AddLayer(s, SpaceLayer(W, H, 201, 0.55), -6);
    AddLayer(s, StarLayer(W, H, 260, 203, 0.9), -3);
    AddLayer(s, PlanetLayer(W, H, 560, 600, 300, 202, -0.55, -0.6), -2);
    AddLayer(s, StarLayer(W, H, 60, 204, 1.0), 1);
    AddLayer(s, TextLayer(W, H, font, "korvane blazmoor presents", 22, 320, 118, 0.85f, 3), 2);
    AddLayer(s, TitleLayer(W, H, font, "vantorel", 118, 320, 236, 0.55, 2), 6);
    AddLayer(s, RuleLayer(W, H, 120, 520, 262, 0.8f), 4);
    AddLayer(s, TextLayer(W, H, font, "into a new dimension", 26, 320, 300, 0.95f, 2), 3);
    AddLayer(s, TextLayer(W, H, font, "put on your red/blue glasses", 18, 320, 430, 0.8f, 1), 0);
    AddLayer(s, TextLayer(W, H, font, "loading...", 15, 320, 456, 0.75f, 2), 0);
    return ToAnaglyph(s);
}

ColourCanvas MakeClosingPicture(const FontRecord& font) {
    constexpr int W = 640, H = 480;
    Stereo s = MakeStereo(W, H);
    AddLayer(s, SpaceLayer(W, H, 211, 0.45), -6);
    AddLayer(s, StarLayer(W, H, 260, 213, 0.9), -4);
    AddLayer(s, PlanetLayer(W, H, 585, 425, 105, 212, -0.6, -0.45), -3);
    AddLayer(s, TitleLayer(W, H, font, "vantorel", 92, 320, 128, 0.5, 2), 5);
    AddLayer(s, TextLayer(W, H, font, "a korvane blazmoor production", 20, 320, 166, 0.9f, 2), 3);
    AddLayer(s, RuleLayer(W, H, 140, 500, 190, 0.7f), 2);
    struct Credit {
        const char* Role;
        const char* Names;
    };
    static const Credit credits[] = {
        {"code", "tarn   quadel"}, {"music", "vextrim"}, {"graphics", "tarn   vextrim   fesk"}};
    int y = 226;
    for (const Credit& c : credits) {
        AddLayer(s, TextLayer(W, H, font, c.Role, 15, 320, y, 0.65f, 3), 1);
        AddLayer(s, TextLayer(W, H, font, c.Names, 26, 320, y + 30, 1.0f, 1), 2);
        y += 64;
    }
    AddLayer(s, TitleLayer(W, H, font, "2oo1", 40, 320, 458, 0.4, 4), 4);
    return ToAnaglyph(s);
}

ColourCanvas MakeTitleBackdrop(const FontRecord&) {
    // Behind the title: a nebula over the curve of a dark planet with a glowing atmosphere,
    // all of it behind the screen so that the title stands in front.
    constexpr int W = 320, H = 200;
    Stereo s = MakeStereo(W, H);
    // The title stands about rows 70..145: the horizon keeps below it and the nebula is
    // dim, so that the title's full red and blue stand out.
    AddLayer(s, SpaceLayer(W, H, 221, 0.5), -4);
    AddLayer(s, StarLayer(W, H, 90, 223, 0.9), -2);
    AddLayer(s, PlanetLayer(W, H, 160, 635, 470, 222, 0.05, -0.95, 0.45), -1);
    return ToAnaglyph(s);
}

Canvas MakeGreetings(const FontRecord& font) {
    Canvas c = MakeCanvas(70, 344);
    DrawTextCentred(c, font, "greetz", 15, 15, 35, 16, 1.0f, 1);
    DrawLineMax(c, 8, 23, 62, 23, 1.0, 0.7f);
    static const char* const groups[] = {"nullsector", "halcyon",  "ferrite", "moire",
                                         "orbitale",   "polytope", "quasar",  "zenith",
                                         "lumen",      "nordfold", "kestrel", "vortex"};
    int y = 46;
    for (const char* name : groups) {
        // Long names are set narrower so that every name fits the 70 columns.
        int size = 12;
        while (size > 7 && MeasureText(font, name, size, 13) > 66)
            --size;
        DrawTextCentred(c, font, name, size, 13, 35, y, 1.0f);
        y += 24;
    }
    DrawTextCentred(c, font, "and you!", 11, 12, 35, y + 4, 0.8f);
    return c;
}

Canvas MakeOverlay(const FontRecord& font) {
    // Torn film edges at the top and the bottom of the picture, with a label; the rest is
    // transparent (0). Levels start at 1/255 so that the torn paper itself is never 0.
    constexpr int W = 320, H = 200;
    Canvas c = MakeCanvas(W, H);
    for (int x = 0; x < W; ++x) {
        const double u = x * 256.0 / W;
        const double tear = TileableFractal(u / 16, 0.5, 16, 5, 231);
        const double tear2 = TileableFractal(u / 16, 3.5, 16, 5, 232);
        const double top = 7 + 12 * tear, bottom = H - 7 - 12 * tear2;
        for (int y = 0; y < H; ++y) {
            double value = 0;
            const double fibre = 0.75 + 0.25 * TileableNoise(u / 2, y / 2.0, 128, 233);
            if (y < top)
                value = (0.18 + 0.25 * Smoothstep(top - 6, top, y)) * fibre;
            else if (y < top + 1.5)
                value = 0.85; // the bright torn edge
            if (y > bottom)
                value = (0.18 + 0.25 * Smoothstep(bottom + 6, bottom, y)) * fibre;
            else if (y > bottom - 1.5)
                value = 0.85;
            At(c, x, y) = float(value);
        }
    }
    // A corner torn off at the upper left, cracks running from the tear into the picture.
    const double rx0 = 0, ry0 = 74, rx1 = 104, ry1 = 0;
    const double length = std::hypot(rx1 - rx0, ry1 - ry0);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            const double along = ((x - rx0) * (rx1 - rx0) + (y - ry0) * (ry1 - ry0)) / length;
            const double across = ((x - rx0) * (ry1 - ry0) - (y - ry0) * (rx1 - rx0)) / length;
            const double jag = 5 * (TileableFractal(along / 6, 0.5, 64, 5, 234) - 0.5);
            const double d = across - jag; // > 0 on the paper of the corner
            const double fibre = 0.75 + 0.25 * TileableNoise(x / 2.0, y / 2.0, 128, 233);
            double value = At(c, x, y);
            if (d > 1.5)
                value = std::max(value, (0.16 + 0.3 * Smoothstep(8, 1.5, d)) * fibre);
            else if (d > 0)
                value = 0.9;
            At(c, x, y) = float(value);
        }
    DatagenRandom random = MakeRandom(235);
    for (int crack = 0; crack < 5; ++crack) {
        const double t = NextRange(random, 0.15, 0.85);
        double x = rx0 + t * (rx1 - rx0) + 3, y = ry0 + t * (ry1 - ry0) + 3;
        double heading = std::atan2(1.0, 1.0) + NextRange(random, -0.6, 0.6);
        const int steps = 6 + int(NextRange(random, 0, 10));
        for (int step = 0; step < steps; ++step) {
            heading += NextRange(random, -0.5, 0.5);
            const double nx = x + 4 * std::cos(heading), ny = y + 4 * std::sin(heading);
            DrawLineMax(c, x, y, nx, ny, 1.0 - 0.5 * step / steps, 0.75f);
            x = nx;
            y = ny;
        }
    }
    // Sprocket holes in the paper.
    for (int x = 6; x < W; x += 16) {
        for (int y = 1; y < 6; ++y)
            for (int k = 0; k < 8; ++k)
                At(c, x + k, y) = 0.02f, At(c, x + k, H - 1 - y) = 0.02f;
    }
    // The label: the demo writes the overlay's level into red and blue over a red, blue and
    // magenta checkerboard, so the lettering is bold and full white on a dark plate with a
    // bright rim, where no square of the boards can swallow it.
    const char* const text = "vantorel // dimension two";
    constexpr int LabelSize = 12, LabelTall = 14, LabelTracking = 1, LabelBaseline = H - 27;
    const int width = MeasureText(font, text, LabelSize, LabelTall, LabelTracking);
    const double left = 10, right = left + width + 12, top = LabelBaseline - 15,
                 bottom = LabelBaseline + 6;
    for (int y = int(top); y <= int(bottom); ++y)
        for (int x = int(left); x <= int(right); ++x) {
            const bool rim = y == int(top) || y == int(bottom) || x == int(left) || x == int(right);
            At(c, x, y) = rim ? 0.55f : 0.03f;
        }
    Canvas label = MakeCanvas(W, H);
    DrawTextCentred(label, font, text, LabelSize, LabelTall, (left + right) / 2, LabelBaseline,
                    1.0f, LabelTracking);
    for (std::size_t i = 0; i < c.Values.size(); ++i)
        c.Values[i] = std::max(c.Values[i], label.Values[i]);
    return c;
}

Canvas MakePortrait(const FontRecord& font, int member) {
    struct Member {
        const char* Name;
        const char* Roles;
        bool LongHair, Glasses, Headphones, Cap;
    };
    static const Member members[4] = {{"vextrim", "music   gfx", false, false, true, false},
                                      {"quadel", "code", false, true, false, false},
                                      {"tarn", "code   gfx", true, false, false, false},
                                      {"fesk", "gfx", false, false, false, true}};
    const Member& m = members[member];
    constexpr int W = 320, H = 200;
    // The bust as the front surface of three ellipsoids (head, neck, shoulders), lit from the
    // upper right with a cool rim light from the left; the depth z of each surface point
    // decides which shape is in front.
    struct Ellipsoid {
        double X, Y, Rx, Ry, Z; // centre, radii in pixels, depth of the centre
    };
    const double hx = 88, hy = 78;
    const Ellipsoid shapes[3] = {
        {hx, hy, 31, 40, 0}, {hx, hy + 58, 14, 38, -12}, {hx, hy + 142, 88, 62, -30}};
    Canvas c = MakeCanvas(W, H), mask = MakeCanvas(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double bestZ = -1e9, nx = 0, ny = 0, nz = 1;
            for (const Ellipsoid& e : shapes) {
                const double dx = (x + 0.5 - e.X) / e.Rx, dy = (y + 0.5 - e.Y) / e.Ry;
                const double d2 = dx * dx + dy * dy;
                if (d2 >= 1) continue;
                const double dz = std::sqrt(1 - d2);
                const double z = e.Z + dz * std::min(e.Rx, e.Ry);
                if (z > bestZ) {
                    bestZ = z;
                    nx = dx, ny = dy, nz = dz;
                }
            }
            if (bestZ < -1e8) continue;
            const double key = std::max(0.0, 0.62 * nx - 0.45 * ny + 0.64 * nz);
            const double rim = std::pow(std::max(0.0, -nx), 3) * 0.8;
            At(c, x, y) = float(0.06 + 0.8 * std::pow(key, 1.3) + rim);
            At(mask, x, y) = 1;
        }
    // Face: eye sockets, brows, the shadow of the nose and a mouth.
    for (double side : {-1.0, 1.0}) {
        const double ex = hx + side * 12, ey = hy - 2;
        for (int y = int(ey) - 5; y <= int(ey) + 5; ++y)
            for (int x = int(ex) - 8; x <= int(ex) + 8; ++x) {
                const double d = std::hypot((x + 0.5 - ex) / 7, (y + 0.5 - ey) / 3.5);
                At(c, x, y) = float(At(c, x, y) * (0.35 + 0.65 * Smoothstep(0.6, 1.1, d)));
            }
        DrawDiscMax(c, ex + 1.5, ey, 1.3, float(0.9));
        DrawLineMax(c, ex - 8, ey - 8 + side * 0, ex + 7, ey - 9, 2.2, 0.95f);
    }
    DrawLineMax(c, hx + 2, hy + 3, hx + 5, hy + 15, 2.0, 0.85f);
    DrawLineMax(c, hx - 3, hy + 16, hx + 4, hy + 16, 1.6, 0.05f);
    for (int y = int(hy + 12); y < hy + 19; ++y)
        for (int x = int(hx - 6); x < hx; ++x)
            At(c, x, y) *= 0.55f;
    DrawLineMax(c, hx - 8, hy + 25, hx + 8, hy + 25, 1.8, 0.0f);
    for (int x = int(hx - 8); x <= hx + 8; ++x)
        At(c, x, int(hy + 25)) = 0.08f;
    // Hair: strands over the top of the head; long hair falls beside the neck.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double dx = (x + 0.5 - hx) / 34, dy = (y + 0.5 - hy + 4) / 44;
            const bool cap =
                dx * dx + dy * dy < 1 && y + 0.5 < hy - 22 + 10 * std::fabs(dx) * std::fabs(dx) * 3;
            const double side = std::fabs(x + 0.5 - hx);
            const bool falling = m.LongHair && side > 24 && side < 36 && y > hy - 30 &&
                                 y < hy + 62 - 6 * std::sin(x * 0.3);
            if (cap || falling) {
                const double strand = 0.5 + 0.5 * std::sin(x * 1.3 + 4 * std::sin(y * 0.09));
                At(c, x, y) = float((0.12 + 0.5 * strand) * (x > hx ? 1.0 : 0.45));
                At(mask, x, y) = 1;
            }
        }
    if (m.Glasses)
        for (double side : {-1.0, 1.0}) {
            const double ex = hx + side * 12, ey = hy - 1;
            for (int k = 0; k < 32; ++k) {
                const double a = k * 2 * Pi / 32, b = (k + 1) * 2 * Pi / 32;
                DrawLineMax(c, ex + 9 * std::cos(a), ey + 6 * std::sin(a), ex + 9 * std::cos(b),
                            ey + 6 * std::sin(b), 1.8, 1.0f);
            }
            DrawLineMax(c, hx - 3, ey - 1, hx + 3, ey - 1, 1.6, 1.0f);
        }
    if (m.Headphones) {
        for (int k = 0; k < 40; ++k) { // the band over the head
            const double a = Pi * (0.08 + 0.84 * k / 40.0), b = Pi * (0.08 + 0.84 * (k + 1) / 40.0);
            DrawLineMax(c, hx - std::cos(a) * 37, hy - 2 - std::sin(a) * 48, hx - std::cos(b) * 37,
                        hy - 2 - std::sin(b) * 48, 4.5, 0.9f);
        }
        DrawDiscMax(c, hx - 33, hy + 2, 11, 0.35f);
        DrawDiscMax(c, hx + 33, hy + 2, 11, 0.95f);
        DrawDiscMax(c, hx + 33, hy + 2, 6, 0.55f);
    }
    if (m.Cap) {
        for (int y = int(hy - 46); y < hy - 16; ++y)
            for (int x = int(hx - 36); x < hx + 66; ++x) {
                const double dx = (x + 0.5 - hx) / 34, dy = (y + 0.5 - hy + 14) / 32;
                const bool crown = dx * dx + dy * dy < 1;
                const bool peak =
                    y > hy - 23 && y < hy - 16 && x > hx + 5 && x < hx + 64 - (y - hy + 23) * 2;
                if (crown || peak)
                    At(c, x, y) = float(0.2 + 0.7 * Clamp01(0.5 + dx * 0.5) + (peak ? 0.1 : 0));
            }
    }
    // A faint ring behind the head.
    Canvas ring = MakeCanvas(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double r = std::hypot(x + 0.5 - hx, y + 0.5 - hy);
            At(ring, x, y) = float(0.35 * Smoothstep(2.5, 0.0, std::fabs(r - 62)) +
                                   0.12 * Smoothstep(90, 40, r));
        }
    for (std::size_t i = 0; i < c.Values.size(); ++i)
        if (mask.Values[i] == 0) c.Values[i] = std::max(c.Values[i], ring.Values[i]);
    // Name and roles on the right, the name as large as its 130 columns allow.
    int size = 48;
    while (size > 20 && MeasureText(font, m.Name, size, size + 4, 1) > 130)
        --size;
    DrawTextCentred(c, font, m.Name, size, size + 4, 240, 100, 1.0f, 1);
    DrawLineMax(c, 178, 114, 302, 114, 1.5, 0.6f);
    DrawTextCentred(c, font, m.Roles, 15, 15, 240, 138, 0.8f, 2);
    // Scan lines over the whole portrait, like a screen.
    for (int y = 0; y < H; y += 2)
        for (int x = 0; x < W; ++x)
            At(c, x, y) *= 0.8f;
    return c;
}

Canvas MakeTargetMarker() {
    // A reticle centred on the picture: two rings, four ticks pointing inward, a centre dot.
    Canvas c = MakeCanvas(30, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const double r = std::hypot(x + 0.5 - 15, y + 0.5 - 15);
            double v = Clamp01(1.2 - std::fabs(r - 13.2) / 0.9);
            v = std::max(v, 0.7 * Clamp01(1.0 - std::fabs(r - 8.0) / 0.7));
            At(c, x, y) = float(v);
        }
    DrawLineMax(c, 15, 0.5, 15, 9, 1.6, 1.0f);
    DrawLineMax(c, 15, 21, 15, 29.5, 1.6, 1.0f);
    DrawLineMax(c, 0.5, 15, 9, 15, 1.6, 1.0f);
    DrawLineMax(c, 21, 15, 29.5, 15, 1.6, 1.0f);
    DrawDiscMax(c, 15, 15, 1.3, 1.0f);
    return c;
}

Canvas MakeScrollPages(const FontRecord& font) {
    // The pages show through texture rows 0..250 and file columns 5..255 only (the planar
    // mapping spans 0..250), so the text is kept inside that window, centred on column 130.
    // The plane is seen at a grazing angle, which squashes the letters; they are set 30%
    // taller than wide to make up for part of it.
    // The scene's 28 seconds carry the plane about 15 units, about one file row every 6
    // hundredths: page 0 and the upper part of page 1 pass the camera, while pages 2 and 3
    // stay behind it. So the whole story stands on page 0 and in page 1's rows up to
    // StoryLastRow, whose line is whole in the picture by T = 2300, before the fade from
    // 2556; pages 2 and 3 stay black.
    constexpr int StoryLastRow = 256 + 140;
    static const char* const story =
        "three dimensions were never enough. for years the crew of the vantorel listened to "
        "the noise between the stars. then the signal came. the ship woke and turned "
        "toward it: into a new dimension...";
    // The largest size at which the story fills page 0's rows Top..246 and ends on page 1
    // by StoryLastRow; page 1 goes on from its own top.
    constexpr int Top = 14;
    int size = 26, tall = 0, pitch = 0, onFirstPage = 0;
    std::vector<std::string> lines;
    for (; size > 12; --size) {
        tall = size * 13 / 10;
        pitch = tall * 6 / 5;
        lines = WrapText(font, story, size, tall, 236);
        onFirstPage = (246 - Top) / pitch;
        const int rest = std::max(0, int(lines.size()) - onFirstPage);
        if (256 + Top + rest * pitch <= StoryLastRow) break;
    }
    Canvas c = MakeCanvas(256, 1024);
    for (int i = 0; i < int(lines.size()); ++i) {
        const int page = i < onFirstPage ? 0 : 1;
        const int row = page == 0 ? i : i - onFirstPage;
        const int baseline = page * 256 + Top + row * pitch + tall * 4 / 5 + (pitch - tall) / 2;
        DrawTextCentred(c, font, lines[std::size_t(i)], size, tall, 130, baseline, 1.0f);
    }
    // A soft glow keeps the letters visible as they shrink into the distance.
    const Canvas glow = BlurCanvas(c, 2);
    for (std::size_t i = 0; i < c.Values.size(); ++i)
        c.Values[i] = std::max(c.Values[i], 0.35f * glow.Values[i]);
    return c;
}
