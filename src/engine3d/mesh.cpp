// mesh.cpp - mesh creation, appends, centring and planar texture mapping.
#include "engine3d/mesh.h"

#include "engine3d/fixedmath.h"
#include "platform/runtime.h"

namespace {

// Builds meshes in fixed-capacity arrays: CreateMesh allocates them, AddVertex and AddFace append,
// and CentreMesh and MapTexturePlanar work on what has been appended so far. CreateMesh has to
// come first, since the appends check counts but not pointers. Centring and mapping read
// BaseVertices, so they belong after the vertices are in, and mapping also after the faces. Vertex
// flags set by AddFace tell the lighting which vertices are in use.
template <typename T> T* AllocateArray(int count) {
    return static_cast<T*>(AllocateMemory(sizeof(T) * static_cast<std::size_t>(count)));
}

// The pointer is taken by reference so that the mesh's own field becomes null, and a second
// FreeMesh does not free the same block again.
template <typename T> void ReleaseArray(T*& array) {
    FreeMemory(array);
    array = nullptr;
}

} // namespace

void FreeMesh(Mesh& mesh) {
    ReleaseArray(mesh.BaseVertices);
    ReleaseArray(mesh.WorkVertices);
    ReleaseArray(mesh.VertexNormals);
    ReleaseArray(mesh.BaseVertexNormals);
    ReleaseArray(mesh.ViewVertices);
    ReleaseArray(mesh.ScreenPoints);
    ReleaseArray(mesh.Faces);
    ReleaseArray(mesh.Lights);
    ReleaseArray(mesh.LightIntensities);
}

void CreateMesh(Mesh& mesh, std::uint8_t shadingMode, std::uint8_t depthMode) {
    // This reads the old pointers, so the mesh must be a properly constructed one, with null or
    // live arrays, never raw memory.
    FreeMesh(mesh);
    mesh.BaseVertices = AllocateArray<Vector3>(MaxMeshVertices);
    mesh.WorkVertices = AllocateArray<Vector3>(MaxMeshVertices);
    mesh.VertexNormals = AllocateArray<Vector3>(MaxMeshVertices);
    mesh.BaseVertexNormals = AllocateArray<Vector3>(MaxMeshVertices);
    mesh.ViewVertices = AllocateArray<Vector3>(MaxMeshVertices);
    mesh.ScreenPoints = AllocateArray<ScreenPoint>(MaxMeshVertices);
    mesh.Faces = AllocateArray<Face>(MaxMeshFaces);
    mesh.Lights = AllocateArray<Light>(MaxMeshLights);
    // Flat lighting indexes this array by face and smooth lighting by vertex, so it must hold the
    // larger of the two capacities; both are 5000 now.
    mesh.LightIntensities = AllocateArray<double>(MaxMeshVertices);
    mesh.FaceCount = 0;
    mesh.VertexCount = 0;
    mesh.LightCount = 0;
    mesh.ShadingMode = shadingMode;
    mesh.DepthMode = depthMode;
    mesh.HasTexture = 0;
}

void AddVertex(Mesh& mesh, double x, double y, double z) {
    if (mesh.VertexCount >= MaxMeshVertices) {
        return;
    }
    // Only the position is written. The flag stays, because a face may have named this entry
    // before its vertex was appended, and the copy into WorkVertices carries it along.
    Vector3& base = mesh.BaseVertices[mesh.VertexCount];
    base.x = static_cast<float>(x);
    base.y = static_cast<float>(y);
    base.z = static_cast<float>(z);
    mesh.WorkVertices[mesh.VertexCount] = base;
    mesh.VertexCount = static_cast<std::int16_t>(mesh.VertexCount + 1);
}

