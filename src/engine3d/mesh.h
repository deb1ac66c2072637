// mesh.h - the engine's records (Vector3, ScreenPoint, Face, Light, Mesh) and the set-up
// operations on a mesh: creation, appending vertices and faces, centring, planar mapping.
//
// A Mesh is a set of fixed-capacity parallel arrays: MaxMeshVertices vertices in several
// spaces, MaxMeshFaces triangles, MaxMeshLights lights. CreateMesh allocates them once
// (AllocateMemory: zero-filled; failure is run-time error 203) and they are never released;
// creating a mesh again allocates a fresh set. Appends beyond a capacity are ignored.
// The vertex and face arrays also hold one frame's near-plane clipping output (indices
// from VertexCount and FaceCount on, see camera.h).
//
// Units: model-space positions and normals in 32-bit floats; texture coordinates in texels
// of a 256x256 texture (bytes, wrapping); colours as bytes 0..255.
//
// Face indices: a face whose index lies outside 0..MaxMeshVertices-1 is never stored by
// AddFace, and every per-frame stage skips such a face if a set-up writes one directly, so
// no index ever reaches outside the arrays. Indices within the capacity but at or beyond
// VertexCount are not checked; they read whatever those entries hold.
#pragma once

#include <cstdint>

#include "toolkit2d/buffers.h"

constexpr int MaxMeshVertices = 5000;
constexpr int MaxMeshFaces = 5000;
constexpr int MaxMeshLights = 10;

struct Vector3 {
    float x;
    float y;
    float z;
    std::uint8_t flag; // in BaseVertices: 1 = used by at least one face; elsewhere no meaning
};

// A projected vertex in WorkBuffer pixels.
struct ScreenPoint {
    std::int32_t x; // column
    std::int32_t y; // row
};

struct Face {
    std::int32_t A, B, C;             // vertex indices
    Vector3 Normal;                   // face normal, read by flat lighting
    std::uint8_t CornerColours[3][3]; // corners A, B, C: red, green, blue
    std::uint8_t CornerUV[3][2];      // corners A, B, C: u, v in texels
    Pixel* Texture;                   // the face's own 256x256 texture
    std::uint8_t HasTexture;          // non-zero: switch to Texture before drawing
    std::uint8_t Additive;            // non-zero: second pass, additive span
    std::uint8_t Hidden;              // set per frame by ProjectMesh: 1 = not drawn
};

// Light kinds: 1 point light (Vector = position), 2 directional (Vector = unit direction
// towards the light). Other kinds contribute nothing.
constexpr std::uint8_t LightPoint = 1;
constexpr std::uint8_t LightDirectional = 2;

struct Light {
    Vector3 Vector;
    std::uint8_t Red, Green, Blue; // colour added at full intensity
    std::uint8_t Kind;
    std::uint8_t Enabled; // 0 = skipped
};

// Shading modes.
constexpr std::uint8_t ShadingNone = 0;   // texels drawn unchanged
constexpr std::uint8_t ShadingFlat = 1;   // one colour per face
constexpr std::uint8_t ShadingSmooth = 2; // one colour per corner

struct Mesh {
    Vector3* BaseVertices = nullptr;      // [MaxMeshVertices] model space as built or loaded
    Vector3* WorkVertices = nullptr;      // [MaxMeshVertices] after this frame's motion
    Vector3* VertexNormals = nullptr;     // [MaxMeshVertices] read by smooth lighting
    Vector3* BaseVertexNormals = nullptr; // [MaxMeshVertices] kept copy that scenes rotate
    Vector3* ViewVertices = nullptr;      // [MaxMeshVertices] view space, written by ProjectMesh
    ScreenPoint* ScreenPoints = nullptr;  // [MaxMeshVertices] written by ProjectMesh
    Face* Faces = nullptr;                // [MaxMeshFaces]
    Light* Lights = nullptr;              // [MaxMeshLights]
    double* LightIntensities =
        nullptr; // [MaxMeshVertices] per-face or per-vertex scratch of LightMesh
    std::int16_t FaceCount;
    std::int16_t VertexCount;
    std::int16_t LightCount;
    std::uint8_t ShadingMode;
    std::uint8_t DepthMode; // non-zero: opaque faces test and write depth
    std::uint8_t HasTexture;
    Pixel* Texture;               // selected before the first face is drawn
    std::int16_t ClipVertexCount; // vertices appended after VertexCount this frame
    std::int16_t ClipFaceCount;   // faces appended after FaceCount this frame
};

// Allocates the nine arrays (zero-filled), FaceCount = VertexCount = LightCount = 0,
// ShadingMode and DepthMode as given, HasTexture = 0. The clip counts are left alone. The
// arrays a mesh held before (from an earlier CreateMesh) are freed first, so re-creating a
// mesh holds on to nothing; its arrays start as nullptr.
void CreateMesh(Mesh& mesh, std::uint8_t shadingMode, std::uint8_t depthMode);

// Frees the nine arrays and sets them to nullptr (the counts are left alone).
void FreeMesh(Mesh& mesh);

// Appends a base vertex (x, y, z rounded to floats, flag byte kept) and copies the whole
// entry into WorkVertices. Ignored at MaxMeshVertices.
void AddVertex(Mesh& mesh, double x, double y, double z);

// Appends the face (a, b, c) with all other fields zero and marks the three base vertices
// used. Ignored at MaxMeshFaces, and when an index lies outside 0..MaxMeshVertices-1.
// Returns true when the face was stored (as Faces[FaceCount - 1]).
bool AddFace(Mesh& mesh, std::int16_t a, std::int16_t b, std::int16_t c);

// AddFace for indices computed wider than 16 bits (a reader's index plus its offset): a
// face with an index outside 0..MaxMeshVertices-1 is dropped before any narrowing, so an
// out-of-range index never wraps into a valid one.
bool AddFaceIndices(Mesh& mesh, std::int64_t a, std::int64_t b, std::int64_t c);

// True when the face's three indices lie inside the vertex arrays.
inline bool FaceInCapacity(const Face& face) {
    return static_cast<std::uint32_t>(face.A) < MaxMeshVertices &&
           static_cast<std::uint32_t>(face.B) < MaxMeshVertices &&
           static_cast<std::uint32_t>(face.C) < MaxMeshVertices;
}

// Moves the base vertices by M = S / n, where S starts at vertex 0 and adds vertices
// 0..n-1 (vertex 0 counts twice) in floats; M and the differences are doubles, rounded to
// floats when stored. Nothing for n = 0. WorkVertices unchanged.
void CentreMesh(Mesh& mesh);

// Mesh texture := texture; planar coordinates from the x-y bounding rectangle of the base
// vertices (which always contains the origin): u = (x - minX) / (maxX - minX) * 250 *
// scaleU, v likewise from y, rounded, low 8 bits. A rectangle of zero width (height) gives
// u = 0 (v = 0). With perFace non-zero every face gets the texture too.
void MapTexturePlanar(Mesh& mesh, Pixel* texture, std::uint8_t perFace, double scaleU,
                      double scaleV);
