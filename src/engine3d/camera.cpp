// camera.cpp - camera matrices, projection with near-plane clipping, rotations.
#include "engine3d/camera.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine3d/fixedmath.h"
#include "toolkit2d/angles.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

CameraRecord Camera;

namespace {

struct Vec3d {
    double x, y, z;
};

Vec3d Cross(const Vec3d& a, const Vec3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Unit vector along v; a zero vector stays zero.
Vec3d Normalized(const Vec3d& v) {
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0) {
        return v;
    }
    return {v.x / length, v.y / length, v.z / length};
}

void BuildCamera(double width, double height, const Vec3d& eye, const Vec3d& forward,
                 const Vec3d& up, const Vec3d& eyeOffset, double planeWidth, double planeHeight,
                 double nearZ, double farZ) {
    const Vec3d f = Normalized(forward);
    const Vec3d s = Normalized(Cross(f, up));
    const Vec3d u = Cross(s, f);
    Matrix4 c;
    MatrixIdentity(c);
    const Vec3d columns[4] = {s, u, f, eye};
    for (int k = 0; k < 4; ++k) {
        c.m[0][k] = columns[k].x;
        c.m[1][k] = columns[k].y;
        c.m[2][k] = columns[k].z;
    }
    const Matrix4 r = MatrixInvert(c);
    MatrixMultiply(Camera.ViewMatrix, r, MatrixTranslate(-eyeOffset.x, -eyeOffset.y, -eyeOffset.z));

    const double a = -2 * eyeOffset.z / (planeWidth * farZ);
    const double b = -2 * eyeOffset.z / (planeHeight * farZ);
    const double cz = 1 / farZ;
    Matrix4 p = {};
    p.m[0][0] = 0.5;
    p.m[0][2] = 0.5;
    p.m[1][1] = 0.5;
    p.m[1][2] = 0.5;
    p.m[2][2] = farZ / (farZ - nearZ);
    p.m[2][3] = -nearZ / (farZ - nearZ);
    p.m[3][2] = 1;
    Matrix4 scaled;
    MatrixMultiply(scaled, MatrixScale(a, b, cz), p); // P·S(a, b, c)
    MatrixMultiply(Camera.ProjectionMatrix, scaled, MatrixScale(width, height, 1));
}

// A corner of a face during clipping: its vertex, view z and texture coordinates.
struct ClipCorner {
    std::int32_t Index;
    float Z;
    std::uint8_t U, V;
};

// Appends the vertex at z = NearPlaneZ on the edge from behind (corner i, z <= near) to
// front (corner front), with interpolated texture coordinates; returns it as a corner.
ClipCorner AppendClipVertex(Mesh& mesh, const ClipCorner& behind, const ClipCorner& front) {
    const Vector3 pi = mesh.ViewVertices[behind.Index];
    const Vector3 p0 = mesh.ViewVertices[front.Index];
    const double t = (static_cast<double>(pi.z) - NearPlaneZ) / (static_cast<double>(pi.z) - p0.z);
    mesh.ClipVertexCount = static_cast<std::int16_t>(mesh.ClipVertexCount + 1);
    const std::int32_t index = mesh.VertexCount + mesh.ClipVertexCount - 1;
    Vector3& n = mesh.ViewVertices[index];
    n.x = static_cast<float>(pi.x + t * (static_cast<double>(p0.x) - pi.x));
    n.y = static_cast<float>(pi.y + t * (static_cast<double>(p0.y) - pi.y));
    n.z = static_cast<float>(NearPlaneZ);
    ClipCorner result;
    result.Index = index;
    result.Z = n.z;
    result.U = FastLowByte(behind.U + t * (static_cast<double>(front.U) - behind.U));
    result.V = FastLowByte(behind.V + t * (static_cast<double>(front.V) - behind.V));
    return result;
}

// Appends a copy of face f, visible, on the corners p, q, r.
void AppendClipFace(Mesh& mesh, int f, const ClipCorner& p, const ClipCorner& q,
                    const ClipCorner& r) {
    mesh.ClipFaceCount = static_cast<std::int16_t>(mesh.ClipFaceCount + 1);
    Face& copy = mesh.Faces[mesh.FaceCount + mesh.ClipFaceCount - 1];
    copy = mesh.Faces[f];
    copy.Hidden = 0;
    const ClipCorner* corners[3] = {&p, &q, &r};
    std::int32_t* indices[3] = {&copy.A, &copy.B, &copy.C};
    for (int k = 0; k < 3; ++k) {
        *indices[k] = corners[k]->Index;
        copy.CornerUV[k][0] = corners[k]->U;
        copy.CornerUV[k][1] = corners[k]->V;
    }
}

#if defined(__SSE2__)
// Two vertices at a time: the scalar loops' operations in the same order per lane (SSE2
// doubles round as scalar doubles do), so the same IEEE results.

// ((r0 * x + r1 * y) + r2 * z) + r3 for the two vertices of x, y, z.
inline __m128d MatrixRow(const double r[4], __m128d x, __m128d y, __m128d z) {
    const __m128d sum =
        _mm_add_pd(_mm_mul_pd(_mm_set1_pd(r[0]), x), _mm_mul_pd(_mm_set1_pd(r[1]), y));
    return _mm_add_pd(_mm_add_pd(sum, _mm_mul_pd(_mm_set1_pd(r[2]), z)), _mm_set1_pd(r[3]));
}

// The view transform of two vertices into view space (x, y, z stored as floats, flags
// kept). A pair in which a w differs from 1 divides both: x / 1 is x for every double.
void ViewTransformPair(const double (&v)[4][4], const Vector3& a, const Vector3& b, Vector3& outA,
                       Vector3& outB) {
    const __m128d x = _mm_set_pd(b.x, a.x);
    const __m128d y = _mm_set_pd(b.y, a.y);
    const __m128d z = _mm_set_pd(b.z, a.z);
    const __m128d w = MatrixRow(v[3], x, y, z);
    __m128d vx = MatrixRow(v[0], x, y, z);
    __m128d vy = MatrixRow(v[1], x, y, z);
    __m128d vz = MatrixRow(v[2], x, y, z);
    if (_mm_movemask_pd(_mm_cmpneq_pd(w, _mm_set1_pd(1))) != 0) {
        vx = _mm_div_pd(vx, w);
        vy = _mm_div_pd(vy, w);
        vz = _mm_div_pd(vz, w);
    }
    float fx[4], fy[4], fz[4];
    _mm_storeu_ps(fx, _mm_cvtpd_ps(vx));
    _mm_storeu_ps(fy, _mm_cvtpd_ps(vy));
    _mm_storeu_ps(fz, _mm_cvtpd_ps(vz));
    outA.x = fx[0];
    outA.y = fy[0];
    outA.z = fz[0];
    outB.x = fx[1];
    outB.y = fy[1];
    outB.z = fz[1];
}

// The projection of two view-space vertices to rounded pixels: two divisions by w in one.
void ProjectPair(const double (&p)[4][4], const Vector3& a, const Vector3& b, ScreenPoint& outA,
                 ScreenPoint& outB) {
    const __m128d x = _mm_set_pd(b.x, a.x);
    const __m128d y = _mm_set_pd(b.y, a.y);
    const __m128d z = _mm_add_pd(_mm_set_pd(b.z, a.z), _mm_set1_pd(1));
    const __m128d w = MatrixRow(p[3], x, y, z);
    FastRoundPairToInt32(_mm_div_pd(MatrixRow(p[0], x, y, z), w), outA.x, outB.x);
    FastRoundPairToInt32(_mm_div_pd(MatrixRow(p[1], x, y, z), w), outA.y, outB.y);
}
#endif

} // namespace

