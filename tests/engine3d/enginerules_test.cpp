// enginerules_test.cpp - engine rules whose faults no other test would see: the real mean of
// CentreMesh, PDO records beyond the mesh capacity, the bubble pass's tie rule in
// ProjectMesh, and smooth directional lighting that leaves unused vertices alone.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "engine3d/pdoreader.h"
#include "engine3d/projection.h"
#include "enginetest.h"
#include "testmesh.h"

namespace {

using EngineRulesTest = EngineTest;

// S = 2 in x (vertex 0 counts twice), M = 2 / 3 as a double: 1 - M rounds to 0.333333343;
// the same steps in floats give 0.333333313.
TEST_F(EngineRulesTest, CentreMeshSubtractsTheMeanAsARealNumber) {
    TestMesh mesh;
    MakeMesh(mesh, 0, 1, {1, 0.1, 0, 0, 0.2, 0, 0, 0.3, 0});
    CentreMesh(mesh);
    EXPECT_EQ(mesh.BaseVertices[0].x, 0.333333343f);
    EXPECT_NE(mesh.BaseVertices[0].x, 0.333333313f);
    EXPECT_EQ(mesh.BaseVertices[1].x, -0.666666687f);
    EXPECT_EQ(mesh.BaseVertices[2].x, -0.666666687f);
    // y: S = 0.1 + 0.1 + 0.2 + 0.3 in floats, each difference rounded once.
    const float sy = 0.1f + 0.1f + 0.2f + 0.3f;
    const float y[3] = {0.1f, 0.2f, 0.3f};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mesh.BaseVertices[i].y, static_cast<float>(double(y[i]) - double(sy) / 3)) << i;
    EXPECT_EQ(mesh.WorkVertices[0].x, 1.0f); // the working vertices stay
}

// A PDO image in memory: NV vertex records at vertex (x = i, normal (0, 0, 1), u = v = 0.5)
// and NF face records (slot 0, normal (0, 1, 0), a, b, c = i, i + 1, i + 2 modulo 3).
struct MemoryPdo {
    std::string Bytes;
    std::size_t Position = 0;
};

bool SeekMemory(void* context, std::int64_t position) {
    auto& m = *static_cast<MemoryPdo*>(context);
    if (position < 0 || std::size_t(position) > m.Bytes.size()) return false;
    m.Position = std::size_t(position);
    return true;
}

bool ReadMemory(void* context, void* destination, std::size_t count) {
    auto& m = *static_cast<MemoryPdo*>(context);
    if (m.Position + count > m.Bytes.size()) return false;
    std::memcpy(destination, m.Bytes.data() + m.Position, count);
    m.Position += count;
    return true;
}

MemoryPdo ManyRecords(int vertices, int faces) {
    constexpr int VertexOffset = 400;
    const int faceOffset = VertexOffset + PdoVertexRecordBytes * vertices;
    MemoryPdo m;
    m.Bytes.assign(std::size_t(faceOffset + PdoFaceRecordBytes * faces), '\0');
    const std::size_t object = 128 + PdoBlockBytes + PdoObjectRecordBytes;
    PutInt32(m.Bytes, object + 52, vertices);
    PutInt32(m.Bytes, object + 56, faces);
    PutInt32(m.Bytes, object + 100, VertexOffset);
    PutInt32(m.Bytes, object + 104, faceOffset);
    for (int i = 0; i < vertices; ++i) {
        const std::size_t at = VertexOffset + std::size_t(PdoVertexRecordBytes) * i;
        PutFloat(m.Bytes, at, float(i));
        PutFloat(m.Bytes, at + 20, 1);                      // normal z
        PutFloat(m.Bytes, at + 28, i < 5000 ? 0.5f : 1.0f); // u: 64 texels, 127 past 5000
        PutFloat(m.Bytes, at + 32, i < 5000 ? 0.5f : 1.0f);
    }
    for (int f = 0; f < faces; ++f) {
        const std::size_t at = faceOffset + std::size_t(PdoFaceRecordBytes) * f;
        PutFloat(m.Bytes, at + 8, f < 5000 ? 1.0f : -1.0f); // normal y
        for (int k = 0; k < 3; ++k)
            PutInt32(m.Bytes, at + 20 + 4 * k, (f + k) % 3);
    }
    return m;
}

