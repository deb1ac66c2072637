// meshmodels.cpp - the models of data/3d, each sized and placed for the camera of its scene.
//
// ASE models are built in the file's frame (x right, y into the screen, z up as the demo
// shows them after its reader mirrors x): the demo's ASE scenes look at them from +z of its
// own frame after their set-up turns. Lengths are model units; the comments give the view
// each size is chosen for. The 3SB table and the PDO models are in the scene's own frame.
#include <algorithm>
#include <cmath>

#include "datagen.h"
#include "meshes.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
double Radians(double degrees) {
    return degrees * Pi / 180;
}

// Smooth value noise in [-1, 1] on an unbounded 3D lattice.
double Lattice3(int x, int y, int z, std::uint32_t seed) {
    std::uint32_t h = std::uint32_t(x) * 0x8DA6B343u ^ std::uint32_t(y) * 0xD8163841u ^
                      std::uint32_t(z) * 0xCB1AB31Fu ^ seed * 0x9E3779B9u;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return double(h & 0xFFFFFF) / double(0xFFFFFF) * 2 - 1;
}

double Noise3(ModelVec p, std::uint32_t seed) {
    const double fx = std::floor(p.X), fy = std::floor(p.Y), fz = std::floor(p.Z);
    const int ix = int(fx), iy = int(fy), iz = int(fz);
    auto fade = [](double t) { return t * t * (3 - 2 * t); };
    const double tx = fade(p.X - fx), ty = fade(p.Y - fy), tz = fade(p.Z - fz);
    double corner[2][2][2];
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int c = 0; c < 2; ++c)
                corner[a][b][c] = Lattice3(ix + a, iy + b, iz + c, seed);
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    const double x00 = lerp(corner[0][0][0], corner[1][0][0], tx);
    const double x10 = lerp(corner[0][1][0], corner[1][1][0], tx);
    const double x01 = lerp(corner[0][0][1], corner[1][0][1], tx);
    const double x11 = lerp(corner[0][1][1], corner[1][1][1], tx);
    return lerp(lerp(x00, x10, ty), lerp(x01, x11, ty), tz);
}

double Fractal3(ModelVec p, int octaves, std::uint32_t seed) {
    double sum = 0, weight = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += weight * Noise3(p, seed + std::uint32_t(o) * 101u);
        total += weight;
        p = p * 2.03;
        weight *= 0.5;
    }
    return sum / total;
}

// A right-handed frame: three unit axes.
struct Frame {
    ModelVec Axis[3];
};

Frame IdentityFrame() {
    return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

// A uniformly random orientation (Shoemake's unit quaternion from three uniforms).
Frame RandomFrame(DatagenRandom& random) {
    const double u1 = NextUnit(random), u2 = NextUnit(random) * 2 * Pi,
                 u3 = NextUnit(random) * 2 * Pi;
    const double a = std::sqrt(1 - u1), b = std::sqrt(u1);
    const double w = a * std::sin(u2), x = a * std::cos(u2), y = b * std::sin(u3),
                 z = b * std::cos(u3);
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
             {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
             {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}}};
}

// A frame turned by angle (radians) about z.
Frame TurnedFrame(double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
}

// Box sides in the order -z, +z, -x, +x, -y, +y of its frame (side k: axis k / 2, sign
// - then +). Each side has four vertices of its own and is the quad p0..p3, counter-clockwise
// from outside; p0 -> p1 runs along the side's first tangent, p1 -> p2 along its second.
struct BoxSide {
    int Axis, Sign;
};
const BoxSide BoxSides[6] = {{2, -1}, {2, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 1}};

// The four corners of a side of a box with centre c, frame f and half sizes h.
void SideCorners(ModelVec c, const Frame& f, const double h[3], BoxSide side, ModelVec out[4]) {
    const int k = side.Axis;
    int u = (k + 1) % 3, v = (k + 2) % 3;
    if (side.Sign < 0) std::swap(u, v);
    const ModelVec n = f.Axis[k] * (side.Sign * h[k]);
    const ModelVec du = f.Axis[u] * h[u], dv = f.Axis[v] * h[v];
    out[0] = c + n - du - dv;
    out[1] = c + n + du - dv;
    out[2] = c + n + du + dv;
    out[3] = c + n - du + dv;
}

// A box of 6 sides with vertices of their own (flat sides); order gives the side order.
void AddBox(ModelObject& object, ModelVec centre, const Frame& frame, const double half[3],
            const int order[6], int smoothing) {
    for (int s = 0; s < 6; ++s) {
        ModelVec corners[4];
        SideCorners(centre, frame, half, BoxSides[order[s]], corners);
        int index[4];
        for (int k = 0; k < 4; ++k)
            index[k] = AddModelVertex(object, corners[k]);
        AddModelQuad(object, index[0], index[1], index[2], index[3], smoothing);
    }
}

// A quad whose winding is made to face along outward.
void AddFacingQuad(ModelObject& object, int p0, int p1, int p2, int p3, ModelVec outward,
                   int smoothing, int texture = 0) {
    const ModelVec a = object.Vertices[p0].P;
    const ModelVec n = Cross(object.Vertices[p1].P - a, object.Vertices[p2].P - a) +
                       Cross(object.Vertices[p2].P - a, object.Vertices[p3].P - a);
    if (Dot(n, outward) < 0)
        AddModelQuad(object, p0, p3, p2, p1, smoothing, texture);
    else
        AddModelQuad(object, p0, p1, p2, p3, smoothing, texture);
}

} // namespace

// ---- lettering models ----

namespace {

// How far (x) the centre that the ASE reader moves to the origin lies right of the middle of
// the objects' extent; that centre is the vertex mean with vertex 0 counted twice.
double MeanBeyondMiddle(const std::vector<ModelObject>& objects) {
    double minX = 1e30, maxX = -1e30, sum = objects[0].Vertices[0].P.X;
    int count = 0;
    for (const ModelObject& object : objects)
        for (const ModelVertex& v : object.Vertices) {
            minX = std::min(minX, v.P.X);
            maxX = std::max(maxX, v.P.X);
            sum += v.P.X;
            ++count;
        }
    return sum / count - (minX + maxX) / 2;
}

} // namespace