void MatrixIdentity(Matrix4& m) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            m.m[r][c] = r == c ? 1 : 0;
        }
    }
}

void MatrixMultiply(Matrix4& dst, const Matrix4& a, const Matrix4& b) {
    Matrix4 result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += b.m[r][k] * a.m[k][c];
            }
            result.m[r][c] = sum;
        }
    }
    dst = result;
}

Matrix4 MatrixScale(double sx, double sy, double sz) {
    Matrix4 m;
    MatrixIdentity(m);
    m.m[0][0] = sx;
    m.m[1][1] = sy;
    m.m[2][2] = sz;
    return m;
}

Matrix4 MatrixTranslate(double tx, double ty, double tz) {
    Matrix4 m;
    MatrixIdentity(m);
    m.m[0][3] = tx;
    m.m[1][3] = ty;
    m.m[2][3] = tz;
    return m;
}

Matrix4 MatrixInvert(const Matrix4& m) {
    const auto& a = m.m;
    const double c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const double c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const double c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const double det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    Matrix4 r = {};
    if (det == 0) {
        return r;
    }
    r.m[0][0] = c00 / det;
    r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    r.m[1][0] = c01 / det;
    r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    r.m[2][0] = c02 / det;
    r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    for (int row = 0; row < 3; ++row) {
        r.m[row][3] = -(r.m[row][0] * a[0][3] + r.m[row][1] * a[1][3] + r.m[row][2] * a[2][3]);
    }
    r.m[3][3] = 1;
    return r;
}

