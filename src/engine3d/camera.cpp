// camera.cpp - camera matrices, projection with near-plane clipping, rotations.
#include "engine3d/camera.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine3d/fixedmath.h"
#include "platform/processor.h"
#include "toolkit2d/angles.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

CameraRecord Camera;
ProjectionRecord Projection = {{}, {}, ProcessorHasAvx2()};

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

// A corner of a clipped copy: its vertex and texture coordinates.
struct CopyCorner {
    std::int32_t Index;
    std::uint8_t U, V;
};

// Faces[at] := a copy of face f, visible, on the corners p, q, r.
inline void WriteClipFace(Mesh& mesh, int at, int f, CopyCorner p, CopyCorner q, CopyCorner r) {
    Face& copy = mesh.Faces[at];
    copy = mesh.Faces[f];
    copy.Hidden = 0;
    copy.A = p.Index;
    copy.B = q.Index;
    copy.C = r.Index;
    copy.CornerUV[0][0] = p.U;
    copy.CornerUV[0][1] = p.V;
    copy.CornerUV[1][0] = q.U;
    copy.CornerUV[1][1] = q.V;
    copy.CornerUV[2][0] = r.U;
    copy.CornerUV[2][1] = r.V;
}

// Appends a copy of face f, visible, on the corners p, q, r.
void AppendClipFace(Mesh& mesh, int f, const ClipCorner& p, const ClipCorner& q,
                    const ClipCorner& r) {
    mesh.ClipFaceCount = static_cast<std::int16_t>(mesh.ClipFaceCount + 1);
    WriteClipFace(mesh, mesh.FaceCount + mesh.ClipFaceCount - 1, f, {p.Index, p.U, p.V},
                  {q.Index, q.U, q.V}, {r.Index, r.U, r.V});
}

// The view transform of one vertex (x, y, z stored as floats, the flag byte kept).
void ViewTransformOne(const double (&v)[4][4], const Vector3& in, Vector3& out) {
    const double x = in.x;
    const double y = in.y;
    const double z = in.z;
    double w = v[3][0] * x + v[3][1] * y + v[3][2] * z + v[3][3];
    double vx = v[0][0] * x + v[0][1] * y + v[0][2] * z + v[0][3];
    double vy = v[1][0] * x + v[1][1] * y + v[1][2] * z + v[1][3];
    double vz = v[2][0] * x + v[2][1] * y + v[2][2] * z + v[2][3];
    if (w != 1) { // the view matrix is affine: w is exactly 1 unless inputs are not finite
        vx /= w;
        vy /= w;
        vz /= w;
    }
    out.x = static_cast<float>(vx);
    out.y = static_cast<float>(vy);
    out.z = static_cast<float>(vz);
}

// The projection of one view-space vertex to rounded pixels.
void ProjectOne(const double (&p)[4][4], const Vector3& in, ScreenPoint& out) {
    const double x = in.x;
    const double y = in.y;
    const double z = static_cast<double>(in.z) + 1;
    const double sx = p[0][0] * x + p[0][1] * y + p[0][2] * z + p[0][3];
    const double sy = p[1][0] * x + p[1][1] * y + p[1][2] * z + p[1][3];
    const double w = p[3][0] * x + p[3][1] * y + p[3][2] * z + p[3][3];
    out.x = FastRoundToInt32(sx / w);
    out.y = FastRoundToInt32(sy / w);
}

// The face pass's running state: the view-z range of the faces visible so far, whether it
// is to be taken again after the pass over every visible face, and whether clipping has
// stopped because the arrays had no room for a face's copies.
struct FaceScan {
    double DepthMin = 0;
    double DepthMax = 0;
    bool RangeAfterwards = false;
    bool ClipFull = false;
};

// The range does not depend on the order of its values: the maximum starts at +0 and takes
// only larger values (a NaN never), the minimum likewise, so equal values never replace
// each other.
void Widen(FaceScan& scan, double z) {
    scan.DepthMax = std::max(scan.DepthMax, z); // as "if z > max then max := z"
    scan.DepthMin = std::min(scan.DepthMin, z); // as "if z < min then min := z"
}