std::vector<ModelObject> BuildTitleModel() {
    // "Vantorel" about 530 units wide: the title camera (distance ~311, 150 / 311 pixels per
    // unit) shows it about 290 pixels wide. The letters lean back (the front goes 0.3 deeper
    // per unit of height), so that the set-up's planar mapping, taken over x and the depth,
    // spreads the texture over their fronts. The word's ends come a little forward (a bend
    // of -8) and the letters are 18 deep, so that the outer letters, seen from the middle,
    // turn their fronts to the camera rather than their walls (a deep wall filled the V
    // into a wedge). The objects are stored V, n, r (vertices 0..91),
    // t, o (92..207, the group that sways), a, e, l; each outline point is a front and a back
    // vertex. The scene centres the title on its vertex mean, which its camera sees about 6 pixels
    // left of the middle of the picture: V, n, r, e and l take few points and a as many as put
    // that mean 16 units left of the middle of the word, so that the word sits in the middle.
    LetterStyle style = {100, 18, -8, 0.3, 9, false, 0, 17};
    const int order[8] = {0, 2, 5, 3, 4, 1, 6, 7};
    std::vector<ModelObject> best;
    double bestOffset = 1e30;
    for (int a = 28; a <= 64; ++a) {
        // Outline points per character of "Vantorel": V + n + r = 46 and t + o = 58 exactly.
        const std::vector<int> points = {13, a, 19, 20, 38, 14, 20, 4};
        std::vector<ModelObject> letters;
        if (!BuildLettering("Vantorel", style, points, letters) || letters.size() != 8) continue;
        std::vector<ModelObject> objects;
        for (int i : order)
            objects.push_back(letters[std::size_t(i)]);
        const double offset = std::fabs(MeanBeyondMiddle(objects) + 16);
        if (offset < bestOffset) {
            bestOffset = offset;
            best = objects;
        }
    }
    return best;
}

std::vector<ModelObject> BuildLogoModel() {
    // "kb" about 146 units wide for the logo camera (400 / 301 pixels per unit): about 195
    // pixels across when it faces the viewer, as large as its turn keeps inside the picture.
    // Its one light comes from the side, so only faces turned half away from the camera
    // catch it: the letters are deep (44), so that their lit walls, seen as the logo turns,
    // cover more of the picture. Lit and turned, so its walls crease at corners.
    // The set-up turns it about its vertex mean: k gets as many outline points as bring that
    // mean (x) to the middle of the pair, so that it spins in place.
    LetterStyle style = {108, 44, 0, 0, 3.0, true, 4, 0};
    std::vector<ModelObject> best;
    double bestOffset = 1e30;
    for (int points = 11; points <= 80; ++points) {
        std::vector<ModelObject> letters;
        if (!BuildLettering("kb", style, {points, 0}, letters)) continue;
        const double offset = std::fabs(MeanBeyondMiddle(letters));
        if (offset < bestOffset) {
            bestOffset = offset;
            best = letters;
        }
    }
    return best;
}

// ---- star (csillag.ase) ----

ModelObject BuildStarModel() {
    // A five-pointed star in the x-y plane, 30 units to a tip: 39 pixels at the star
    // object's camera (400 / 304 pixels per unit), around its centre at (27, 173).
    const int points = 5, level = 5;
    const double outer = 30, inner = 12.5, apex = 8.5, bulge = 1.2;
    ModelObject star;
    star.Name = "Star";
    std::vector<ModelVec> rim;
    for (int i = 0; i < 2 * points; ++i) {
        const double a = Radians(90 + 36.0 * i);
        const double r = i % 2 == 0 ? outer : inner;
        rim.push_back({r * std::cos(a), r * std::sin(a), 0});
    }
    for (int side = 0; side < 2; ++side) {
        const ModelVec top = {0, 0, side == 0 ? apex : -apex};
        for (int i = 0; i < 2 * points; ++i) {
            ModelVec a = top, b = rim[std::size_t(i)], c = rim[std::size_t((i + 1) % (2 * points))];
            ModelVec n = Cross(b - a, c - a);
            if (Dot(n, (a + b + c) * (1.0 / 3)) < 0) {
                std::swap(b, c);
                n = n * -1;
            }
            n = Normalised(n);
            // A facet of level^2 triangles, swelling outwards towards its middle.
            std::vector<std::vector<int>> grid(std::size_t(level + 1));
            for (int p = 0; p <= level; ++p)
                for (int q = 0; q <= level - p; ++q) {
                    const double lb = double(p) / level, lc = double(q) / level, la = 1 - lb - lc;
                    const ModelVec pos = a * la + b * lb + c * lc + n * (bulge * 27 * la * lb * lc);
                    grid[std::size_t(p)].push_back(AddModelVertex(star, pos));
                }
            for (int p = 0; p < level; ++p)
                for (int q = 0; q < level - p; ++q) {
                    const int v0 = grid[std::size_t(p)][std::size_t(q)];
                    const int v1 = grid[std::size_t(p + 1)][std::size_t(q)];
                    const int v2 = grid[std::size_t(p)][std::size_t(q + 1)];
                    AddModelTriangle(star, v0, v1, v2, 1);
                    if (q < level - p - 1)
                        AddModelTriangle(star, v1, grid[std::size_t(p + 1)][std::size_t(q + 1)], v2,
                                         1);
                }
        }
    }
    return star;
}

// ---- cube with holes (kockaluk.ase) ----

ModelObject BuildHoleCubeModel() {
    // A level-one Menger cube, 72 units along an edge: 95 pixels at the cube's camera
    // (400 / 304 pixels per unit), left of the greetings column. Its set-up lights it once
    // from +z and -z, and it stands on a corner, so that the sides facing +x, +y and +z (of
    // the cube's own frame) meet the light from +z at the same angle, and the other three
    // the light from -z. Each of the two sets shares its corners and a smoothing group:
    // its edges and corners round towards its light (a corner of all three takes it
    // fully), while an edge between the sets keeps two normals (averaged, it would lie
    // across both lights and turn black).
    const int cells = 3;
    const double cell = 24, origin = -36;
    auto filled = [](int i, int j, int k) {
        if (i < 0 || j < 0 || k < 0 || i >= cells || j >= cells || k >= cells) return false;
        return (i == 1) + (j == 1) + (k == 1) < 2;
    };
    ModelObject cube;
    cube.Name = "HoleCube";
    std::vector<int> lattice(2 * 64, -1);
    auto vertex = [&](int set, int i, int j, int k) {
        int& index = lattice[std::size_t(((set * 4 + i) * 4 + j) * 4 + k)];
        if (index < 0)
            index = AddModelVertex(cube, {origin + cell * i, origin + cell * j, origin + cell * k});
        return index;
    };
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j)
            for (int k = 0; k < cells; ++k) {
                if (!filled(i, j, k)) continue;
                for (const BoxSide& side : BoxSides) {
                    const int set = side.Sign > 0 ? 1 : 0;
                    int d[3] = {0, 0, 0};
                    d[side.Axis] = side.Sign;
                    if (filled(i + d[0], j + d[1], k + d[2])) continue;
                    int corner[4];
                    int c = 0;
                    for (int a = 0; a < 2; ++a)
                        for (int b = 0; b < 2; ++b) {
                            int p[3] = {i, j, k};
                            p[side.Axis] += side.Sign > 0 ? 1 : 0;
                            p[(side.Axis + 1) % 3] += a;
                            p[(side.Axis + 2) % 3] += a ? 1 - b : b;
                            corner[c++] = vertex(set, p[0], p[1], p[2]);
                        }
                    const ModelVec outward = {double(d[0]), double(d[1]), double(d[2])};
                    AddFacingQuad(cube, corner[0], corner[1], corner[2], corner[3], outward,
                                  1 + set);
                }
            }
    // Stood on a corner (its diagonal along z): every side then faces the set-up's two
    // lights along z alike, and its planar mapping over x and y lies on every side.
    const ModelVec e3 = Normalised({1, 1, 1}), e1 = Normalised({1, -1, 0}), e2 = Cross(e3, e1);
    for (ModelVertex& v : cube.Vertices)
        v.P = {Dot(v.P, e1), Dot(v.P, e2), Dot(v.P, e3)};
    return cube;
}