void TransformPoint(const Matrix4& m, const double in[4], double out[4]) {
    double result[4];
    for (int r = 0; r < 4; ++r) {
        result[r] = m.m[r][0] * in[0] + m.m[r][1] * in[1] + m.m[r][2] * in[2] + m.m[r][3] * in[3];
    }
    for (int r = 0; r < 4; ++r) {
        out[r] = result[r];
    }
}

void NormalizeVectorExtended(Vector3& v) {
    const long double x = v.x, y = v.y, z = v.z;
    const long double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0) {
        return;
    }
    v.x = static_cast<float>(x / length);
    v.y = static_cast<float>(y / length);
    v.z = static_cast<float>(z / length);
}

void SetCameraParameters(double eyeX, double eyeY, double eyeZ, double forwardX, double forwardY,
                         double forwardZ, double upX, double upY, double upZ, double eyeOffsetX,
                         double eyeOffsetY, double eyeOffsetZ, double planeWidth,
                         double planeHeight, double nearZ, double farZ) {
    BuildCamera(RenderTarget.Width, RenderTarget.Height, {eyeX, eyeY, eyeZ},
                {forwardX, forwardY, forwardZ}, {upX, upY, upZ},
                {eyeOffsetX, eyeOffsetY, eyeOffsetZ}, planeWidth, planeHeight, nearZ, farZ);
}

void SetCamera(const Vector3& position, const Vector3& target, const Vector3& up,
               const Vector3& eyeOffset) {
    SetCameraParameters(
        position.x, position.y, position.z, static_cast<double>(target.x) - position.x,
        static_cast<double>(target.y) - position.y, static_cast<double>(target.z) - position.z,
        up.x, up.y, up.z, eyeOffset.x, eyeOffset.y, eyeOffset.z, 16 * Camera.ViewScaleX,
        10 * Camera.ViewScaleY, 0.1, 300);
}

void SetDefaultCamera() {
    const bool sized = RenderTarget.Width > 0 && RenderTarget.Height > 0;
    BuildCamera(sized ? RenderTarget.Width : WorkWidth, sized ? RenderTarget.Height : WorkHeight,
                {0, 0, -10}, {0, 0, 1}, {0, -1, 0}, {0, 0, -15}, 40, 25, 0.1, 300);
}

void ResetDepthRange() {
    Camera.DepthMin = 0;
    Camera.DepthMax = 0;
}

