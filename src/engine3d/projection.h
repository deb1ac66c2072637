// projection.h - the per-mesh projection: view transform, near-plane clipping, projection
// to pixels and depth range, with its scalar reference.
//
// ProjectMesh writes ViewVertices, ScreenPoints, the Hidden flags and the clip region:
// a face crossing the near plane (view z = NearPlaneZ; a vertex is in front only when its
// z is strictly greater) is hidden and replaced by one or two clipped copies appended after
// FaceCount, on new vertices appended after VertexCount. When the arrays have no room left
// for a face's copies, that face and every later face that needs clipping are hidden for
// the frame. Screen coordinates are rounded (halves to even) and saturate to 32 bits; a
// vertex at view z = -1 (w = 0) gives 0 or a saturated value, never undefined behaviour.
// The matrices are the camera's (camera.h); Camera.DepthMin/DepthMax receive the range.
#pragma once

#include "engine3d/mesh.h"
#include "platform/processor.h"

constexpr double NearPlaneZ = 0.01;

// View transform, near-plane clipping, projection and depth range of one mesh (see above).
void ProjectMesh(Mesh& mesh);

// ProjectMesh one vertex and one face at a time, in face order, without the scratch below:
// the scalar reference of its vector and reordered steps, the same results bit for bit (the
// tests compare the two).
void ProjectMeshReference(Mesh& mesh);

// ProjectMesh's scratch, of the mesh it projected last: for each view vertex below
// VertexCount its z where it lies in front of the near plane, else -1; and the faces that
// cross the plane (those before the first face naming a vertex at or past VertexCount), in
// order. ProjectMesh takes the vertices four at a time (ViewAndProjectQuads) at
// Processor.Level Avx2, in pairs at Sse2, and one at a time at Scalar (platform/processor.h).
struct ProjectionRecord {
    float FrontZ[MaxMeshVertices];
    std::int16_t CrossingFaces[MaxMeshFaces];
};
extern ProjectionRecord Projection;

#if defined(VANTOREL_AVX2)
// Compiled for AVX2 (projection_avx2.cpp); call only at Processor.Level Avx2.
// ProjectMesh's vertex pass for vertices 0 .. 4 * (count / 4) - 1, four at a time: their
// view vertices, Projection.FrontZ entries and screen points, bit for bit as one at a time.
// Returns the number of vertices done.
int ViewAndProjectQuads(Mesh& mesh, int count);
#endif