// ---- cube fields (kocak.ase, kocak2.ase) ----

ModelObject BuildCubeFieldModel(int variant) {
    // Variant 0 (camera on a sphere of radius 40 around the centre): cubes of 4..9 units in a
    // ball of radius 30. Variant 1 (camera on a sphere of radius 10, eyes 4 apart): a small
    // cube 0 alone at the centre and the others, of 4.6..8.4 units, in a shell between 26
    // and 46. The nearer a cube, the further apart the two eyes' copies (some 30 picture
    // pixels for cubes a few units away, 20 at this distance), so a few bold cubes far out
    // fuse best; no cube comes within 9.5 units of the camera. Cube 0 sits at the centre;
    // the others come in pairs mirrored through it, so the field's centre is its vertex
    // mean (where the set-up's centring puts the origin).
    DatagenRandom random = MakeRandom(variant == 0 ? 0x6B6F63616Bull : 0x6B6F63616B32ull);
    struct Cube {
        ModelVec Centre;
        double Size;
    };
    std::vector<Cube> cubes;
    auto fits = [&](ModelVec c, double size, double lo, double hi) {
        const double reach = size * 0.8660254;
        const double r = Length(c);
        if (r + reach > hi || r - reach < lo) return false;
        for (const Cube& other : cubes) {
            const double gap = Length(other.Centre - c) - reach - other.Size * 0.8660254;
            if (gap < (variant == 0 ? 1.5 : 0.6)) return false;
            if (Length(other.Centre + c) - reach - other.Size * 0.8660254 < 0.6) return false;
        }
        return Length(c) * 2 - 2 * reach > 0.6;
    };
    cubes.push_back({{0, 0, 0}, variant == 0 ? 7.0 : 0.5});
    int attempts = 0;
    while (cubes.size() < CubeFieldCubes && attempts < 200000) {
        ++attempts;
        double lo = 0, hi = 30, size = NextRange(random, 4, 9);
        if (variant == 1) {
            lo = 26;
            hi = 46;
            size = NextRange(random, 4.6, 8.4);
        }
        const ModelVec c = {NextRange(random, -hi, hi), NextRange(random, -hi, hi),
                            NextRange(random, -hi, hi)};
        if (!fits(c, size, lo, hi)) continue;
        cubes.push_back({c, size});
        cubes.push_back({c * -1, size * NextRange(random, 0.8, 1.0)});
    }
    ModelObject field;
    field.Name = variant == 0 ? "CubeField" : "CubeField2";
    for (std::size_t c = 0; c < cubes.size() && c < CubeFieldCubes; ++c) {
        const Frame frame = c == 0 ? IdentityFrame() : RandomFrame(random);
        const double h = cubes[c].Size / 2;
        const double half[3] = {h, h, h};
        // The first side is the one facing most along z, so that the planar mapping of the
        // set-up (over x and y) gives its two triangles a square patch of the texture.
        int order[6] = {0, 1, 2, 3, 4, 5};
        int best = 0;
        for (int s = 1; s < 6; ++s) {
            const BoxSide side = BoxSides[s];
            if (frame.Axis[side.Axis].Z * side.Sign >
                frame.Axis[BoxSides[best].Axis].Z * BoxSides[best].Sign)
                best = s;
        }
        std::swap(order[0], order[best]);
        AddBox(field, cubes[c].Centre, frame, half, order, 0);
    }
    return field;
}

// ---- rooms (belso2.ase, belso3.ase) ----

namespace {

// A tube along x: rings of sides points at the given x and radius, smooth, normals outward.
// Returns the first vertex of each ring.
std::vector<int> AddTube(ModelObject& object, const std::vector<double>& xs,
                         const std::vector<double>& radii, int sides, int smoothing) {
    std::vector<int> rings;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        rings.push_back(int(object.Vertices.size()));
        for (int s = 0; s < sides; ++s) {
            const double a = 2 * Pi * s / sides;
            AddModelVertex(object, {xs[i], radii[i] * std::cos(a), radii[i] * std::sin(a)});
        }
    }
    for (std::size_t i = 0; i + 1 < xs.size(); ++i)
        for (int s = 0; s < sides; ++s) {
            const int t = (s + 1) % sides;
            const ModelVec mid = object.Vertices[std::size_t(rings[i] + s)].P;
            const ModelVec outward = {0, mid.Y, mid.Z};
            AddFacingQuad(object, rings[i] + s, rings[i] + t, rings[i + 1] + t, rings[i + 1] + s,
                          outward, smoothing);
        }
    return rings;
}

// Closes a ring with a fan to an apex, facing away from inside.
void AddFan(ModelObject& object, int ring, int sides, ModelVec apex, ModelVec inside,
            int smoothing) {
    const int tip = AddModelVertex(object, apex);
    for (int s = 0; s < sides; ++s) {
        const int a = ring + s, b = ring + (s + 1) % sides;
        const ModelVec pa = object.Vertices[std::size_t(a)].P,
                       pb = object.Vertices[std::size_t(b)].P;
        const ModelVec n = Cross(pb - pa, apex - pa);
        if (Dot(n, (pa + pb + apex) * (1.0 / 3) - inside) < 0)
            AddModelTriangle(object, a, tip, b, smoothing);
        else
            AddModelTriangle(object, a, b, tip, smoothing);
    }
}

} // namespace