void ProjectMesh(Mesh& mesh) {
    mesh.ClipVertexCount = 0;
    mesh.ClipFaceCount = 0;
    const int vertexCount = std::clamp<int>(mesh.VertexCount, 0, MaxMeshVertices);
    const int faceCount = std::clamp<int>(mesh.FaceCount, 0, MaxMeshFaces);

    const auto& v = Camera.ViewMatrix.m;
    int first = 0;
#if defined(__SSE2__)
    for (; first + 1 < vertexCount; first += 2) {
        ViewTransformPair(v, mesh.WorkVertices[first], mesh.WorkVertices[first + 1],
                          mesh.ViewVertices[first], mesh.ViewVertices[first + 1]);
    }
#endif
    for (int i = first; i < vertexCount; ++i) {
        const double x = mesh.WorkVertices[i].x;
        const double y = mesh.WorkVertices[i].y;
        const double z = mesh.WorkVertices[i].z;
        double w = v[3][0] * x + v[3][1] * y + v[3][2] * z + v[3][3];
        double vx = v[0][0] * x + v[0][1] * y + v[0][2] * z + v[0][3];
        double vy = v[1][0] * x + v[1][1] * y + v[1][2] * z + v[1][3];
        double vz = v[2][0] * x + v[2][1] * y + v[2][2] * z + v[2][3];
        if (w != 1) { // the view matrix is affine: w is exactly 1 unless inputs are not finite
            vx /= w;
            vy /= w;
            vz /= w;
        }
        Vector3& out = mesh.ViewVertices[i];
        out.x = static_cast<float>(vx);
        out.y = static_cast<float>(vy);
        out.z = static_cast<float>(vz);
    }

    bool clipFull = false; // set once the arrays had no room for a face's clipped copies
    // The depth range of the faces wholly in front is taken as they are met. The range does
    // not depend on the order of its values: the maximum starts at +0 and takes only larger
    // values (a NaN never), the minimum likewise, so equal values never replace each other.
    // A face naming a vertex at or past vertexCount may read a clip vertex appended later:
    // then the range is taken afterwards over every visible face instead.
    double depthMin = 0, depthMax = 0;
    bool rangeAfterwards = false;
    const auto widen = [&depthMin, &depthMax](double z) {
        depthMax = std::max(depthMax, z); // as "if z > max then max := z"
        depthMin = std::min(depthMin, z); // as "if z < min then min := z"
    };
    for (int f = 0; f < faceCount; ++f) {
        Face& face = mesh.Faces[f];
        face.Hidden = 0;
        if (!FaceInCapacity(face)) {
            face.Hidden = 1;
            continue;
        }
        // The order of the corners matters only to clipping: count first, sort when needed.
        const int inFront = (mesh.ViewVertices[face.A].z > NearPlaneZ ? 1 : 0) +
                            (mesh.ViewVertices[face.B].z > NearPlaneZ ? 1 : 0) +
                            (mesh.ViewVertices[face.C].z > NearPlaneZ ? 1 : 0);
        if (inFront == 3) {
            if (face.A >= vertexCount || face.B >= vertexCount || face.C >= vertexCount) {
                rangeAfterwards = true;
            } else {
                widen(mesh.ViewVertices[face.A].z);
                widen(mesh.ViewVertices[face.B].z);
                widen(mesh.ViewVertices[face.C].z);
            }
            continue;
        }
        face.Hidden = 1;
        if (inFront == 0) {
            continue;
        }
        ClipCorner c[3] = {
            {face.A, mesh.ViewVertices[face.A].z, face.CornerUV[0][0], face.CornerUV[0][1]},
            {face.B, mesh.ViewVertices[face.B].z, face.CornerUV[1][0], face.CornerUV[1][1]},
            {face.C, mesh.ViewVertices[face.C].z, face.CornerUV[2][0], face.CornerUV[2][1]},
        };
        // Farthest first; a bubble pass exchanges only on strictly smaller z.
        for (bool exchanged = true; exchanged;) {
            exchanged = false;
            for (int j = 0; j < 2; ++j) {
                if (c[j].Z < c[j + 1].Z) {
                    std::swap(c[j], c[j + 1]);
                    exchanged = true;
                }
            }
        }
        const int newFaces = inFront == 1 ? 1 : 2;
        if (clipFull || vertexCount + mesh.ClipVertexCount + 2 > MaxMeshVertices ||
            faceCount + mesh.ClipFaceCount + newFaces > MaxMeshFaces) {
            clipFull = true;
            continue;
        }
        if (inFront == 1) {
            const ClipCorner n1 = AppendClipVertex(mesh, c[1], c[0]);
            const ClipCorner n2 = AppendClipVertex(mesh, c[2], c[0]);
            AppendClipFace(mesh, f, c[0], n2, n1);
        } else {
            const ClipCorner n1 = AppendClipVertex(mesh, c[2], c[0]);
            const ClipCorner n2 = AppendClipVertex(mesh, c[2], c[1]);
            AppendClipFace(mesh, f, c[1], n2, n1);
            AppendClipFace(mesh, f, c[0], c[1], n1);
        }
    }

    const auto& p = Camera.ProjectionMatrix.m;
    const int projected = vertexCount + mesh.ClipVertexCount;
    first = 0;
#if defined(__SSE2__)
    for (; first + 1 < projected; first += 2) {
        ProjectPair(p, mesh.ViewVertices[first], mesh.ViewVertices[first + 1],
                    mesh.ScreenPoints[first], mesh.ScreenPoints[first + 1]);
    }
#endif
    for (int i = first; i < projected; ++i) {
        const double x = mesh.ViewVertices[i].x;
        const double y = mesh.ViewVertices[i].y;
        const double z = static_cast<double>(mesh.ViewVertices[i].z) + 1;
        const double sx = p[0][0] * x + p[0][1] * y + p[0][2] * z + p[0][3];
        const double sy = p[1][0] * x + p[1][1] * y + p[1][2] * z + p[1][3];
        const double w = p[3][0] * x + p[3][1] * y + p[3][2] * z + p[3][3];
        mesh.ScreenPoints[i].x = FastRoundToInt32(sx / w);
        mesh.ScreenPoints[i].y = FastRoundToInt32(sy / w);
    }

    if (rangeAfterwards) {
        depthMin = depthMax = 0;
    }
    const int drawn = faceCount + mesh.ClipFaceCount;
    for (int f = rangeAfterwards ? 0 : faceCount; f < drawn; ++f) {
        const Face& face = mesh.Faces[f];
        if (face.Hidden != 0) {
            continue;
        }
        widen(mesh.ViewVertices[face.A].z);
        widen(mesh.ViewVertices[face.B].z);
        widen(mesh.ViewVertices[face.C].z);
    }
    Camera.DepthMax = depthMax + 1;
    Camera.DepthMin = depthMin - 1;
}

