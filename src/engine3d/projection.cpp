// projection.cpp - ProjectMesh: the view transform, near-plane clipping, projection and depth
// range of a mesh, its vertex paths (one at a time, pairs with SSE2; quads with AVX2 in
// projection_avx2.cpp) and face passes, and ProjectMeshReference, the scalar reference.
#include "engine3d/projection.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "engine3d/camera.h"
#include "engine3d/fixedmath.h"

#if defined(VANTOREL_SSE2)
#include <emmintrin.h>
#endif

ProjectionRecord Projection;

namespace {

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

#if defined(VANTOREL_SSE2)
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

// ClipVertexPair's scalar twin: the two edges one at a time by AppendClipVertex, after
// clipVertices clip vertices (mesh.VertexCount is the vertexCount of ClipListedFaces).
inline void ClipVertexPairScalar(Mesh& mesh, const std::int32_t (&index)[3], const float (&z)[3],
                                 const std::uint8_t (&uv)[3][2], const int (&behind)[2],
                                 const int (&front)[2], int clipVertices, CopyCorner& n1,
                                 CopyCorner& n2) {
    mesh.ClipVertexCount = static_cast<std::int16_t>(clipVertices);
    CopyCorner* const out[2] = {&n1, &n2};
    for (int k = 0; k < 2; ++k) {
        const int b = behind[k], t = front[k];
        const ClipCorner n = AppendClipVertex(mesh, {index[b], z[b], uv[b][0], uv[b][1]},
                                              {index[t], z[t], uv[t][0], uv[t][1]});
        *out[k] = {n.Index, n.U, n.V};
    }
}

// ScanFacesInOrder's clipping of the faces ClassifyFaces listed (every corner below
// vertexCount, so mesh.VertexCount and FaceCount are vertexCount and faceCount whenever
// there is room), with the clip vertices of a face computed as a pair where pairs is set (SSE2)
// and one at a time by the scalar twin otherwise.
void ClipListedFaces(Mesh& mesh, int vertexCount, int faceCount, int listed,
                     [[maybe_unused]] bool pairs, FaceScan& scan) {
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
#if defined(VANTOREL_SSE2)
        if (pairs) {
            ClipVertexPair(mesh.ViewVertices, index, z, uv, behind, front,
                           vertexCount + clipVertices, n1, n2);
        } else
#endif
        {
            ClipVertexPairScalar(mesh, index, z, uv, behind, front, clipVertices, n1, n2);
        }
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

void ProjectMesh(Mesh& mesh) {
    mesh.ClipVertexCount = 0;
    mesh.ClipFaceCount = 0;
    const int vertexCount = std::clamp<int>(mesh.VertexCount, 0, MaxMeshVertices);
    const int faceCount = std::clamp<int>(mesh.FaceCount, 0, MaxMeshFaces);

    const auto& v = Camera.ViewMatrix.m;
    int i = 0;
    int projectedFrom = 0; // the vertices below it have their screen points already
    const bool pairs = Processor.Level >= SimdLevel::Sse2;
#if defined(VANTOREL_AVX2)
    if (Processor.Level >= SimdLevel::Avx2) {
        i = projectedFrom = ViewAndProjectQuads(mesh, vertexCount);
    }
#endif
#if defined(VANTOREL_SSE2)
    for (; pairs && i + 1 < vertexCount; i += 2) {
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
    ClipListedFaces(mesh, vertexCount, faceCount, listed, pairs, scan);
    ScanFacesInOrder(mesh, rest, vertexCount, faceCount, scan);

    const auto& p = Camera.ProjectionMatrix.m;
    const int projected = vertexCount + mesh.ClipVertexCount;
    i = projectedFrom;
#if defined(VANTOREL_SSE2)
    for (; pairs && i + 1 < projected; i += 2) {
        ProjectPair(p, mesh.ViewVertices[i], mesh.ViewVertices[i + 1], mesh.ScreenPoints[i],
                    mesh.ScreenPoints[i + 1]);
    }
#endif
    for (; i < projected; ++i) {
        ProjectOne(p, mesh.ViewVertices[i], mesh.ScreenPoints[i]);
    }
    FinishDepthRange(mesh, faceCount, scan);
}

// The reference: used by the tests only, which compare ProjectMesh with it bit for bit.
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