ModelObject BuildRoomOrbitModel() {
    // The first room: a ring (faces 0..191, its own texture) at the centre, 60 units across,
    // about 170 pixels from the orbiting camera (distance 69.3, 200 / 71 pixels per unit);
    // around it a ribbed hall along x, radius 93..107 and 240 units long, which holds the
    // camera's whole sphere (radius 69.3); its ends are domes out to x = +-165. Everything
    // stays within 170 of the centre: the rasterizer's 16.16 edges wrap beyond 32768 pixels,
    // and the walls that cross the camera's plane must project inside that range.
    ModelObject room;
    room.Name = "Room";
    const int around = 16, tube = 6;
    const double major = 22, minor = 8;
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j) {
            const double a = 2 * Pi * i / around, b = 2 * Pi * j / tube;
            const double r = major + minor * std::cos(b);
            AddModelVertex(room, {r * std::cos(a), r * std::sin(a), minor * std::sin(b)});
        }
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j) {
            const int i1 = (i + 1) % around, j1 = (j + 1) % tube;
            const double a = 2 * Pi * (i + 0.5) / around;
            const ModelVec centre = {major * std::cos(a), major * std::sin(a), 0};
            const ModelVec p = room.Vertices[std::size_t(i * tube + j)].P;
            AddFacingQuad(room, i * tube + j, i1 * tube + j, i1 * tube + j1, i * tube + j1,
                          p - centre, 1);
        }
    std::vector<double> xs, radii;
    for (int i = 0; i <= 12; ++i) {
        xs.push_back(-120 + 20.0 * i);
        radii.push_back(i % 2 == 0 ? 107 : 93);
    }
    const int sides = 20;
    const std::vector<int> rings = AddTube(room, xs, radii, sides, 2);
    // Domed ends.
    for (int end = 0; end < 2; ++end) {
        const double sign = end == 0 ? -1 : 1;
        std::vector<double> dx = {sign * 120, sign * 140, sign * 156};
        std::vector<double> dr = {107, 85, 48};
        const std::vector<int> dome = AddTube(room, dx, dr, sides, 3);
        AddFan(room, dome.back(), sides, {sign * 165, 0, 0}, {0, 0, 0}, 3);
    }
    (void)rings;
    return room;
}

ModelObject BuildRoomFlightModel() {
    // The second room: a round room of radius 84 about the x axis, made of five congruent
    // segments of 72 degrees (faces 192 k .. 192 k + 191, grids of 12 x 8 quads from latitude
    // -78 to 78 degrees, each with raised cushions 5 deep); segment 0 faces -z, so that the
    // planar mapping (over x and y) lies square on it and the others copy it. Small caps close
    // the poles. Every wall point lies within 84 of the centre: the camera (on its sphere of
    // radius 69.3) stays clear of the cushions, and walls crossing its plane project within
    // the rasterizer's 16.16 range.
    ModelObject room;
    room.Name = "Room2";
    const int rows = 12, columns = 8;
    const double radius = 84, depth = 5, polar = 78;
    for (int segment = 0; segment < 5; ++segment) {
        const int first = int(room.Vertices.size());
        for (int i = 0; i <= rows; ++i)
            for (int j = 0; j <= columns; ++j) {
                const double a = double(i) / rows, b = double(j) / columns;
                const double latitude = Radians(-polar + 2 * polar * a);
                const double longitude = Radians(72.0 * segment - 36 + 72 * b);
                const double s1 = std::sin(3 * Pi * a), s2 = std::sin(2 * Pi * b);
                const double r = radius - depth * s1 * s1 * s2 * s2;
                // Longitude 0 faces -z; it turns towards +y.
                const ModelVec dir = {std::sin(latitude), std::cos(latitude) * std::sin(longitude),
                                      -std::cos(latitude) * std::cos(longitude)};
                AddModelVertex(room, dir * r);
            }
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) {
                const int v = first + i * (columns + 1) + j;
                AddFacingQuad(room, v, v + columns + 1, v + columns + 2, v + 1,
                              room.Vertices[std::size_t(v)].P, 1 + segment);
            }
    }
    // Pole caps over the rings of segment edges.
    for (int end = 0; end < 2; ++end) {
        const int ring = int(room.Vertices.size());
        for (int segment = 0; segment < 5; ++segment) {
            const int first =
                segment * (rows + 1) * (columns + 1) + (end == 0 ? 0 : rows * (columns + 1));
            for (int j = 0; j < columns; ++j)
                AddModelVertex(room, room.Vertices[std::size_t(first + j)].P);
        }
        AddFan(room, ring, 5 * columns, {end == 0 ? -radius : radius, 0, 0}, {0, 0, 0}, 6);
    }
    return room;
}

// ---- stone circle (stonhen.ase and naptar.3sb) ----
//
// Scene frame of the stone-circle flight: x, y horizontal, z downwards on screen (heights
// above the ground are negative z); the camera flies at z = -2.1 along a line through the
// centre that turns once about z (CameraOnPath); stones leave gaps where it passes.

namespace {

// The camera's position when it is u units along its line (u = -20 + (T - 15500) / 100, from
// -20 to 16): the line turned about z by (5500 - T) / 10 - 30 degrees.
ModelVec CameraOnPath(double u) {
    const double turn = Radians(-1230 - 10 * u);
    return {u * std::cos(turn), -u * std::sin(turn), -2.1};
}

// True when the camera's path passes within clearance of polar (radius, angle).
bool NearCameraPath(double radius, double angleDegrees, double clearance) {
    const double a = Radians(angleDegrees);
    for (int step = 0; step <= 3600; ++step) {
        const ModelVec c = CameraOnPath(-20 + step * 0.01);
        if (std::hypot(c.X - radius * std::cos(a), c.Y - radius * std::sin(a)) < clearance)
            return true;
    }
    return false;
}

// Stone-henge model: scene units converted to the file (x mirrored, 13 times larger, z up).
constexpr double HengeScale = 13;
ModelVec HengeFile(ModelVec scene) {
    return {-scene.X * HengeScale, scene.Y * HengeScale, scene.Z * HengeScale};
}

// A hewn block standing on the ground: centre of its base at polar (radius, angle), sizes
// along the tangent, the radius and up; it starts buried deep below the base.
void AddHengeBlock(ModelObject& henge, double radius, double angle, double tangential,
                   double radial, double bottom, double top, DatagenRandom& random) {
    const double a = Radians(angle);
    const ModelVec centre = {radius * std::cos(a), radius * std::sin(a), (bottom + top) / 2};
    Frame frame = TurnedFrame(a);
    // Slight lean.
    frame.Axis[2] = Normalised({NextRange(random, -0.03, 0.03), NextRange(random, -0.03, 0.03), 1});
    frame.Axis[0] = Normalised(Cross(frame.Axis[1], frame.Axis[2]));
    frame.Axis[1] = Cross(frame.Axis[2], frame.Axis[0]);
    const double half[3] = {radial / 2, tangential / 2, (top - bottom) / 2};
    // Smooth sides on eight shared corners (one smoothing group), flat caps on corners of
    // their own: the scene's white light comes from below at 45 degrees, so corner normals
    // that leaned upwards with the top would leave even the sides facing it dark; level
    // side normals let the light round the worn edges of every side that faces it.
    ModelObject block;
    auto corner = [&](int k) {
        ModelVec p = centre;
        for (int axis = 0; axis < 3; ++axis)
            p = p + frame.Axis[axis] * ((k >> axis & 1) ? half[axis] : -half[axis]);
        return p;
    };
    for (int k = 0; k < 8; ++k)
        AddModelVertex(block, corner(k));
    for (const BoxSide& side : BoxSides) {
        const int u = (side.Axis + 1) % 3, v = (side.Axis + 2) % 3;
        const int base = side.Sign > 0 ? 1 << side.Axis : 0;
        int index[4] = {base, base | 1 << u, base | 1 << u | 1 << v, base | 1 << v};
        const bool cap = side.Axis == 2;
        if (cap)
            for (int& i : index)
                i = AddModelVertex(block, corner(i));
        AddFacingQuad(block, index[0], index[1], index[2], index[3],
                      frame.Axis[side.Axis] * side.Sign, cap ? 2 + (side.Sign > 0) : 1);
    }
    // Taper the upper corners a little.
    for (ModelVertex& v : block.Vertices)
        if (v.P.Z > centre.Z) {
            const ModelVec axis = {centre.X, centre.Y, v.P.Z};
            v.P = axis + (v.P - axis) * 0.88;
        }
    for (ModelVertex& v : block.Vertices)
        v.P = HengeFile(v.P);
    // The exporter's winding survives the mirror of x only with the order reversed.
    for (ModelFace& f : block.Faces)
        std::swap(f.B, f.C);
    AppendModel(henge, block);
}

} // namespace

