// camera.h - the one global camera, the per-mesh projection with near-plane clipping and
// depth range, the rotations that scenes animate with, and the matrix helpers behind them.
//
// Spaces: world (model) space in floats; view space after ViewMatrix, in which the camera
// looks along +z and a positive y points down the screen; pixel space of the current
// RenderTarget (toolkit2d), columns and rows of the 320x200 WorkBuffer. Matrices are 4x4
// doubles, row-major, acting on column vectors (M·v).
//
// ProjectMesh writes ViewVertices, ScreenPoints, the Hidden flags and the clip region:
// a face crossing the near plane (view z = NearPlaneZ; a vertex is in front only when its
// z is strictly greater) is hidden and replaced by one or two clipped copies appended after
// FaceCount, on new vertices appended after VertexCount. When the arrays have no room left
// for a face's copies, that face and every later face that needs clipping are hidden for
// the frame. Screen coordinates are rounded (halves to even) and saturate to 32 bits; a
// vertex at view z = -1 (w = 0) gives 0 or a saturated value, never undefined behaviour.
//
// DepthMin/DepthMax hold the view-z range (widened by 1 on both sides) of the visible faces
// of the last mesh projected; RenderMesh of the same mesh reads them.
//
// Rotations take angles in degrees (factor RadiansPerDegreeExtended of toolkit2d/angles.h) and
// compute sine and cosine in long double (x87 extended); results are stored as floats. The sine and
// cosine of the last few angles are kept (Camera.Angles), so a frame that turns every vertex
// by the same angles computes them once per angle: the same function of the same input,
// so the same bits. Callers that hold an angle's SineCosine can pass it to the By forms.
#pragma once

#include "engine3d/mesh.h"

constexpr double NearPlaneZ = 0.01;

struct Matrix4 {
    double m[4][4]; // m[row][column]
};

// Sine and cosine of one angle, in extended precision.
struct SineCosine {
    long double Sine;
    long double Cosine;
};

// The sine and cosine of the last AngleCacheSize angles asked for, keyed by the bits of the
// angle (so -0 and +0 are different keys, and a NaN matches only itself); Next is the entry
// replaced next (round robin). An entry with Used false holds nothing.
constexpr int AngleCacheSize = 8;
struct AngleCacheRecord {
    std::uint64_t Key[AngleCacheSize];
    SineCosine Value[AngleCacheSize];
    bool Used[AngleCacheSize];
    int Next;
};

struct CameraRecord {
    Matrix4 ViewMatrix;       // world -> view
    Matrix4 ProjectionMatrix; // view (z + 1) -> homogeneous pixels; rows 0, 1, 3 used
    double ViewScaleX;        // SetCamera's view plane is 16 * ViewScaleX wide
    double ViewScaleY;        // and 10 * ViewScaleY high
    double DepthMin;          // view-z range of the last ProjectMesh
    double DepthMax;
    Vector3 OriginVector;    // all zero: the pivot scenes rotate about
    AngleCacheRecord Angles; // sine and cosine of the rotations' recent angles
};
extern CameraRecord Camera;

void MatrixIdentity(Matrix4& m);
// dst = B·A (dst may be A or B).
void MatrixMultiply(Matrix4& dst, const Matrix4& a, const Matrix4& b);
Matrix4 MatrixScale(double sx, double sy, double sz);
Matrix4 MatrixTranslate(double tx, double ty, double tz);
// Affine inverse: 3x3 block by cofactors, translation -(inverse)·t, bottom row (0,0,0,1).
// A determinant of exactly 0 gives the all-zero matrix.
Matrix4 MatrixInvert(const Matrix4& m);
// out = M·(x, y, z, w).
void TransformPoint(const Matrix4& m, const double in[4], double out[4]);

// Divides v by its Euclidean length in long double (x87 extended) arithmetic, components
// stored as floats; a vector of length exactly 0 is left unchanged. The flag byte is kept.
// (NormalizeVectorDouble, lighting.h, is the double one.)
void NormalizeVectorExtended(Vector3& v);

// Rebuilds ViewMatrix and ProjectionMatrix from the current RenderTarget size; see the
// file header for what each parameter does. eyeOffset's z sets the focal length.
void SetCameraParameters(double eyeX, double eyeY, double eyeZ, double forwardX, double forwardY,
                         double forwardZ, double upX, double upY, double upZ, double eyeOffsetX,
                         double eyeOffsetY, double eyeOffsetZ, double planeWidth,
                         double planeHeight, double nearZ, double farZ);

// SetCameraParameters with eye = position, forward = target - position, the view plane
// 16 * ViewScaleX by 10 * ViewScaleY, near 0.1, far 300. Flag bytes are ignored.
void SetCamera(const Vector3& position, const Vector3& target, const Vector3& up,
               const Vector3& eyeOffset);

