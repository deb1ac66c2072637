// meshtext.cpp - 3D letters: DejaVu Sans Bold outlines (FreeType), flattened to polylines of
// a chosen number of points, caps triangulated by the GLU tessellator, walls extruded.
//
// Glyph coordinates are font units (the em square is units_per_em, y up); a letter's model
// coordinates are x = (pen + glyph x) * scale, z = glyph y * scale, and y the extrusion depth.
#include <GL/glu.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "datagen.h"
#include "meshes.h"

namespace {

struct Point2 {
    double X, Y;
};

// One piece of an outline: a line (Kind 1), a quadratic (2) or a cubic (3) curve from P[0].
struct OutlinePiece {
    int Kind;
    Point2 P[4];
    int Steps; // segments it is flattened into
};

struct Outline {
    std::vector<std::vector<OutlinePiece>> Contours;
    Point2 Current;
};

Point2 ToPoint(const FT_Vector* v) {
    return {double(v->x), double(v->y)};
}

int MoveTo(const FT_Vector* to, void* user) {
    Outline& outline = *static_cast<Outline*>(user);
    outline.Contours.emplace_back();
    outline.Current = ToPoint(to);
    return 0;
}

int LineTo(const FT_Vector* to, void* user) {
    Outline& outline = *static_cast<Outline*>(user);
    outline.Contours.back().push_back({1, {outline.Current, ToPoint(to)}, 1});
    outline.Current = ToPoint(to);
    return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    Outline& outline = *static_cast<Outline*>(user);
    outline.Contours.back().push_back({2, {outline.Current, ToPoint(control), ToPoint(to)}, 1});
    outline.Current = ToPoint(to);
    return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    Outline& outline = *static_cast<Outline*>(user);
    outline.Contours.back().push_back(
        {3, {outline.Current, ToPoint(c1), ToPoint(c2), ToPoint(to)}, 1});
    outline.Current = ToPoint(to);
    return 0;
}

Point2 PieceAt(const OutlinePiece& piece, double t) {
    const double s = 1 - t;
    const Point2* p = piece.P;
    switch (piece.Kind) {
    case 2:
        return {s * s * p[0].X + 2 * s * t * p[1].X + t * t * p[2].X,
                s * s * p[0].Y + 2 * s * t * p[1].Y + t * t * p[2].Y};
    case 3:
        return {s * s * s * p[0].X + 3 * s * s * t * p[1].X + 3 * s * t * t * p[2].X +
                    t * t * t * p[3].X,
                s * s * s * p[0].Y + 3 * s * s * t * p[1].Y + 3 * s * t * t * p[2].Y +
                    t * t * t * p[3].Y};
    default:
        return {s * p[0].X + t * p[1].X, s * p[0].Y + t * p[1].Y};
    }
}

double PieceLength(const OutlinePiece& piece) {
    double length = 0;
    Point2 previous = piece.P[0];
    for (int i = 1; i <= 16; ++i) {
        const Point2 p = PieceAt(piece, i / 16.0);
        length += std::hypot(p.X - previous.X, p.Y - previous.Y);
        previous = p;
    }
    return length;
}

// Chooses Steps for every piece of the outline: either exactly total points in all (greedy:
// the piece with the longest segments gets one more; straight lines count half as long, so
// curves are refined first), or, with total <= 0, one point per spacing along each curve.
bool ChooseSteps(Outline& outline, int total, double spacing) {
    std::vector<OutlinePiece*> pieces;
    std::vector<double> lengths;
    for (auto& contour : outline.Contours)
        for (OutlinePiece& piece : contour) {
            pieces.push_back(&piece);
            lengths.push_back(PieceLength(piece) * (piece.Kind == 1 ? 0.5 : 1.0));
        }
    if (total <= 0) {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            pieces[i]->Steps =
                pieces[i]->Kind == 1 ? 1 : std::max(1, int(std::lround(lengths[i] / spacing)));
        return true;
    }
    if (int(pieces.size()) > total) return false;
    for (int count = int(pieces.size()); count < total; ++count) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < pieces.size(); ++i)
            if (lengths[i] / pieces[i]->Steps > lengths[best] / pieces[best]->Steps) best = i;
        ++pieces[best]->Steps;
    }
    return true;
}

double SignedArea(const std::vector<Point2>& polygon) {
    double area = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point2& a = polygon[i];
        const Point2& b = polygon[(i + 1) % polygon.size()];
        area += a.X * b.Y - b.X * a.Y;
    }
    return area / 2;
}