// Faces from .. faceCount - 1, one at a time: Hidden, the clipped copies, the range of the
// faces wholly in front as they are met. A face naming a vertex at or past vertexCount may
// read a clip vertex appended by an earlier face: then the range is to be taken afterwards
// over every visible face instead.
void ScanFacesInOrder(Mesh& mesh, int from, int vertexCount, int faceCount, FaceScan& scan) {
    for (int f = from; f < faceCount; ++f) {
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
                scan.RangeAfterwards = true;
            } else {
                Widen(scan, mesh.ViewVertices[face.A].z);
                Widen(scan, mesh.ViewVertices[face.B].z);
                Widen(scan, mesh.ViewVertices[face.C].z);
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
        if (scan.ClipFull || vertexCount + mesh.ClipVertexCount + 2 > MaxMeshVertices ||
            faceCount + mesh.ClipFaceCount + newFaces > MaxMeshFaces) {
            scan.ClipFull = true;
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
}

// The range afterwards: over every visible face when a face named a vertex past
// vertexCount, else widened by the clipped copies; then Camera.DepthMin and DepthMax.
void FinishDepthRange(const Mesh& mesh, int faceCount, FaceScan& scan) {
    if (scan.RangeAfterwards) {
        scan.DepthMin = scan.DepthMax = 0;
    }
    const int drawn = faceCount + mesh.ClipFaceCount;
    for (int f = scan.RangeAfterwards ? 0 : faceCount; f < drawn; ++f) {
        const Face& face = mesh.Faces[f];
        if (face.Hidden != 0) {
            continue;
        }
        Widen(scan, mesh.ViewVertices[face.A].z);
        Widen(scan, mesh.ViewVertices[face.B].z);
        Widen(scan, mesh.ViewVertices[face.C].z);
    }
    Camera.DepthMax = scan.DepthMax + 1;
    Camera.DepthMin = scan.DepthMin - 1;
}

// std::max(a, b) and std::min(a, b) on values (a maximum or minimum instruction, where
// std::max's reference can become a branch).
inline float Larger(float a, float b) {
    return a < b ? b : a;
}
inline float Smaller(float a, float b) {
    return b < a ? b : a;
}

// The first faces the face pass takes without ScanFacesInOrder: up to the first that names
// a vertex at or past vertexCount (returned; faceCount when none does). Corners below
// vertexCount are never written by clipping, so the faces that cross the near plane can be
// listed (Projection.CrossingFaces) and clipped after the others, in their order. Hidden and
// the range come from Projection.FrontZ, one float per corner: with lo and hi the least and
// greatest FrontZ of the corners, a face is wholly in front when lo > 0 and crosses the
// plane when lo < 0 < hi. A corner in front has z > NearPlaneZ > 0, so these faces never
// lower the range's minimum (which starts at 0); their maximum is taken in floats (a face
// not wholly in front adds +0), which the widening to double keeps. Hidden is stored only
// where it changes: a mesh seen as in the last frame dirties no face record.
int ClassifyFaces(Mesh& mesh, int vertexCount, int faceCount, FaceScan& scan, int& crossing) {
    const float* frontZ = Projection.FrontZ;
    std::int16_t* crossingFaces = Projection.CrossingFaces;
    Face* faces = mesh.Faces;
    const auto limit = static_cast<std::uint32_t>(vertexCount);
    float depthMax = 0;
    int listed = 0;
    int f = 0;
    for (; f < faceCount; ++f) {
        Face& face = faces[f];
        const auto a = static_cast<std::uint32_t>(face.A);
        const auto b = static_cast<std::uint32_t>(face.B);
        const auto c = static_cast<std::uint32_t>(face.C);
        std::uint8_t hidden = 1;
        if (a >= limit || b >= limit || c >= limit) {
            if (FaceInCapacity(face)) {
                break;
            }
        } else {
            const float za = frontZ[a], zb = frontZ[b], zc = frontZ[c];
            const float lo = Smaller(Smaller(za, zb), zc);
            const float hi = Larger(Larger(za, zb), zc);
            const bool inFront = lo > 0;
            hidden = inFront ? 0 : 1;
            const std::uint32_t keep = inFront ? 0xFFFFFFFFu : 0;
            depthMax =
                Larger(depthMax, std::bit_cast<float>(std::bit_cast<std::uint32_t>(hi) & keep));
            crossingFaces[listed] = static_cast<std::int16_t>(f);
            listed += lo < 0 && hi > 0 ? 1 : 0;
        }
        if (face.Hidden != hidden) {
            face.Hidden = hidden;
        }
    }
    scan.DepthMax = std::max(scan.DepthMax, static_cast<double>(depthMax));
    crossing = listed;
    return f;
}

// The corner numbers (0 = A, 1 = B, 2 = C) farthest first, as ScanFacesInOrder's exchange
// passes leave the corners: exchanges on strictly smaller z at (0, 1), (1, 2), (0, 1) give
// the same order for any three z, NaN and equal ones included (a further pass would exchange
// nothing). Numbers and z in registers: copying the corner records themselves goes through
// memory in pieces that later wide loads cannot take from the store queue.
inline void SortCorners(const float (&z)[3], int (&order)[3]) {
    float z0 = z[0], z1 = z[1], z2 = z[2];
    int k0 = 0, k1 = 1, k2 = 2;
    if (z0 < z1) {
        std::swap(z0, z1);
        std::swap(k0, k1);
    }
    if (z1 < z2) {
        std::swap(z1, z2);
        std::swap(k1, k2);
    }
    if (z0 < z1) {
        std::swap(k0, k1);
    }
    order[0] = k0;
    order[1] = k1;
    order[2] = k2;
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
// kept), and their two Projection.FrontZ entries. A pair in which a w differs from 1 divides
// both: x / 1 is x for every double.
void ViewTransformPair(const double (&v)[4][4], const Vector3& a, const Vector3& b, Vector3& outA,
                       Vector3& outB, float* frontZ) {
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
    const __m128 storedZ = _mm_cvtpd_ps(vz);
    _mm_storeu_ps(fx, _mm_cvtpd_ps(vx));
    _mm_storeu_ps(fy, _mm_cvtpd_ps(vy));
    _mm_storeu_ps(fz, storedZ);
    outA.x = fx[0];
    outA.y = fy[0];
    outA.z = fz[0];
    outB.x = fx[1];
    outB.y = fy[1];
    outB.z = fz[1];
    // The stored z widened again and compared as the scalar loop compares it; each double
    // lane's mask narrowed to its float lane.
    const __m128 wide = _mm_castpd_ps(_mm_cmpgt_pd(_mm_cvtps_pd(storedZ), _mm_set1_pd(NearPlaneZ)));
    const __m128 inFront = _mm_shuffle_ps(wide, wide, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 front =
        _mm_or_ps(_mm_and_ps(inFront, storedZ), _mm_andnot_ps(inFront, _mm_set1_ps(-1.0f)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(frontZ), _mm_castps_si128(front));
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

// x and y of a vertex as two doubles.
inline __m128d PlaneXY(const Vector3& v) {
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v.x))));
}

// One clip vertex of ClipVertexPair: the edge from corner b to corner f with parameter t in
// both lanes, stored as vertex n; returns it as a corner of a copy.
inline CopyCorner ClipVertexOf(Vector3* view, const std::int32_t (&index)[3],
                               const std::uint8_t (&uv)[3][2], int b, int f, __m128d t,
                               std::int32_t n) {
    const __m128d from = PlaneXY(view[index[b]]);
    const __m128d xy = _mm_add_pd(from, _mm_mul_pd(t, _mm_sub_pd(PlaneXY(view[index[f]]), from)));
    Vector3& vertex = view[n];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&vertex.x), _mm_castps_si128(_mm_cvtpd_ps(xy)));
    vertex.z = static_cast<float>(NearPlaneZ);
    const __m128d fromUV = _mm_set_pd(uv[b][1], uv[b][0]);
    const __m128d toUV = _mm_set_pd(uv[f][1], uv[f][0]);
    std::int32_t u, v;
    FastRoundPairToInt32(_mm_add_pd(fromUV, _mm_mul_pd(t, _mm_sub_pd(toUV, fromUV))), u, v);
    return {n, static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(v)};
}