// Records beyond the 5000 entries are skipped whole: the 5001st and 5002nd vertex do not
// write their normal or their parked u, v onto vertex 4999, nor the extra faces onto face
// 4999; the records after them are still read in step.
TEST_F(EngineRulesTest, PdoRecordsBeyondTheCapacityAreSkipped) {
    MemoryPdo file = ManyRecords(5002, 5002);
    PdoByteSource source = {SeekMemory, ReadMemory, &file};
    TestMesh mesh;
    CreateMesh(mesh, ShadingSmooth, 1);
    ReadPdoRecords(source, 128, mesh, {});
    ASSERT_EQ(mesh.VertexCount, MaxMeshVertices);
    ASSERT_EQ(mesh.FaceCount, MaxMeshFaces);
    const Vector3& last = mesh.BaseVertices[MaxMeshVertices - 1];
    EXPECT_EQ(last.x, 4999.0f);
    EXPECT_EQ(mesh.VertexNormals[MaxMeshVertices - 1].z, 1.0f);
    EXPECT_EQ(mesh.BaseVertexNormals[MaxMeshVertices - 1].x, 0.5f);
    EXPECT_EQ(mesh.BaseVertexNormals[MaxMeshVertices - 1].y, 0.5f);
    const Face& face = mesh.Faces[MaxMeshFaces - 1];
    EXPECT_EQ(face.Normal.y, 1.0f);
    EXPECT_EQ(face.A, 4999 % 3);
    EXPECT_EQ(face.CornerUV[0][0], 64);
    EXPECT_EQ(file.Position, file.Bytes.size()); // every record read
}

// Corners 0 and 2 share view z -1, corner 1 is in front. The bubble pass moves corner 1 to
// the front and keeps 0 before 2: P0 = 1, P1 = 0, P2 = 2. So N1 (appended first) lies on
// the edge from corner 0 and N2 on the edge from corner 2, and the copy is (P0, N2, N1).
TEST_F(EngineRulesTest, EqualDepthsKeepTheirOrderInTheBubblePass) {
    // View space = world space with y negated (eye at z = 15 looking along +z, offset -15).
    SetCameraParameters(0, 0, 15, 0, 0, 1, 0, -1, 0, 0, 0, -15, 40, 25, 0.1, 300);
    TestMesh mesh;
    MakeMesh(mesh, 0, 1, {-1, 0, -1, 0, 0, 1, 1, 0, -1});
    ASSERT_TRUE(AddFace(mesh, 0, 1, 2));
    const int uv[3][2] = {{0, 0}, {100, 200}, {200, 0}};
    for (int k = 0; k < 3; ++k) {
        mesh.Faces[0].CornerUV[k][0] = std::uint8_t(uv[k][0]);
        mesh.Faces[0].CornerUV[k][1] = std::uint8_t(uv[k][1]);
    }
    ProjectMesh(mesh);
    ASSERT_EQ(mesh.ClipVertexCount, 2);
    ASSERT_EQ(mesh.ClipFaceCount, 1);
    // t = (-1 - 0.01) / (-1 - 1) = 0.505 along each edge from the back corner.
    const Vector3& n1 = mesh.ViewVertices[3];
    const Vector3& n2 = mesh.ViewVertices[4];
    EXPECT_FLOAT_EQ(n1.x, -1 + 0.505f);
    EXPECT_FLOAT_EQ(n2.x, 1 - 0.505f);
    const Face& copy = mesh.Faces[1];
    // uv: (100, 200), then N2 = (200, 0) + 0.505 ((100, 200) - (200, 0)) = (149.5, 101),
    // then N1 = (50.5, 101); halves to even.
    EXPECT_TRUE(FaceIs(copy, {1, 4, 3, {{100, 200}, {150, 101}, {50, 101}}}));
}

// A vertex without the used flag keeps the intensity it held: a face that still names it
// (its flag cleared after AddFace) gets that stale intensity from every directional light,
// whatever its normal says.
TEST_F(EngineRulesTest, SmoothDirectionalLightSkipsUnusedVertices) {
    TestMesh mesh;
    MakeMesh(mesh, ShadingSmooth, 1, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    AddFace(mesh, 0, 1, 2);
    mesh.BaseVertices[2].flag = 0;
    for (int v = 0; v < 3; ++v)
        mesh.VertexNormals[v] = {0, 0, 1, 0}; // facing neither light
    mesh.VertexNormals[0] = {1, 0, 0, 0};
    mesh.LightIntensities[1] = 0.25;
    mesh.LightIntensities[2] = 0.5;
    AddLight(mesh, 1, 0, 0, 200, 0, 0, LightDirectional, 1);
    AddLight(mesh, 0, 1, 0, 0, 100, 0, LightDirectional, 1);
    LightMesh(mesh);
    const Face& face = mesh.Faces[0];
    EXPECT_EQ(face.CornerColours[0][0], 200);
    EXPECT_EQ(face.CornerColours[0][1], 0);
    EXPECT_EQ(face.CornerColours[1][0], 0);   // used: recomputed to 0
    EXPECT_EQ(face.CornerColours[2][0], 100); // 0.5 x 200
    EXPECT_EQ(face.CornerColours[2][1], 50);  // 0.5 x 100
    EXPECT_EQ(mesh.LightIntensities[1], 0.0);
    EXPECT_EQ(mesh.LightIntensities[2], 0.5);
}

} // namespace