ModelObject BuildStoneHengeModel() {
    // A sarsen circle of radius 10 (scene units) with lintels, a horseshoe of five trilithons
    // at radius 5.6 opening towards the camera's path, two fallen stones; stones 4.2 to 6.4
    // high against the camera's eye about 2 above the ground.
    DatagenRandom random = MakeRandom(0x73746F6E68656Eull);
    ModelObject henge;
    henge.Name = "StoneHenge";
    const int uprights = 30;
    std::vector<bool> standing(uprights);
    for (int i = 0; i < uprights; ++i) {
        const double angle = 12.0 * i + 6;
        standing[std::size_t(i)] = !NearCameraPath(10, angle, 1.5);
        if (standing[std::size_t(i)]) AddHengeBlock(henge, 10, angle, 1.15, 0.7, -0.6, 4.2, random);
    }
    for (int i = 0; i < uprights; ++i) {
        const int j = (i + 1) % uprights;
        if (!standing[std::size_t(i)] || !standing[std::size_t(j)]) continue;
        AddHengeBlock(henge, 9.95, 12.0 * i + 12, 2 * 9.95 * std::sin(Radians(6.2)), 0.75, 4.2,
                      4.95, random);
    }
    const double trilithons[5] = {60, 108, 12, 156, 324};
    const double heights[5] = {6.4, 5.8, 5.8, 5.2, 5.2};
    for (int t = 0; t < 5; ++t) {
        const double spread = Radians(4.6) * 180 / Pi;
        AddHengeBlock(henge, 5.6, trilithons[t] - spread, 1.3, 0.95, -0.6, heights[t], random);
        AddHengeBlock(henge, 5.6, trilithons[t] + spread, 1.3, 0.95, -0.6, heights[t], random);
        AddHengeBlock(henge, 5.6, trilithons[t], 3.1, 1.0, heights[t], heights[t] + 0.85, random);
    }
    // Fallen stones lie beside the circle, partly sunk.
    AddHengeBlock(henge, 12.6, 160, 4.0, 1.1, -0.4, 0.45, random);
    AddHengeBlock(henge, 8.0, 300, 3.6, 1.2, -0.4, 0.5, random);
    // The set-up centres the model on its vertex mean: three low broken stones (the 16
    // vertices of a block, its 8 corners and the 4 of each cap, sum to 16 times its centre) bring
    // that mean to the circle's centre, so the circle stays where its gaps meet the camera's path.
    double sx = 0, sy = 0;
    for (const ModelVertex& v : henge.Vertices) {
        sx += -v.P.X / HengeScale;
        sy += v.P.Y / HengeScale;
    }
    const double pull = std::hypot(sx, sy);
    const double toward = std::atan2(-sy, -sx) * 180 / Pi;
    const double spread = 14;
    const double radius = pull / (16 * (1 + 2 * std::cos(Radians(spread))));
    for (int k = -1; k <= 1; ++k)
        AddHengeBlock(henge, radius, toward + spread * k, 1.4, 1.0, -0.3, 0.3, random);
    return henge;
}

double StoneHengeGroundLevel(const ModelObject& henge, ModelVec circleVertex0) {
    // The set-up's steps in floats: the reader gives (-x, y, z - 300); the range centring
    // subtracts m = (P_0 + sum P_i) / (n - 1); then z := -z / 13 - 2.7.
    const int n = int(henge.Vertices.size());
    float sum = float(circleVertex0.Z);
    for (const ModelVertex& v : henge.Vertices)
        sum += float(v.P.Z) - 300.0f;
    const float m = sum / float(n - 1);
    const float base = 0.0f - 300.0f - m;
    return -double(base) / 13 - 2.7;
}