bool AddFace(Mesh& mesh, std::int16_t a, std::int16_t b, std::int16_t c) {
    if (mesh.FaceCount >= MaxMeshFaces) {
        return false;
    }
    // The limit is the capacity, not VertexCount, so faces may be added ahead of their vertices.
    if (a < 0 || a >= MaxMeshVertices || b < 0 || b >= MaxMeshVertices || c < 0 ||
        c >= MaxMeshVertices) {
        return false; // would reach outside the vertex arrays: the face is dropped
    }
    // Only the indices are stored; the normal, texture and other fields stay zero because
    // CreateMesh zero-fills the array.
    Face& face = mesh.Faces[mesh.FaceCount];
    face.A = a;
    face.B = b;
    face.C = c;
    mesh.BaseVertices[a].flag = 1;
    mesh.BaseVertices[b].flag = 1;
    mesh.BaseVertices[c].flag = 1;
    mesh.FaceCount = static_cast<std::int16_t>(mesh.FaceCount + 1);
    return true;
}

bool AddFaceIndices(Mesh& mesh, std::int64_t a, std::int64_t b, std::int64_t c) {
    // The test runs on the 64-bit values: 65541 narrowed to 16 bits would become 5 and pass
    // AddFace's own check.
    auto inside = [](std::int64_t i) { return i >= 0 && i < MaxMeshVertices; };
    if (!inside(a) || !inside(b) || !inside(c)) {
        return false;
    }
    return AddFace(mesh, static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                   static_cast<std::int16_t>(c));
}

void CentreMesh(Mesh& mesh) {
    const int n = mesh.VertexCount;
    // Guards the divisions by n below, and the read of vertex 0 above them.
    if (n <= 0) {
        return;
    }
    float sx = mesh.BaseVertices[0].x;
    float sy = mesh.BaseVertices[0].y;
    float sz = mesh.BaseVertices[0].z;
    for (int i = 0; i < n; ++i) {
        sx += mesh.BaseVertices[i].x;
        sy += mesh.BaseVertices[i].y;
        sz += mesh.BaseVertices[i].z;
    }
    // The sum is kept in floats, the mean M is a real: divided and subtracted in double,
    // each result rounded to a float.
    const double mx = double(sx) / n;
    const double my = double(sy) / n;
    const double mz = double(sz) / n;
    for (int i = 0; i < n; ++i) {
        Vector3& v = mesh.BaseVertices[i];
        v.x = static_cast<float>(v.x - mx);
        v.y = static_cast<float>(v.y - my);
        v.z = static_cast<float>(v.z - mz);
    }
}

void MapTexturePlanar(Mesh& mesh, Pixel* texture, std::uint8_t perFace, double scaleU,
                      double scaleV) {
    // Starting from 0 instead of the first vertex keeps the origin inside the rectangle. For x
    // running from 2 to 6, minX stays 0 and the width is 6, so x = 2 maps to 2 / 6 * 250, which
    // rounds to 83 at scale 1.
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < mesh.VertexCount; ++i) {
        const Vector3& p = mesh.BaseVertices[i];
        if (p.x > maxX) maxX = p.x;
        if (p.y > maxY) maxY = p.y;
        if (p.x < minX) minX = p.x;
        if (p.y < minY) minY = p.y;
    }
    mesh.HasTexture = 1;
    mesh.Texture = texture;
    const double width = static_cast<double>(maxX) - minX;
    const double height = static_cast<double>(maxY) - minY;
    // Covers the faces present now; a face appended later gets no coordinates from this call.
    for (int f = 0; f < mesh.FaceCount; ++f) {
        Face& face = mesh.Faces[f];
        if (!FaceInCapacity(face)) {
            continue;
        }
        const std::int32_t corners[3] = {face.A, face.B, face.C};
        for (int k = 0; k < 3; ++k) {
            const Vector3& p = mesh.BaseVertices[corners[k]];
            // A rectangle of zero width or height has no extent to map: coordinate 0.
            const double u =
                width != 0 ? (static_cast<double>(p.x) - minX) / width * 250 * scaleU : 0;
            const double v =
                height != 0 ? (static_cast<double>(p.y) - minY) / height * 250 * scaleV : 0;
            // Scales above 1 repeat the texture through the byte wrap: at scaleU 2 the far edge
            // gives 500, stored as 244.
            face.CornerUV[k][0] = LowByte(u);
            face.CornerUV[k][1] = LowByte(v);
        }
        // A face skipped above for a bad index gets neither coordinates nor its own texture.
        if (perFace != 0) {
            face.Texture = texture;
            face.HasTexture = 1;
        }
    }
}