bool Inside(const std::vector<Point2>& polygon, Point2 p) {
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point2& a = polygon[i];
        const Point2& b = polygon[j];
        if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < (b.X - a.X) * (p.Y - a.Y) / (b.Y - a.Y) + a.X)
            inside = !inside;
    }
    return inside;
}

// Flattened contours, outer ones counter-clockwise and holes clockwise, so that the letter's
// material lies to the left of every contour's direction.
std::vector<std::vector<Point2>> Flatten(const Outline& outline) {
    std::vector<std::vector<Point2>> polygons;
    for (const auto& contour : outline.Contours) {
        std::vector<Point2> polygon;
        for (const OutlinePiece& piece : contour)
            for (int s = 0; s < piece.Steps; ++s)
                polygon.push_back(PieceAt(piece, double(s) / piece.Steps));
        if (polygon.size() >= 3) polygons.push_back(polygon);
    }
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        int depth = 0;
        for (std::size_t j = 0; j < polygons.size(); ++j)
            if (j != i && Inside(polygons[j], polygons[i][0])) ++depth;
        const bool hole = depth % 2 == 1;
        if ((SignedArea(polygons[i]) > 0) == hole)
            std::reverse(polygons[i].begin(), polygons[i].end());
    }
    return polygons;
}

// ---- cap triangulation ----

struct Tessellation {
    std::vector<Point2>* Points; // the letter's outline points; combined points are appended
    std::vector<int> Corners;    // triangles, three point indices each
    std::vector<int> Pending;
    bool Failed;
};

void TessBegin(GLenum, void*) {}
void TessEdgeFlag(GLboolean, void*) {} // its presence makes GLU emit plain triangles
void TessEnd(void*) {}

void TessVertex(void* vertexData, void* polygonData) {
    Tessellation& t = *static_cast<Tessellation*>(polygonData);
    t.Corners.push_back(int(reinterpret_cast<std::intptr_t>(vertexData)));
}

void TessCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* polygonData) {
    Tessellation& t = *static_cast<Tessellation*>(polygonData);
    t.Points->push_back({coords[0], coords[1]});
    *out = reinterpret_cast<void*>(std::intptr_t(t.Points->size() - 1));
}

void TessError(GLenum, void* polygonData) {
    static_cast<Tessellation*>(polygonData)->Failed = true;
}

template <typename F> _GLUfuncptr Callback(F* function) {
    return reinterpret_cast<_GLUfuncptr>(reinterpret_cast<void (*)()>(function));
}