namespace {

double TerrainHeight(double r, double angle, std::uint32_t seed) {
    const ModelVec p = {r * std::cos(angle) * 0.12, r * std::sin(angle) * 0.12, 0.5};
    double h = 0.08 * Fractal3(p, 3, seed);
    if (r > 24) {
        const double t = std::min(1.0, (r - 24) / 34);
        const double s = t * t * (3 - 2 * t);
        h += s * (3.2 +
                  2.6 * Fractal3({std::cos(angle) * 2.2, std::sin(angle) * 2.2, 3.7}, 3, seed + 7));
    }
    return h;
}

struct StoneTableBuilder {
    std::vector<ModelVec>* Vertices;
    std::vector<StoneQuad>* Quads;
};

int AddStoneVertex(StoneTableBuilder& b, ModelVec p) {
    b.Vertices->push_back(p);
    return int(b.Vertices->size()) - 1;
}

// A quad wound so that its normal (B - A) x (C - A) points along outward.
void AddStoneQuad(StoneTableBuilder& b, int p0, int p1, int p2, int p3, ModelVec outward,
                  int texture) {
    const std::vector<ModelVec>& v = *b.Vertices;
    const ModelVec a = v[std::size_t(p0)];
    const ModelVec n = Cross(v[std::size_t(p1)] - a, v[std::size_t(p2)] - a);
    if (Dot(n, outward) < 0)
        b.Quads->push_back({p0, p3, p2, p1, texture});
    else
        b.Quads->push_back({p0, p1, p2, p3, texture});
}

// A block standing on the ground (shared corners: its shading rounds it like worn stone);
// five sides, no bottom. textures: top, the side facing the centre, the other sides. Its
// faces are wound to face into it: so its top, like the ground, faces down towards the
// light beneath, and the sides keep one winding with the top (each edge runs both ways).
void AddStoneBlock(StoneTableBuilder& b, ModelVec base, double angle, double tangential,
                   double radial, double height, double sunk, const int textures[3],
                   DatagenRandom& random) {
    const ModelVec radialAxis = {std::cos(angle), std::sin(angle), 0};
    const ModelVec tangentAxis = {-std::sin(angle), std::cos(angle), 0};
    const ModelVec lean = {NextRange(random, -0.06, 0.06), NextRange(random, -0.06, 0.06), 0};
    int corner[8];
    for (int k = 0; k < 8; ++k) {
        const double sr = (k & 1) ? 0.5 : -0.5, st = (k & 2) ? 0.5 : -0.5;
        const bool top = (k & 4) != 0;
        const double shrink = top ? 0.85 : 1.0;
        ModelVec p =
            base + radialAxis * (sr * radial * shrink) + tangentAxis * (st * tangential * shrink);
        p.Z += top ? -height : sunk;
        if (top) p = p + lean * height;
        corner[k] = AddStoneVertex(b, p);
    }
    const ModelVec centre = base + ModelVec{0, 0, -height / 2};
    auto side = [&](int a0, int a1, int a2, int a3, int texture) {
        const std::vector<ModelVec>& v = *b.Vertices;
        const ModelVec mid = (v[std::size_t(corner[a0])] + v[std::size_t(corner[a1])] +
                              v[std::size_t(corner[a2])] + v[std::size_t(corner[a3])]) *
                             0.25;
        AddStoneQuad(b, corner[a0], corner[a1], corner[a2], corner[a3], centre - mid, texture);
    };
    side(4, 5, 7, 6, textures[0]); // top
    side(0, 2, 6, 4, textures[1]); // facing the centre (radial -)
    side(1, 3, 7, 5, textures[2]); // facing out
    side(0, 1, 5, 4, textures[2]);
    side(2, 3, 7, 6, textures[2]);
}

} // namespace

// Texture numbers of the 3SB quads (slot 11 + number).
enum StoneTexture {
    TexStone2 = 0,
    TexGrass = 1,
    TexStone = 2,
    TexRunes = 3,
    TexNew1 = 4,
    TexNew2 = 5,
    TexNew3 = 6
};

const FaceRun StoneCircleFlipRuns[11] = {{568, 757},   {686, 687},   {830, 831},  {902, 903},
                                         {914, 915},   {916, 967},   {926, 927},  {976, 985},
                                         {1058, 1111}, {1070, 1071}, {1130, 1191}};

void BuildStoneCircleTable(double groundLevel, std::vector<ModelVec>& vertices,
                           std::vector<StoneQuad>& quads) {
    // Ground: a polar grid to radius 62 rising into hills beyond 24; an altar at the centre
    // (0.7 high, under the camera's eye), a calendar ring of 24 slabs, 18 rune stones at
    // radius 15.5 with gaps where the camera passes, four outlying stones.
    DatagenRandom random = MakeRandom(0x6E6170746172ull);
    vertices.clear();
    quads.clear();
    StoneTableBuilder b = {&vertices, &quads};
    const std::uint32_t seed = 0x3A5B;
    const int sectors = 32;
    const double radii[] = {0.95, 2.0, 3.6, 5.0, 7.0, 9.0, 11.5, 14, 17, 21, 26, 32, 40, 50, 62};
    const int rings = int(sizeof radii / sizeof radii[0]);
    const int centre = AddStoneVertex(b, {0, 0, groundLevel - TerrainHeight(0, 0, seed)});
    for (int i = 0; i < rings; ++i)
        for (int s = 0; s < sectors; ++s) {
            const double a = 2 * Pi * s / sectors;
            const double h = TerrainHeight(radii[i], a, seed);
            AddStoneVertex(b, {radii[i] * std::cos(a), radii[i] * std::sin(a), groundLevel - h});
        }
    // The ground is wound to face down (+z), towards the scene's white light, which comes
    // from below at 45 degrees: nothing is culled, so the winding only chooses the light.
    // Facing up, the ground would get a quarter of the axis lights alone and stay nearly
    // black; facing the light, level ground takes 244 of 255 and the hills shade by slope.
    const ModelVec lit = {0, 0, 1};
    auto ring = [&](int i, int s) { return 1 + i * sectors + (s % sectors); };
    for (int s = 0; s < sectors; s += 2)
        AddStoneQuad(b, centre, ring(0, s), ring(0, s + 1), ring(0, s + 2), lit, TexGrass);
    for (int i = 0; i + 1 < rings; ++i)
        for (int s = 0; s < sectors; ++s)
            AddStoneQuad(b, ring(i, s), ring(i, s + 1), ring(i + 1, s + 1), ring(i + 1, s), lit,
                         TexGrass);

    const int altar[3] = {TexRunes, TexStone, TexStone};
    AddStoneBlock(b, {0, 0, groundLevel}, 0.3, 1.8, 0.9, 0.7, 0.3, altar, random);
    // The calendar slabs are seen small and at a grazing angle: mossy tops of the grass
    // texture, whose broad patches keep still where the joints of flagstones or finer
    // patterns would crawl, and weathered sides.
    for (int k = 0; k < 24; ++k) {
        const double a = Radians(15.0 * k + 7.5);
        const int slab[3] = {TexGrass, TexStone2, TexStone2};
        AddStoneBlock(b, {2.5 * std::cos(a), 2.5 * std::sin(a), groundLevel}, a,
                      2 * 2.5 * std::sin(Radians(5.6)), 1.5, 0.14, 0.2, slab, random);
    }
    for (int k = 0; k < 20; ++k) {
        const double angle = 18.0 * k + 9;
        if (NearCameraPath(15.5, angle, 1.5)) continue;
        const double a = Radians(angle);
        const int rune[3] = {TexStone, TexRunes, TexStone2};
        AddStoneBlock(b, {15.5 * std::cos(a), 15.5 * std::sin(a), groundLevel}, a,
                      NextRange(random, 1.1, 1.4), 0.55, NextRange(random, 2.1, 2.7), 0.5, rune,
                      random);
    }
    const double outliers[4][2] = {{27, 40}, {24, 118}, {29, 205}, {25, 300}};
    for (const auto& o : outliers) {
        const double a = Radians(o[1]);
        const int far[3] = {TexStone, TexStone, TexStone};
        const ModelVec base = {o[0] * std::cos(a), o[0] * std::sin(a),
                               groundLevel - TerrainHeight(o[0], a, seed)};
        AddStoneBlock(b, base, a, 1.5, 1.0, 3.0, 0.6, far, random);
    }
    // Faces flipped an odd number of times by the set-up's table are stored the other way
    // round, so that the table turns them back.
    std::vector<int> flips(quads.size() * 2, 0);
    for (const FaceRun& run : StoneCircleFlipRuns)
        for (int f = run.First; f <= run.Last && f < int(flips.size()); ++f)
            ++flips[std::size_t(f)];
    for (std::size_t j = 0; j < quads.size(); ++j)
        if (flips[2 * j] % 2 == 1) {
            StoneQuad& q = quads[j];
            // Stored as (a, d, c, b): its faces (a, d, c), (a, c, b) flip to (d, a, c) and
            // (c, a, b), the outward triangles (a, c, d) and (a, b, c) again.
            std::swap(q.B, q.D);
        }
}

