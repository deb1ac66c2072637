// lighting.h - per-mesh lights and the per-frame corner colours they give.
//
// LightMesh starts every corner colour of faces 0..FaceCount-1 at black (white for
// ShadingMode 0, which then stops) and adds each enabled light with saturation
// (SaturatingAddTable, toolkit2d, which must be built first): per face from the face normal
// in flat mode, per vertex from the vertex normals in smooth mode. Intensity I is a dot
// product clamped below at 0; a light's byte c adds round(I * c) (halves to even, low 8
// bits, so an intensity above 1 can wrap). A vector of length 0 that must be normalised
// gives intensity 0. Point lights shine from the light towards the surface: a face is lit
// when its normal points away from the light.
#pragma once

#include "engine3d/mesh.h"

// The vector helpers of the engine; each name says its precision (the arithmetic's type)
// and the direction of a difference.
//
// out = in / |in| in double arithmetic, components rounded to floats. Returns false (out
// untouched) for a zero vector. (NormalizeVectorExtended, camera.h, is the long double one.)
bool NormalizeVectorDouble(const Vector3& in, Vector3& out);
// a.x b.x + a.y b.y + a.z b.z in double arithmetic, rounded to a float.
float DotVector3(const Vector3& a, const Vector3& b);
// a - b, component by component in float arithmetic; the flag byte is 0.
Vector3 SubtractVectorsFloat(const Vector3& a, const Vector3& b);

// Appends a light (vector as floats; a directional light's vector is stored normalised).
// Ignored at MaxMeshLights.
void AddLight(Mesh& mesh, double x, double y, double z, std::uint8_t red, std::uint8_t green,
              std::uint8_t blue, std::uint8_t kind, std::uint8_t enabled);

// LightMesh's scratch in smooth mode: the colour of each vertex below VertexCount (red,
// green, blue, then a spare byte kept 0, so that colours move four bytes at a time), lit
// once and copied to every corner that names it.
struct LightScratchRecord {
    std::uint8_t VertexColours[MaxMeshVertices][4];
};
extern LightScratchRecord LightScratch;

// Recomputes the CornerColours of faces 0..FaceCount-1 from the lights.
void LightMesh(Mesh& mesh);