// AppendClipVertex for the edges from corner behind[k] to corner front[k] of a face (corner
// vertices index, view z z, texture coordinates uv), k = 0, 1, as vertices first and
// first + 1: both edges' t by one division, then each vertex's x and y, and its u and v, as
// a pair; lane by lane the scalar operations.
inline void ClipVertexPair(Vector3* view, const std::int32_t (&index)[3], const float (&z)[3],
                           const std::uint8_t (&uv)[3][2], const int (&behind)[2],
                           const int (&front)[2], std::int32_t first, CopyCorner& n1,
                           CopyCorner& n2) {
    const __m128d bz = _mm_set_pd(z[behind[1]], z[behind[0]]);
    const __m128d fz = _mm_set_pd(z[front[1]], z[front[0]]);
    const __m128d t = _mm_div_pd(_mm_sub_pd(bz, _mm_set1_pd(NearPlaneZ)), _mm_sub_pd(bz, fz));
    n1 = ClipVertexOf(view, index, uv, behind[0], front[0], _mm_unpacklo_pd(t, t), first);
    n2 = ClipVertexOf(view, index, uv, behind[1], front[1], _mm_unpackhi_pd(t, t), first + 1);
}
#endif

// ScanFacesInOrder's clipping of the faces ClassifyFaces listed (every corner below
// vertexCount, so mesh.VertexCount and FaceCount are vertexCount and faceCount whenever
// there is room), with the clip vertices of a face computed as a pair where SSE2 is there.
void ClipListedFaces(Mesh& mesh, int vertexCount, int faceCount, int listed, FaceScan& scan) {
    int clipVertices = mesh.ClipVertexCount;
    int clipFaces = mesh.ClipFaceCount;
    const Vector3* view = mesh.ViewVertices;
    for (int i = 0; i < listed; ++i) {
        const int f = Projection.CrossingFaces[i];
        const Face& face = mesh.Faces[f];
        const std::int32_t index[3] = {face.A, face.B, face.C};
        const float z[3] = {view[face.A].z, view[face.B].z, view[face.C].z};
        const std::uint8_t uv[3][2] = {{face.CornerUV[0][0], face.CornerUV[0][1]},
                                       {face.CornerUV[1][0], face.CornerUV[1][1]},
                                       {face.CornerUV[2][0], face.CornerUV[2][1]}};
        const bool oneInFront = (Projection.FrontZ[face.A] > 0 ? 1 : 0) +
                                    (Projection.FrontZ[face.B] > 0 ? 1 : 0) +
                                    (Projection.FrontZ[face.C] > 0 ? 1 : 0) ==
                                1;
        const int newFaces = oneInFront ? 1 : 2;
        if (vertexCount + clipVertices + 2 > MaxMeshVertices ||
            faceCount + clipFaces + newFaces > MaxMeshFaces) {
            scan.ClipFull = true;
            break;
        }
        int c[3];
        SortCorners(z, c);
        // One in front: N1 on c1 -> c0, N2 on c2 -> c0, face (c0, N2, N1). Two: N1 on
        // c2 -> c0, N2 on c2 -> c1, faces (c1, N2, N1) and (c0, c1, N1).
        const int behind[2] = {oneInFront ? c[1] : c[2], c[2]};
        const int front[2] = {c[0], oneInFront ? c[0] : c[1]};
        CopyCorner n1, n2;
#if defined(__SSE2__)
        ClipVertexPair(mesh.ViewVertices, index, z, uv, behind, front, vertexCount + clipVertices,
                       n1, n2);
#else
        mesh.ClipVertexCount = static_cast<std::int16_t>(clipVertices);
        CopyCorner* const out[2] = {&n1, &n2};
        for (int k = 0; k < 2; ++k) {
            const int b = behind[k], t = front[k];
            const ClipCorner n = AppendClipVertex(mesh, {index[b], z[b], uv[b][0], uv[b][1]},
                                                  {index[t], z[t], uv[t][0], uv[t][1]});
            *out[k] = {n.Index, n.U, n.V};
        }
#endif
        clipVertices += 2;
        const int p = oneInFront ? c[0] : c[1];
        WriteClipFace(mesh, faceCount + clipFaces, f, {index[p], uv[p][0], uv[p][1]}, n2, n1);
        if (!oneInFront) {
            WriteClipFace(mesh, faceCount + clipFaces + 1, f,
                          {index[c[0]], uv[c[0]][0], uv[c[0]][1]},
                          {index[c[1]], uv[c[1]][0], uv[c[1]][1]}, n1);
        }
        clipFaces += newFaces;
    }
    mesh.ClipVertexCount = static_cast<std::int16_t>(clipVertices);
    mesh.ClipFaceCount = static_cast<std::int16_t>(clipFaces);
}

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
    int i = 0;
    int projectedFrom = 0; // the vertices below it have their screen points already