// ---- PDO models ----

namespace {

// A lofted body: rings of points (stations along y); ring k has n + 1 vertices (the last
// repeats the first for the texture seam). Faces point away from the axis.
void AddLoft(ModelObject& object, const std::vector<std::vector<ModelVec>>& stations, double uScale,
             double vScale, double y0, int texture) {
    std::vector<int> first;
    for (const std::vector<ModelVec>& ring : stations) {
        first.push_back(int(object.Vertices.size()));
        for (std::size_t s = 0; s <= ring.size(); ++s) {
            const ModelVec p = ring[s % ring.size()];
            AddModelVertex(object, p, (p.Y - y0) * uScale, double(s) / ring.size() * vScale);
        }
    }
    for (std::size_t k = 0; k + 1 < stations.size(); ++k) {
        const std::size_t n = stations[k].size();
        ModelVec axis = {0, 0, 0};
        for (const ModelVec& p : stations[k])
            axis = axis + p;
        axis = axis * (1.0 / n);
        for (std::size_t s = 0; s < n; ++s) {
            const int a = first[k] + int(s), b = a + 1, c = first[k + 1] + int(s) + 1,
                      d = first[k + 1] + int(s);
            ModelVec out = object.Vertices[std::size_t(a)].P - axis;
            out.Y = 0;
            AddFacingQuad(object, a, b, c, d, out, 0, texture);
        }
    }
}

// A flat part from a polygon of points with its own vertices (planar u, v from x, y).
void AddPanel(ModelObject& object, const std::vector<ModelVec>& polygon, ModelVec outward,
              int texture) {
    std::vector<int> index;
    for (const ModelVec& p : polygon)
        index.push_back(AddModelVertex(object, p, (p.X + 6.5) / 13 * 1.9, (p.Y + 8) / 16 * 1.9));
    for (std::size_t k = 1; k + 1 < index.size(); ++k) {
        const ModelVec a = polygon[0], b = polygon[k], c = polygon[k + 1];
        if (Dot(Cross(b - a, c - a), outward) < 0)
            AddModelTriangle(object, index[0], index[k + 1], index[k], 0, texture);
        else
            AddModelTriangle(object, index[0], index[k], index[k + 1], 0, texture);
    }
}

// A cone from a ring (its points in order round the axis) to tip, with vertices of its own:
// the ring at texture u = ringU, spread over v 0..vScale, the tip at u = tipU; faces wound
// away from the ring's centre.
void AddCone(ModelObject& object, const std::vector<ModelVec>& ring, ModelVec tip, double ringU,
             double tipU, double vScale, int texture) {
    const int n = int(ring.size());
    ModelVec centre = {0, 0, 0};
    for (const ModelVec& p : ring)
        centre = centre + p;
    centre = centre * (1.0 / n);
    const int apex = AddModelVertex(object, tip, tipU, 0.5 * vScale);
    const int first = int(object.Vertices.size());
    for (int s = 0; s < n; ++s)
        AddModelVertex(object, ring[std::size_t(s)], ringU, double(s) / n * vScale);
    for (int s = 0; s < n; ++s) {
        const int a = first + s, b = first + (s + 1) % n;
        const ModelVec pa = object.Vertices[std::size_t(a)].P,
                       pb = object.Vertices[std::size_t(b)].P;
        ModelVec out = (pa + pb) * 0.5 - centre;
        out.Y = 0;
        if (Dot(Cross(pb - pa, tip - pa), out) < 0)
            AddModelTriangle(object, a, apex, b, 0, texture);
        else
            AddModelTriangle(object, a, b, apex, 0, texture);
    }
}

std::vector<ModelVec> Section(double y, double width, double top, double bottom, int n) {
    std::vector<ModelVec> ring;
    for (int s = 0; s < n; ++s) {
        const double a = 2 * Pi * s / n;
        const double c = std::cos(a), sn = std::sin(a);
        // A squarish section: |c|^0.7 keeps the sides flat.
        const double x = width * (c < 0 ? -1 : 1) * std::pow(std::fabs(c), 0.7);
        const double z = (sn > 0 ? top : bottom) * (sn < 0 ? -1 : 1) * std::pow(std::fabs(sn), 0.7);
        ring.push_back({x, y, z});
    }
    return ring;
}

} // namespace