// The start-up camera: eye (0, 0, -10), forward (0, 0, 1), up (0, -1, 0), eye offset
// (0, 0, -15), plane 40 x 25, near 0.1, far 300, which on a 320x200 target maps a view
// point to (160 + 120 x / (z + 1), 100 + 120 y / (z + 1)). While the RenderTarget has no
// size yet (the rasterizer starts before the buffers exist) it is built for 320x200.
void SetDefaultCamera();

// DepthMin := 0, DepthMax := 0.
void ResetDepthRange();

// View transform, near-plane clipping, projection and depth range of one mesh (see above).
void ProjectMesh(Mesh& mesh);

// ProjectMesh one vertex and one face at a time, in face order, without the scratch below:
// the scalar reference of its vector and reordered steps, the same results bit for bit (the
// tests compare the two).
void ProjectMeshReference(Mesh& mesh);

// ProjectMesh's scratch, of the mesh it projected last: for each view vertex below
// VertexCount its z where it lies in front of the near plane, else -1; and the faces that
// cross the plane (those before the first face naming a vertex at or past VertexCount), in
// order. Quads: ProjectMesh takes the vertices four at a time (ViewAndProjectQuads); set at
// start-up where the processor has AVX2, cleared by tests to check the pairs.
struct ProjectionRecord {
    float FrontZ[MaxMeshVertices];
    std::int16_t CrossingFaces[MaxMeshFaces];
    bool Quads;
};
extern ProjectionRecord Projection;

#if defined(__x86_64__) || defined(__i386__)
// Compiled for AVX2 (camera_avx2.cpp); call only where the processor has it.
#define VANTOREL_HAVE_AVX2_PROJECTION 1
// ProjectMesh's vertex pass for vertices 0 .. 4 * (count / 4) - 1, four at a time: their
// view vertices, Projection.FrontZ entries and screen points, bit for bit as one at a time.
// Returns the number of vertices done.
int ViewAndProjectQuads(Mesh& mesh, int count);
#endif

// out := point turned about pivot by angle degrees; out may be point itself.
// RotateX: (d.x, d.y cos + d.z sin, -d.y sin + d.z cos); RotateY: (d.x cos - d.z sin,
// d.y, d.x sin + d.z cos); RotateZ: (d.x cos + d.y sin, -d.x sin + d.y cos, d.z),
// with d = point - pivot, then pivot added back.
void RotateX(Vector3& out, const Vector3& point, const Vector3& pivot, double angle);
void RotateY(Vector3& out, const Vector3& point, const Vector3& pivot, double angle);
void RotateZ(Vector3& out, const Vector3& point, const Vector3& pivot, double angle);

// sin and cos of angle * RadiansPerDegreeExtended in long double: what the rotations use.
SineCosine AngleSineCosine(double angle);
// AngleSineCosine(angle) through Camera.Angles: computed only when the angle is not kept.
SineCosine CachedSineCosine(double angle);
// The rotations with the angle's sine and cosine given: RotateX(out, point, pivot, a) is
// RotateXBy(out, point, pivot, AngleSineCosine(a)), bit for bit.
void RotateXBy(Vector3& out, const Vector3& point, const Vector3& pivot, const SineCosine& sc);
void RotateYBy(Vector3& out, const Vector3& point, const Vector3& pivot, const SineCosine& sc);
void RotateZBy(Vector3& out, const Vector3& point, const Vector3& pivot, const SineCosine& sc);

// A turn about the origin by RotateZ z, then RotateY y, then RotateX x degrees, its sines
// and cosines taken once, for turning many vectors alike: the rock field's rocks, the
// rooms' and flights' cameras, the spin angles.
struct TurnZYXRecord {
    SineCosine Z, Y, X;
};
TurnZYXRecord MakeTurnZYX(double z, double y, double x);
// out := in turned, bit for bit what RotateZ, RotateY, RotateX about Camera.OriginVector give
// (out may be in; its flag byte is kept).
void ApplyTurnZYX(Vector3& out, const Vector3& in, const TurnZYXRecord& turn);
// v := v turned by MakeTurnZYX(z, y, x).
void TurnZYX(Vector3& v, double z, double y, double x);

// The rotations and the turn of whole arrays, for 0 <= i < count: out[i] := in[i] rotated
// about the origin (+0, +0, +0), as Camera.OriginVector is: bit for bit what RotateXBy,
// RotateYBy, RotateZBy about it and ApplyTurnZYX give one vector at a time (flag bytes of out
// kept); nothing for a count of 0 or less. out and in are the same array or do not overlap.
void RotateXToArray(Vector3* out, const Vector3* in, int count, const SineCosine& sc);
void RotateYToArray(Vector3* out, const Vector3* in, int count, const SineCosine& sc);
void RotateZToArray(Vector3* out, const Vector3* in, int count, const SineCosine& sc);
void ApplyTurnZYXToArray(Vector3* out, const Vector3* in, int count, const TurnZYXRecord& turn);