#if defined(VANTOREL_HAVE_AVX2_PROJECTION)
    if (Projection.Quads) {
        i = projectedFrom = ViewAndProjectQuads(mesh, vertexCount);
    }
#endif
#if defined(__SSE2__)
    for (; i + 1 < vertexCount; i += 2) {
        ViewTransformPair(v, mesh.WorkVertices[i], mesh.WorkVertices[i + 1], mesh.ViewVertices[i],
                          mesh.ViewVertices[i + 1], Projection.FrontZ + i);
    }
#endif
    for (; i < vertexCount; ++i) {
        ViewTransformOne(v, mesh.WorkVertices[i], mesh.ViewVertices[i]);
        const float z = mesh.ViewVertices[i].z;
        Projection.FrontZ[i] = z > NearPlaneZ ? z : -1.0f;
    }

    FaceScan scan;
    int listed = 0;
    const int rest = ClassifyFaces(mesh, vertexCount, faceCount, scan, listed);
    ClipListedFaces(mesh, vertexCount, faceCount, listed, scan);
    ScanFacesInOrder(mesh, rest, vertexCount, faceCount, scan);

    const auto& p = Camera.ProjectionMatrix.m;
    const int projected = vertexCount + mesh.ClipVertexCount;
    i = projectedFrom;