ModelObject BuildFighterModel() {
    // A fighter built 16 units long (nose towards -y, wings along x, top +z), scaled by
    // 1.3: 21 units, about 100 pixels long where it crosses the middle of the fly-by (140 / 27
    // pixels per unit).
    // Hull and wings from texture slot 19, canopy, intakes and nozzles from slot 20.
    constexpr int Hull = 19, Detail = 20;
    ModelObject ship;
    ship.Name = "Fighter";
    const int n = 12;
    const double stations[][4] = {{-6.6, 0.45, 0.4, 0.3},  {-4.6, 0.9, 0.75, 0.5},
                                  {-2.2, 1.2, 1.25, 0.65}, {0.8, 1.35, 1.05, 0.72},
                                  {4.4, 1.25, 0.85, 0.68}, {7.4, 1.0, 0.7, 0.55}};
    std::vector<std::vector<ModelVec>> rings;
    for (const auto& s : stations)
        rings.push_back(Section(s[0], s[1], s[2], s[3], n));
    AddLoft(ship, rings, 1.9 / 16, 1.9, -8, Hull);
    // Nose cone to the tip at y = -8.
    AddCone(ship, rings.front(), {0, -8, 0.05}, 1.4 * 1.9 / 16, 0, 1.9, Hull);
    // A short tail cone over the nozzle: a flat plate at the back would face the camera
    // unlit for most of the fly-by.
    AddCone(ship, rings.back(), {0, 8.6, 0.1}, (7.4 + 8) * 1.9 / 16, (8.6 + 8) * 1.9 / 16, 1.9,
            Detail);
    // Canopy: a raised glass wedge over the front of the hull.
    AddPanel(ship,
             {{-0.55, -4.4, 0.78},
              {0.55, -4.4, 0.78},
              {0.75, -1.2, 1.32},
              {0, -0.2, 1.45},
              {-0.75, -1.2, 1.32}},
             {0, 0, 1}, Detail);
    // Delta wings with a ridge, sharp leading and trailing edges, tips slightly down.
    for (int side = -1; side <= 1; side += 2) {
        const double sx = side;
        const ModelVec rootLead = {sx * 1.15, -2.6, 0.0}, rootTrail = {sx * 1.15, 6.6, 0.0};
        const ModelVec tipLead = {sx * 6.3, 4.2, -0.45}, tipTrail = {sx * 6.3, 6.7, -0.45};
        const ModelVec rootRidgeTop = {sx * 1.15, 2.6, 0.32}, tipRidgeTop = {sx * 6.3, 5.5, -0.36};
        const ModelVec rootRidgeBottom = {sx * 1.15, 2.6, -0.2},
                       tipRidgeBottom = {sx * 6.3, 5.5, -0.52};
        const ModelVec up = {sx * 0.1, 0, 1}, down = {sx * 0.1, 0, -1};
        AddPanel(ship, {rootLead, rootRidgeTop, tipRidgeTop, tipLead}, up + ModelVec{0, -0.3, 0},
                 Hull);
        AddPanel(ship, {rootRidgeTop, rootTrail, tipTrail, tipRidgeTop}, up + ModelVec{0, 0.3, 0},
                 Hull);
        AddPanel(ship, {rootLead, rootRidgeBottom, tipRidgeBottom, tipLead}, down, Hull);
        AddPanel(ship, {rootRidgeBottom, rootTrail, tipTrail, tipRidgeBottom}, down, Hull);
        AddPanel(ship, {tipLead, tipRidgeTop, tipTrail, tipRidgeBottom}, {sx, 0, 0}, Detail);
        AddPanel(ship, {rootTrail, rootRidgeTop, rootRidgeBottom}, {0, 1, 0}, Hull);
        // Tail fins canted outwards by 45 degrees, two faces back to back: the light comes
        // from the side of the flight, so an upright fin would show the camera a dark face.
        const ModelVec f0 = {sx * 0.75, 3.6, 0.8}, f1 = {sx * 0.75, 7.4, 0.72};
        const ModelVec f2 = {sx * 2.7, 7.9, 2.6}, f3 = {sx * 2.55, 6.2, 2.6};
        const ModelVec thick = {0, 0, 0.07};
        AddPanel(ship, {f0 + thick, f1 + thick, f2 + thick, f3 + thick}, {-sx, 0, 1}, Hull);
        AddPanel(ship, {f0 - thick, f1 - thick, f2 - thick, f3 - thick}, {sx, 0, -1}, Hull);
        // Engine pod under the wing root, with its intake and nozzle.
        std::vector<std::vector<ModelVec>> pod;
        const double podStations[][2] = {{0.6, 0.3}, {1.6, 0.58}, {6.0, 0.6}, {7.9, 0.5}};
        for (const auto& ps : podStations) {
            std::vector<ModelVec> r = Section(ps[0], ps[1], ps[1], ps[1], 8);
            for (ModelVec& p : r)
                p = p + ModelVec{sx * 2.5, 0, -0.55};
            pod.push_back(r);
        }
        AddLoft(ship, pod, 1.9 / 16, 1.9, -8, Hull);
        AddPanel(ship, pod.front(), {0, -1, 0}, Detail);
        AddCone(ship, pod.back(), {sx * 2.5, 8.7, -0.55}, (7.9 + 8) * 1.9 / 16,
                (8.7 + 8) * 1.9 / 16, 1.9, Detail);
    }
    // Stored half a turn about its length (top towards -z): the fly-by's turn shows the
    // camera the file's +z side, and its light falls on that side, so the camera sees the
    // lit belly with its engine pods rather than a top half in shadow.
    for (ModelVertex& v : ship.Vertices)
        v.P = ModelVec{-v.P.X, v.P.Y, -v.P.Z} * 1.3;
    // The demo keeps depth in 8 bits and lets a later face win a tie, so the thin wings'
    // undersides (unlit in the fly-by) would show through their lit tops in patches: the
    // faces are stored from the most downward-facing to the most upward-facing.
    std::stable_sort(ship.Faces.begin(), ship.Faces.end(),
                     [&](const ModelFace& a, const ModelFace& b) {
                         return ModelFaceNormal(ship, a).Z < ModelFaceNormal(ship, b).Z;
                     });
    return ship;
}

ModelObject BuildRockModel() {
    // A rough rock about 11 units in radius (12 x 12 points on each side of a cube blown up
    // to a sphere, 864 vertices): 60 / 27 pixels per unit at 10 units before the camera.
    // Every side shows the whole texture of slot 20 (u, v 0..1.98).
    constexpr int Points = 12;
    ModelObject rock;
    rock.Name = "Rock";
    for (const BoxSide& side : BoxSides) {
        const int first = int(rock.Vertices.size());
        const int k = side.Axis;
        int u = (k + 1) % 3, v = (k + 2) % 3;
        if (side.Sign < 0) std::swap(u, v);
        for (int i = 0; i < Points; ++i)
            for (int j = 0; j < Points; ++j) {
                double d[3];
                d[k] = side.Sign;
                d[u] = -1 + 2.0 * i / (Points - 1);
                d[v] = -1 + 2.0 * j / (Points - 1);
                const ModelVec dir = Normalised({d[0], d[1], d[2]});
                const double bump = Fractal3(dir * 1.6, 4, 0x524F);
                const double crag = Fractal3(dir * 4.1 + ModelVec{5, 1, 3}, 2, 0x5241);
                const double r = 11 * (1 + 0.28 * bump + 0.07 * crag);
                const ModelVec p = {dir.X * r * 1.15, dir.Y * r * 0.95, dir.Z * r * 0.8};
                AddModelVertex(rock, p, 1.98 * i / (Points - 1), 1.98 * j / (Points - 1));
            }
        for (int i = 0; i + 1 < Points; ++i)
            for (int j = 0; j + 1 < Points; ++j) {
                const int a = first + i * Points + j;
                const ModelVec out = rock.Vertices[std::size_t(a)].P;
                AddFacingQuad(rock, a, a + Points, a + Points + 1, a + 1, out, 0, 20);
            }
    }
    return rock;
}