// Triangles of the region inside the contours (nonzero winding), each counter-clockwise.
bool TriangulateCaps(const std::vector<std::vector<int>>& contours, std::vector<Point2>& points,
                     std::vector<int>& triangles) {
    std::vector<std::array<GLdouble, 3>> coords(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        coords[i] = {points[i].X, points[i].Y, 0};
    Tessellation t = {&points, {}, {}, false};
    GLUtesselator* tess = gluNewTess();
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, Callback(TessBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, Callback(TessVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, Callback(TessEnd));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, Callback(TessEdgeFlag));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, Callback(TessCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, Callback(TessError));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess, 0, 0, 1);
    gluTessBeginPolygon(tess, &t);
    for (const std::vector<int>& contour : contours) {
        gluTessBeginContour(tess);
        for (int i : contour)
            gluTessVertex(tess, coords[std::size_t(i)].data(),
                          reinterpret_cast<void*>(std::intptr_t(i)));
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    if (t.Failed || t.Corners.size() % 3 != 0) return false;
    for (std::size_t i = 0; i < t.Corners.size(); i += 3) {
        const Point2 a = points[std::size_t(t.Corners[i])],
                     b = points[std::size_t(t.Corners[i + 1])],
                     c = points[std::size_t(t.Corners[i + 2])];
        if ((b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X) < 0)
            std::swap(t.Corners[i + 1], t.Corners[i + 2]);
    }
    triangles = t.Corners;
    return true;
}

// ---- extrusion ----

constexpr double CornerCosine = 0.82; // walls turning by more than ~35 degrees get a crease

struct LetterShape {
    std::vector<Point2> Points;             // model x, z
    std::vector<std::vector<int>> Contours; // indices into Points
};

// Front y of a point at model (x, z); the back is Depth further.
double FrontY(const LetterStyle& style, double x, double z, double halfWidth) {
    const double r = halfWidth > 0 ? x / halfWidth : 0;
    return -style.Depth / 2 + style.BendDepth * r * r + style.Slant * z;
}

// Each point of a contour moved by distance into the letter (material on the left of the
// contour's direction), along the mitre of its two edges (the mitre capped at 3 times).
std::vector<Point2> Inset(const std::vector<Point2>& points,
                          const std::vector<std::vector<int>>& contours, double distance) {
    std::vector<Point2> inset = points;
    for (const std::vector<int>& contour : contours) {
        const std::size_t m = contour.size();
        for (std::size_t k = 0; k < m; ++k) {
            const Point2 p = points[std::size_t(contour[(k + m - 1) % m])];
            const Point2 q = points[std::size_t(contour[k])];
            const Point2 r = points[std::size_t(contour[(k + 1) % m])];
            const double l1 = std::hypot(q.X - p.X, q.Y - p.Y),
                         l2 = std::hypot(r.X - q.X, r.Y - q.Y);
            const Point2 n1 = {-(q.Y - p.Y) / l1, (q.X - p.X) / l1};
            const Point2 n2 = {-(r.Y - q.Y) / l2, (r.X - q.X) / l2};
            const double mx = n1.X + n2.X, my = n1.Y + n2.Y, ml = std::hypot(mx, my);
            const double along = ml > 1e-9 ? std::max(1.0 / 3, (mx * n1.X + my * n1.Y) / ml) : 1;
            const double scale = ml > 1e-9 ? distance / along / ml : 0;
            inset[std::size_t(contour[k])] = {q.X + mx * scale, q.Y + my * scale};
        }
    }
    return inset;
}

// A band around one contour between ring a and ring b (3D positions of every point of the
// contour, a on the front side): quads a_k, b_k, b_k+1, a_k+1, which face outwards for the
// contour's orientation. With creases, points where the outline turns sharply get
// vertices of their own on either side.
void AddBand(ModelObject& object, const std::vector<ModelVec>& a, const std::vector<ModelVec>& b,
             const std::vector<bool>& crease, int smoothing) {
    const std::size_t m = a.size();
    std::vector<int> in(m), out(m); // the pair (a, b) used by the edge ending / starting here
    for (std::size_t k = 0; k < m; ++k) {
        in[k] = AddModelVertex(object, a[k]);
        AddModelVertex(object, b[k]);
        out[k] = in[k];
        if (crease[k]) {
            out[k] = AddModelVertex(object, a[k]);
            AddModelVertex(object, b[k]);
        }
    }
    for (std::size_t k = 0; k < m; ++k) {
        const int i = out[k], j = in[(k + 1) % m];
        AddModelQuad(object, i, i + 1, j + 1, j, smoothing);
    }
}

bool ExtrudeLetter(const LetterShape& shape, const LetterStyle& style, double halfWidth,
                   ModelObject& object) {
    const double bevel = style.SplitCorners ? style.Bevel : 0;
    std::vector<Point2> points =
        bevel > 0 ? Inset(shape.Points, shape.Contours, bevel) : shape.Points;
    std::vector<int> triangles;
    if (!TriangulateCaps(shape.Contours, points, triangles)) return false;
    const int n = int(points.size());
    auto at = [&](Point2 p, double depth) {
        return ModelVec{p.X, FrontY(style, p.X, p.Y, halfWidth) + depth, p.Y};
    };
    // Cap vertices: front ring 0..n-1, back ring n..2n-1 (inset by the bevel).
    for (int i = 0; i < n; ++i)
        AddModelVertex(object, at(points[std::size_t(i)], 0));
    for (int i = 0; i < n; ++i)
        AddModelVertex(object, at(points[std::size_t(i)], style.Depth));
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
        const int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        AddModelTriangle(object, a, b, c, 1);
        AddModelTriangle(object, n + a, n + c, n + b, 2);
    }
    if (!style.SplitCorners) {
        // Walls on the cap rings: edge i -> j (material on its left) is Fi, Bi, Bj, Fj.
        for (const std::vector<int>& contour : shape.Contours)
            for (std::size_t k = 0; k < contour.size(); ++k) {
                const int i = contour[k], j = contour[(k + 1) % contour.size()];
                AddModelQuad(object, i, i + n, j + n, j, 3);
            }
        return true;
    }
    // Bevels and walls with vertices of their own, creased where the outline turns sharply.
    for (const std::vector<int>& contour : shape.Contours) {
        const std::size_t m = contour.size();
        std::vector<bool> crease(m);
        std::vector<ModelVec> insetFront(m), outerFront(m), outerBack(m), insetBack(m);
        for (std::size_t k = 0; k < m; ++k) {
            const Point2 p = shape.Points[std::size_t(contour[(k + m - 1) % m])];
            const Point2 q = shape.Points[std::size_t(contour[k])];
            const Point2 r = shape.Points[std::size_t(contour[(k + 1) % m])];
            const double ax = q.X - p.X, ay = q.Y - p.Y, bx = r.X - q.X, by = r.Y - q.Y;
            crease[k] =
                (ax * bx + ay * by) / (std::hypot(ax, ay) * std::hypot(bx, by)) < CornerCosine;
            insetFront[k] = at(points[std::size_t(contour[k])], 0);
            insetBack[k] = at(points[std::size_t(contour[k])], style.Depth);
            outerFront[k] = at(q, bevel);
            outerBack[k] = at(q, style.Depth - bevel);
        }
        if (bevel > 0) AddBand(object, insetFront, outerFront, crease, 4);
        AddBand(object, outerFront, outerBack, crease, 3);
        if (bevel > 0) AddBand(object, outerBack, insetBack, crease, 5);
    }
    // Where the inset folds over itself (points closer together than the bevel at a hollow
    // corner), the tessellator leaves cap points out.
    if (bevel > 0) RemoveUnusedVertices(object);
    return true;
}

} // namespace

