// normals_test.cpp - face and vertex normals, working-vertex reset.
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "engine3d/camera.h"
#include "engine3d/normals.h"
#include "enginetest.h"
#include "testmesh.h"

// Checks how ComputeMeshNormals treats the shading modes and how ResetMeshVertices refreshes the
// working copy. Faces must be in the mesh before the normals are computed, because AddFace sets
// the used flag that decides which vertices get a normal. Face normals come first, and smooth mode
// then builds each used vertex normal from the faces that name it. Marker values written
// beforehand show which entries a call leaves alone.
TEST(Normals, SingleTriangleNormalIsTheSineOfTheCornerAngle) {
    TestMesh mesh;
    MakeMesh(mesh, ShadingFlat, 1, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    AddFace(mesh, 0, 1, 2);
    mesh.VertexNormals[0] = {5, 6, 7, 0};
    ComputeMeshNormals(mesh);
    EXPECT_EQ(mesh.Faces[0].Normal.x, 0);
    EXPECT_EQ(mesh.Faces[0].Normal.y, 0);
    // The edges are scaled to length 1 before the cross product, but the product is not normalised
    // again. The result is sin 45 degrees = 0.7071, from one of the two sharp corners; a unit
    // normal, or the right angle at vertex 0, would give 1.
    EXPECT_FLOAT_EQ(mesh.Faces[0].Normal.z, 0.70710677f);
    EXPECT_EQ(mesh.VertexNormals[0].x, 5); // flat mode leaves the vertex normals
}

TEST(Normals, ModeZeroDoesNothing) {
    TestMesh mesh;
    MakeMesh(mesh, ShadingNone, 1, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    AddFace(mesh, 0, 1, 2);
    ComputeMeshNormals(mesh);
    // The same triangle has a nonzero z in flat mode, so 0 here means the face was not processed.
    EXPECT_EQ(mesh.Faces[0].Normal.z, 0);
}

TEST(Normals, FaceWithTwoEqualCornersHasAZeroNormal) {
    TestMesh mesh;
    // Vertices 0 and 1 coincide, so one edge has length 0; dividing by that length would leave
    // NaN, which fails the comparisons with 0.
    MakeMesh(mesh, ShadingSmooth, 1, {0, 0, 0, 0, 0, 0, 0, 1, 0});
    AddFace(mesh, 0, 1, 2);
    ComputeMeshNormals(mesh);
    EXPECT_EQ(mesh.Faces[0].Normal.x, 0);
    EXPECT_EQ(mesh.Faces[0].Normal.y, 0);
    EXPECT_EQ(mesh.Faces[0].Normal.z, 0);
}

TEST(Normals, SmoothVertexNormalsAverageTheirFacesAndSkipUnusedVertices) {
    // Two triangles folded along the edge 0-1: normals +z and -x, shared vertices get the
    // normalised sum; vertex 4 is used by no face.
    TestMesh mesh;
    MakeMesh(mesh, ShadingSmooth, 1, {0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, -1, 9, 9, 9});
    AddFace(mesh, 2, 1, 0); // normal along -z or +z
    AddFace(mesh, 3, 1, 0);
    mesh.VertexNormals[4] = {0.25f, 0, 0, 0};
    ComputeMeshNormals(mesh);
    const Vector3 n0 = mesh.Faces[0].Normal;
    const Vector3 n1 = mesh.Faces[1].Normal;
    // Built from the computed face normals with the same normalising call, so exact equality holds
    // whichever way the two normals point.
    Vector3 sum = {n0.x + n1.x, n0.y + n1.y, n0.z + n1.z, 0};
    NormalizeVectorExtended(sum);
    EXPECT_EQ(mesh.VertexNormals[0].x, sum.x);
    EXPECT_EQ(mesh.VertexNormals[0].z, sum.z);
    EXPECT_NEAR(std::hypot(sum.x, sum.y, sum.z), 1, 1e-6);
    // Vertex 2 belongs to face 0 alone, yet its normal is still normalised, since a face normal
    // may be shorter than 1.
    Vector3 only = n0;
    NormalizeVectorExtended(only);
    EXPECT_EQ(mesh.VertexNormals[2].z, only.z);
    EXPECT_EQ(mesh.VertexNormals[4].x, 0.25f);
}

TEST(Normals, VertexSumsEqualAScanOverAllFacesInOrder) {
    // The standard leaves the distributions' output to the library, so the mesh may differ between
    // platforms; the test compares only against its own scan and does not depend on particular
    // values.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-10, 10);
    std::uniform_int_distribution<int> index(0, 59);
    TestMesh mesh;
    CreateMesh(mesh, ShadingSmooth, 1);
    for (int i = 0; i < 60; ++i) {
        AddVertex(mesh, coordinate(random), coordinate(random), coordinate(random));
    }
    for (int f = 0; f < 300; ++f) {
        const int a = index(random);
        // Every seventh face repeats corner A as C, which mixes faces with two equal corners into
        // the sums.
        AddFace(mesh, static_cast<std::int16_t>(a), static_cast<std::int16_t>(index(random)),
                static_cast<std::int16_t>(f % 7 == 0 ? a : index(random)));
    }
    ComputeMeshNormals(mesh);
    for (int v = 0; v < mesh.VertexCount; ++v) {
        if (mesh.BaseVertices[v].flag == 0) {
            continue;
        }
        Vector3 s = {0, 0, 0, 0};
        for (int f = 0; f < mesh.FaceCount; ++f) {
            const Face& face = mesh.Faces[f];
            // A face that names the vertex twice is added once. Float addition depends on order,
            // so the exact comparison below holds only if the engine also adds faces in ascending
            // order.
            if (face.A == v || face.B == v || face.C == v) {
                s.x += face.Normal.x;
                s.y += face.Normal.y;
                s.z += face.Normal.z;
            }
        }
        NormalizeVectorExtended(s);
        EXPECT_EQ(mesh.VertexNormals[v].x, s.x) << v;
        EXPECT_EQ(mesh.VertexNormals[v].y, s.y) << v;
        EXPECT_EQ(mesh.VertexNormals[v].z, s.z) << v;
    }
}

TEST(Normals, ResetMeshVerticesCopiesPositionsAndFlags) {
    TestMesh mesh;
    MakeMesh(mesh, ShadingNone, 1, {1, 2, 3, 4, 5, 6});
    // Marks only vertex 1, so the copied flags differ between the two vertices.
    AddFace(mesh, 1, 1, 1);
    mesh.WorkVertices[0] = {9, 9, 9, 0};
    mesh.WorkVertices[1] = {9, 9, 9, 0};
    mesh.WorkVertices[2] = {7, 7, 7, 0}; // beyond VertexCount: untouched
    ResetMeshVertices(mesh);
    EXPECT_EQ(mesh.WorkVertices[0].x, 1);
    EXPECT_EQ(mesh.WorkVertices[1].z, 6);
    EXPECT_EQ(mesh.WorkVertices[1].flag, 1);
    EXPECT_EQ(mesh.WorkVertices[2].x, 7);

    TestMesh empty;
    CreateMesh(empty, 0, 1);
    // With a count of 0 not even slot 0 may be written.
    empty.WorkVertices[0] = {3, 3, 3, 0};
    ResetMeshVertices(empty);
    EXPECT_EQ(empty.WorkVertices[0].x, 3);
}