SineCosine AngleSineCosine(double angle) {
    const long double radians = static_cast<long double>(angle) * RadiansPerDegreeExtended;
    return {std::sin(radians), std::cos(radians)};
}

SineCosine CachedSineCosine(double angle) {
    AngleCacheRecord& cache = Camera.Angles;
    const std::uint64_t key = std::bit_cast<std::uint64_t>(angle);
    for (int i = 0; i < AngleCacheSize; ++i) {
        if (cache.Used[i] && cache.Key[i] == key) {
            return cache.Value[i];
        }
    }
    const int slot = cache.Next;
    cache.Next = (slot + 1) % AngleCacheSize;
    cache.Key[slot] = key;
    cache.Value[slot] = AngleSineCosine(angle);
    cache.Used[slot] = true;
    return cache.Value[slot];
}

namespace {

struct Delta {
    long double x, y, z;
};

// point - pivot, each float widened to long double first.
Delta ExtendedDifference(const Vector3& point, const Vector3& pivot) {
    return {static_cast<long double>(point.x) - pivot.x,
            static_cast<long double>(point.y) - pivot.y,
            static_cast<long double>(point.z) - pivot.z};
}

void Store(Vector3& out, const Vector3& pivot, long double x, long double y, long double z) {
    out.x = static_cast<float>(pivot.x + x);
    out.y = static_cast<float>(pivot.y + y);
    out.z = static_cast<float>(pivot.z + z);
}

} // namespace

void RotateXBy(Vector3& out, const Vector3& point, const Vector3& pivot, const SineCosine& sc) {
    const long double s = sc.Sine, c = sc.Cosine;
    const Delta d = ExtendedDifference(point, pivot);
    const Vector3 pv = pivot;
    Store(out, pv, d.x, d.y * c + d.z * s, -d.y * s + d.z * c);
}

void RotateYBy(Vector3& out, const Vector3& point, const Vector3& pivot, const SineCosine& sc) {
    const long double s = sc.Sine, c = sc.Cosine;
    const Delta d = ExtendedDifference(point, pivot);
    const Vector3 pv = pivot;
    Store(out, pv, d.x * c - d.z * s, d.y, d.x * s + d.z * c);
}

void RotateZBy(Vector3& out, const Vector3& point, const Vector3& pivot, const SineCosine& sc) {
    const long double s = sc.Sine, c = sc.Cosine;
    const Delta d = ExtendedDifference(point, pivot);
    const Vector3 pv = pivot;
    Store(out, pv, d.x * c + d.y * s, -d.x * s + d.y * c, d.z);
}

void RotateX(Vector3& out, const Vector3& point, const Vector3& pivot, double angle) {
    RotateXBy(out, point, pivot, CachedSineCosine(angle));
}

void RotateY(Vector3& out, const Vector3& point, const Vector3& pivot, double angle) {
    RotateYBy(out, point, pivot, CachedSineCosine(angle));
}

void RotateZ(Vector3& out, const Vector3& point, const Vector3& pivot, double angle) {
    RotateZBy(out, point, pivot, CachedSineCosine(angle));
}

TurnZYXRecord MakeTurnZYX(double z, double y, double x) {
    return {AngleSineCosine(z), AngleSineCosine(y), AngleSineCosine(x)};
}

void ApplyTurnZYX(Vector3& out, const Vector3& in, const TurnZYXRecord& turn) {
    const Vector3& o = Camera.OriginVector;
    RotateZBy(out, in, o, turn.Z);
    RotateYBy(out, out, o, turn.Y);
    RotateXBy(out, out, o, turn.X);
}

void TurnZYX(Vector3& v, double z, double y, double x) {
    ApplyTurnZYX(v, v, MakeTurnZYX(z, y, x));
}