#if defined(__SSE2__)
    for (; i + 1 < projected; i += 2) {
        ProjectPair(p, mesh.ViewVertices[i], mesh.ViewVertices[i + 1], mesh.ScreenPoints[i],
                    mesh.ScreenPoints[i + 1]);
    }
#endif
    for (; i < projected; ++i) {
        ProjectOne(p, mesh.ViewVertices[i], mesh.ScreenPoints[i]);
    }
    FinishDepthRange(mesh, faceCount, scan);
}

void ProjectMeshReference(Mesh& mesh) {
    mesh.ClipVertexCount = 0;
    mesh.ClipFaceCount = 0;
    const int vertexCount = std::clamp<int>(mesh.VertexCount, 0, MaxMeshVertices);
    const int faceCount = std::clamp<int>(mesh.FaceCount, 0, MaxMeshFaces);
    for (int i = 0; i < vertexCount; ++i) {
        ViewTransformOne(Camera.ViewMatrix.m, mesh.WorkVertices[i], mesh.ViewVertices[i]);
    }
    FaceScan scan;
    ScanFacesInOrder(mesh, 0, vertexCount, faceCount, scan);
    const int projected = vertexCount + mesh.ClipVertexCount;
    for (int i = 0; i < projected; ++i) {
        ProjectOne(Camera.ProjectionMatrix.m, mesh.ViewVertices[i], mesh.ScreenPoints[i]);
    }
    FinishDepthRange(mesh, faceCount, scan);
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

namespace {

// Component K (0 x, 1 y, 2 z) of v.
template <int K> float& Part(Vector3& v) {
    if constexpr (K == 0) return v.x;
    if constexpr (K == 1) return v.y;
    return v.z;
}

template <int K> const float& Part(const Vector3& v) {
    if constexpr (K == 0) return v.x;
    if constexpr (K == 1) return v.y;
    return v.z;
}

// The add-back of a pivot of +0, rounded to float: +0 + r is r but for -0, which becomes +0.
// The subtraction of such a pivot (x - (+0) is x) needs no instruction at all.
inline float AddOriginBack(long double r) {
    return static_cast<float>(0.0L + r);
}

// GCC would pair a vector's two float stores through an SSE register, a store-forwarding
// round trip for each vector; two plain fstps are faster.
#if defined(__GNUC__) && !defined(__clang__)
#define KeepFloatStoresApart __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define KeepFloatStoresApart
#endif

constexpr std::uint32_t NegativeZeroBits = 0x80000000u;

// f := +0 where it is -0: what adding back a pivot of +0 does to a float that is the result
// of an earlier turn (a NaN there is quiet already).
inline void PositiveZero(float& f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    if (bits == NegativeZeroBits) f = 0.0f;
}

constexpr int NoAxisNext = -1;

// Components A and B (A before B in the rotation's formula) of out[0 .. count - 1] := those
// of in turned in their plane about the origin: RotateZBy and RotateXBy with Y false,
// RotateYBy with Y true. The sine and cosine stay in x87 registers over the whole array,
// and the vertices are independent of each other, so their latency chains overlap. Where
// AxisNext is A or B, that component is the axis of the next rotation, which would only add
// the origin back to it: PositiveZero of it is done here instead of in a pass of its own.
//
// The add-back of the origin changes a result only where it is -0 before the add. Where
// the sine s and cosine c are both nonzero and s^2 + c^2 > 0.9 (not NaN), that is exactly
// where both components are zeros: a sum or difference of two products is -0 only when both
// products are zeros, so both components are; and for components not both zero, whose
// length is at least 2^-149, the turned pair is at least 0.67 times as long, so one of
// the two results rounds to a nonzero float. There the array is turned without the
// add-back, and a vector whose results are both zeros (so both components were) is given the
// add-back's +0, +0 instead.
template <int A, int B, bool Y, int AxisNext>
KeepFloatStoresApart void TurnPlane(Vector3* out, const Vector3* in, int count,
                                    const SineCosine& sc) {
    const long double s = sc.Sine, c = sc.Cosine;
    const bool addBackNeeded = s == 0 || c == 0 || !(s * s + c * c > 0.9L);
    if (addBackNeeded) {
        for (int v = 0; v < count; ++v) {
            const long double a = Part<A>(in[v]), b = Part<B>(in[v]);
            if constexpr (Y) {
                Part<A>(out[v]) = AddOriginBack(a * c - b * s);
                Part<B>(out[v]) = AddOriginBack(a * s + b * c);
            } else {
                Part<A>(out[v]) = AddOriginBack(a * c + b * s);
                Part<B>(out[v]) = AddOriginBack(-a * s + b * c);
            }
            if constexpr (AxisNext != NoAxisNext) PositiveZero(Part<AxisNext>(out[v]));
        }
        return;
    }
    for (int v = 0; v < count; ++v) {
        const long double a = Part<A>(in[v]), b = Part<B>(in[v]);
        if constexpr (Y) {
            Part<A>(out[v]) = static_cast<float>(a * c - b * s);
            Part<B>(out[v]) = static_cast<float>(a * s + b * c);
        } else {
            Part<A>(out[v]) = static_cast<float>(a * c + b * s);
            Part<B>(out[v]) = static_cast<float>(-a * s + b * c);
        }
        std::uint32_t p, q;
        std::memcpy(&p, &Part<A>(out[v]), sizeof p);
        std::memcpy(&q, &Part<B>(out[v]), sizeof q);
        if (((p | q) << 1) == 0) { // both zeros: +0 + (-0) is +0
            Part<A>(out[v]) = 0.0f;
            Part<B>(out[v]) = 0.0f;
        } else if constexpr (AxisNext != NoAxisNext) {
            if ((AxisNext == A ? p : q) == NegativeZeroBits) Part<AxisNext>(out[v]) = 0.0f;
        }
    }
}

// TurnPlane, then component C (the axis) of out := that of in with the origin added back.
template <int A, int B, int C, bool Y>
void RotateArray(Vector3* out, const Vector3* in, int count, const SineCosine& sc) {
    TurnPlane<A, B, Y, NoAxisNext>(out, in, count, sc);
    for (int v = 0; v < count; ++v) {
        Part<C>(out[v]) = AddOriginBack(Part<C>(in[v])); // read after A and B: out may be in
    }
}

} // namespace

void RotateXToArray(Vector3* out, const Vector3* in, int count, const SineCosine& sc) {
    RotateArray<1, 2, 0, false>(out, in, count, sc);
}

void RotateYToArray(Vector3* out, const Vector3* in, int count, const SineCosine& sc) {
    RotateArray<0, 2, 1, true>(out, in, count, sc);
}

void RotateZToArray(Vector3* out, const Vector3* in, int count, const SineCosine& sc) {
    RotateArray<0, 1, 2, false>(out, in, count, sc);
}

void ApplyTurnZYXToArray(Vector3* out, const Vector3* in, int count, const TurnZYXRecord& turn) {
    TurnPlane<0, 1, false, 1>(out, in, count, turn.Z); // y, the axis of the Y turn
    for (int v = 0; v < count; ++v) {
        out[v].z = AddOriginBack(in[v].z);
    }
    TurnPlane<0, 2, true, 0>(out, out, count, turn.Y); // x, the axis of the X turn
    TurnPlane<1, 2, false, NoAxisNext>(out, out, count, turn.X);
}
