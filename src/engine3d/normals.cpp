// normals.cpp - face normals, smoothed vertex normals, working-vertex reset.
#include "engine3d/normals.h"

#include <algorithm>
#include <cstring>

#include "engine3d/camera.h"
#include "engine3d/lighting.h"

namespace {

// Derives normals from a mesh's working positions and copies the base positions back over them.
// Face normals are written first; smooth shading then adds them up per vertex in the scratch table
// and normalises each used vertex's sum. The table is shared by every call, so two calls must not
// overlap.
struct NormalSumsRecord {
    Vector3 Sums[MaxMeshVertices]; // per vertex: sum of its faces' normals, in face order
};
NormalSumsRecord NormalSums;

void AddTo(Vector3& sum, const Vector3& v) {
    sum.x += v.x;
    sum.y += v.y;
    sum.z += v.z;
}

} // namespace

void ComputeMeshNormals(Mesh& mesh) {
    if (mesh.ShadingMode == ShadingNone) {
        return;
    }
    const int faceCount = std::clamp<int>(mesh.FaceCount, 0, MaxMeshFaces);
    // A negative count has to become 0 here: cast to size_t for the memset below, it would turn
    // into a huge length.
    const int vertexCount = std::clamp<int>(mesh.VertexCount, 0, MaxMeshVertices);
    for (int f = 0; f < faceCount; ++f) {
        Face& face = mesh.Faces[f];
        // A face that fails this test keeps its former Normal; the second pass repeats the test,
        // so that old value never enters a sum.
        if (!FaceInCapacity(face)) {
            continue;
        }
        const Vector3& p0 = mesh.WorkVertices[face.A];
        const Vector3& p1 = mesh.WorkVertices[face.B];
        const Vector3& p2 = mesh.WorkVertices[face.C];
        Vector3 u = SubtractVectorsFloat(p2, p0);
        Vector3 w = SubtractVectorsFloat(p2, p1);
        NormalizeVectorExtended(u);
        NormalizeVectorExtended(w);
        // The products are formed in double and narrowed once. With P0 (0,0,0), P1 (1,0,0), P2
        // (0,1,0), U is (0,1,0), W is (-0.707,0.707,0) and the normal is (0,0,0.707), the sine of
        // 45 degrees.
        face.Normal.x =
            static_cast<float>(static_cast<double>(u.y) * w.z - static_cast<double>(u.z) * w.y);
        face.Normal.y =
            static_cast<float>(static_cast<double>(u.z) * w.x - static_cast<double>(u.x) * w.z);
        face.Normal.z =
            static_cast<float>(static_cast<double>(u.x) * w.y - static_cast<double>(u.y) * w.x);
    }
    if (mesh.ShadingMode != ShadingSmooth) {
        return;
    }
    // Only the entries in use are cleared, so the index tests below must keep additions under
    // vertexCount.
    std::memset(NormalSums.Sums, 0, sizeof(Vector3) * static_cast<std::size_t>(vertexCount));
    for (int f = 0; f < faceCount; ++f) {
        const Face& face = mesh.Faces[f];
        if (!FaceInCapacity(face)) {
            continue;
        }
        // A vertex named twice by one face counts that face once.
        if (face.A < vertexCount) {
            AddTo(NormalSums.Sums[face.A], face.Normal);
        }
        if (face.B != face.A && face.B < vertexCount) {
            AddTo(NormalSums.Sums[face.B], face.Normal);
        }
        if (face.C != face.A && face.C != face.B && face.C < vertexCount) {
            AddTo(NormalSums.Sums[face.C], face.Normal);
        }
    }
    for (int v = 0; v < vertexCount; ++v) {
        if (mesh.BaseVertices[v].flag == 0) {
            continue;
        }
        Vector3 n = NormalSums.Sums[v];
        NormalizeVectorExtended(n);
        // The next line copies the whole Vector3, so the vertex normal's own flag is carried over
        // first.
        n.flag = mesh.VertexNormals[v].flag;
        mesh.VertexNormals[v] = n;
    }
}

void ResetMeshVertices(Mesh& mesh) {
    const int vertexCount = std::clamp<int>(mesh.VertexCount, 0, MaxMeshVertices);
    // Entries from vertexCount on keep their old contents.
    std::memcpy(mesh.WorkVertices, mesh.BaseVertices,
                sizeof(Vector3) * static_cast<std::size_t>(vertexCount));
}