bool BuildLettering(const std::string& text, const LetterStyle& style,
                    const std::vector<int>& points, std::vector<ModelObject>& letters) {
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "datagen: FreeType does not start\n");
        return false;
    }
    FT_Face face;
    if (FT_New_Face(library, DatagenFontPath, 0, &face) != 0) {
        std::fprintf(stderr, "datagen: cannot read the font %s (%s)\n", DatagenFontPath,
                     DatagenFontPackages);
        FT_Done_FreeType(library);
        return false;
    }
    const double scale = style.Height / face->units_per_EM;
    std::vector<LetterShape> shapes;
    std::vector<char> names;
    double pen = 0;
    FT_UInt previous = 0;
    bool ok = true;
    for (std::size_t i = 0; i < text.size() && ok; ++i) {
        const FT_UInt glyph =
            FT_Get_Char_Index(face, FT_ULong(static_cast<unsigned char>(text[i])));
        if (previous != 0 && FT_HAS_KERNING(face)) {
            FT_Vector kerning;
            if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNSCALED, &kerning) == 0)
                pen += double(kerning.x);
        }
        previous = glyph;
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            ok = false;
            break;
        }
        if (text[i] != ' ') {
            Outline outline = {};
            FT_Outline_Funcs funcs = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &outline);
            for (auto& contour : outline.Contours) {
                if (contour.empty()) continue;
                const Point2 first = contour.front().P[0];
                const OutlinePiece& last = contour.back();
                const Point2 end = last.P[last.Kind];
                if (end.X != first.X || end.Y != first.Y) contour.push_back({1, {end, first}, 1});
            }
            const int wanted = i < points.size() ? points[i] : 0;
            if (!ChooseSteps(outline, wanted, style.PointSpacing / scale)) {
                std::size_t pieces = 0;
                for (const auto& contour : outline.Contours)
                    pieces += contour.size();
                std::fprintf(stderr, "datagen: '%c' cannot have %d outline points (at least %zu)\n",
                             text[i], wanted, pieces);
                ok = false;
                break;
            }
            LetterShape shape;
            for (const std::vector<Point2>& polygon : Flatten(outline)) {
                std::vector<int> contour;
                for (const Point2& p : polygon) {
                    contour.push_back(int(shape.Points.size()));
                    shape.Points.push_back({(pen + p.X) * scale, p.Y * scale});
                }
                shape.Contours.push_back(contour);
            }
            shapes.push_back(shape);
            names.push_back(text[i]);
        }
        pen += double(face->glyph->advance.x) + style.Tracking / scale;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok || shapes.empty()) return false;

    // Centre the lettering on its bounding box.
    double minX = 1e30, maxX = -1e30, minZ = 1e30, maxZ = -1e30;
    for (const LetterShape& shape : shapes)
        for (const Point2& p : shape.Points) {
            minX = std::min(minX, p.X);
            maxX = std::max(maxX, p.X);
            minZ = std::min(minZ, p.Y);
            maxZ = std::max(maxZ, p.Y);
        }
    const double cx = (minX + maxX) / 2, cz = (minZ + maxZ) / 2;
    const double halfWidth = (maxX - minX) / 2;
    letters.clear();
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        for (Point2& p : shapes[s].Points) {
            p.X -= cx;
            p.Y -= cz;
        }
        ModelObject object;
        object.Name = std::string("Letter_") + names[s];
        if (!ExtrudeLetter(shapes[s], style, halfWidth, object)) {
            std::fprintf(stderr, "datagen: the tessellator rejects '%c'\n", names[s]);
            return false;
        }
        letters.push_back(object);
    }
    return true;
}
