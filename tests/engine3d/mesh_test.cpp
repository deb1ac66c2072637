// mesh_test.cpp - mesh creation, appends, centring, planar mapping, the rounding helper.
#include <cmath>
#include <limits>
#include <utility>

#include <gtest/gtest.h>

#include "engine3d/fixedmath.h"
#include "engine3d/mesh.h"
#include "enginetest.h"
#include "platform/processor.h"
#include "testmesh.h"

// Checks the integer conversion helpers first, then the calls that build, centre and texture a
// mesh, against values worked out by hand. The fast rounding functions are compared with the plain
// ones over boundary values, and literals then pin a few results so that two equally wrong answers
// cannot pass. The mesh tests share no fixture: they set up a fresh TestMesh through CreateMesh or
// MakeMesh before any append, and read the result straight from its arrays. Several of them also
// check what must stay untouched, such as flags, working vertices and face textures.
TEST(FixedMath, FastRoundingEqualsTheProgramsRounding) {
    // Halves test ties going to the even neighbour. 0.49999999999999994 is the largest double
    // below 0.5, where adding 0.5 and truncating would give 1 instead of 0. The values around
    // 2147483647 and -2147483648 sit on both sides of the int32 limits: 2147483647.4 still rounds
    // into range, while 2147483647.5 does not.
    const double cases[] = {0.5,
                            1.5,
                            2.5,
                            -0.5,
                            -1.5,
                            -2.5,
                            63.5,
                            127.5,
                            0.49999999999999994,
                            1e-300,
                            -7.25,
                            2147483646.5,
                            2147483647.4,
                            2147483647.5,
                            3e9,
                            -2147483648.4,
                            -2147483648.5,
                            -3e9,
                            1e300,
                            -1e300,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (double x : cases) {
        EXPECT_EQ(FastRoundToInt32(x), RoundToInt32(x)) << x;
        EXPECT_EQ(FastLowByte(x), LowByte(x)) << x;
#if defined(VANTOREL_SSE2)
        // The pair version, with every case beside an in-range value and beside every case
        // (one lane out of range sends both lanes the scalar way).
        for (double y : cases) {
            for (const auto& [a, b] : {std::pair{x, 3.5}, std::pair{x, y}}) {
                // No case rounds to 1, so an output that the call fails to write shows up as a
                // mismatch.
                std::int32_t first = 1, second = 1;
                // _mm_set_pd takes the high lane first, so a lands in the low lane and has to come
                // back as first.
                FastRoundPairToInt32(_mm_set_pd(b, a), first, second);
                EXPECT_EQ(first, RoundToInt32(a)) << a << " beside " << b;
                EXPECT_EQ(second, RoundToInt32(b)) << b << " beside " << a;
            }
        }
#endif
    }
    EXPECT_EQ(FastRoundToInt32(63.5), 64);
    EXPECT_EQ(FastRoundToInt32(-2.5), -2);
    // Out-of-range values saturate at the nearer int32 limit, and NaN becomes 0.
    EXPECT_EQ(FastRoundToInt32(1e300), INT32_MAX);
    EXPECT_EQ(FastRoundToInt32(-1e300), INT32_MIN);
    EXPECT_EQ(FastRoundToInt32(std::nan("")), 0);
    EXPECT_EQ(FastLowByte(256 + 7), 7);
}

TEST(FixedMath, WrapKeepsTheLowBits) {
    // 2^32 has no bit set in its low 32, and 2^31 has just the sign bit, which reads as INT32_MIN.
    EXPECT_EQ(WrapInt32(std::int64_t{1} << 32), 0);
    EXPECT_EQ(WrapInt32((std::int64_t{1} << 31)), INT32_MIN);
    EXPECT_EQ(WrapInt32(-1), -1);
    EXPECT_EQ(WrapUint16(-1), 0xFFFF);
    EXPECT_EQ(WrapUint16(0x12345), 0x2345);
}

TEST(Mesh, CreateMeshSetsCountsAndModes) {
    TestMesh mesh{};
    // A nonzero mark, so the check below can tell an untouched field from a cleared one.
    mesh.ClipFaceCount = 7;
    CreateMesh(mesh, 2, 1);
    EXPECT_EQ(mesh.VertexCount, 0);
    EXPECT_EQ(mesh.FaceCount, 0);
    EXPECT_EQ(mesh.LightCount, 0);
    EXPECT_EQ(mesh.ShadingMode, 2);
    EXPECT_EQ(mesh.DepthMode, 1);
    EXPECT_EQ(mesh.HasTexture, 0);
    EXPECT_EQ(mesh.ClipFaceCount, 7); // left to ProjectMesh
    ASSERT_NE(mesh.Faces, nullptr);
    // Reading the last elements shows that the arrays have their full length and start zeroed, not
    // just the entries in use.
    EXPECT_EQ(mesh.Faces[MaxMeshFaces - 1].A, 0);
    EXPECT_EQ(mesh.BaseVertices[MaxMeshVertices - 1].flag, 0);
}

TEST(Mesh, AddVertexRoundsToFloatAndCopiesTheFlag) {
    TestMesh mesh;
    CreateMesh(mesh, 0, 1);
    ASSERT_TRUE(AddFace(mesh, 0, 1, 2)); // before the vertices exist: marks them used
    AddVertex(mesh, 0.1, 2, -3);
    EXPECT_EQ(mesh.VertexCount, 1);
    // 0.1 has no exact binary form, so the stored coordinate equals the float 0.1f and not the
    // double that was passed.
    EXPECT_EQ(mesh.BaseVertices[0].x, 0.1f);
    EXPECT_EQ(mesh.BaseVertices[0].flag, 1);
    EXPECT_EQ(mesh.WorkVertices[0].flag, 1);
    EXPECT_EQ(mesh.WorkVertices[0].z, -3.0f);
}

TEST(Mesh, AppendsBeyondCapacityAreIgnored) {
    TestMesh mesh;
    CreateMesh(mesh, 0, 1);
    for (int i = 0; i < MaxMeshVertices; ++i) {
        AddVertex(mesh, i, 0, 0);
    }
    // If this append were stored over the last vertex, x there would be -1 instead of 4999.
    AddVertex(mesh, -1, -1, -1);
    EXPECT_EQ(mesh.VertexCount, MaxMeshVertices);
    EXPECT_EQ(mesh.BaseVertices[MaxMeshVertices - 1].x, 4999.0f);
    for (int i = 0; i < MaxMeshFaces; ++i) {
        ASSERT_TRUE(AddFace(mesh, 0, 1, 2));
    }
    // The accepted faces used vertices 0 to 2 only, so the flag of vertex 3 shows whether a
    // refused face still marks its corners.
    EXPECT_FALSE(AddFace(mesh, 3, 4, 5));
    EXPECT_EQ(mesh.FaceCount, MaxMeshFaces);
    EXPECT_EQ(mesh.BaseVertices[3].flag, 0);
}

TEST(Mesh, FacesOutsideTheArraysAreDropped) {
    struct Case {
        std::int64_t a, b, c;
        bool stored;
    };
    // Indices are checked against the array size and not against VertexCount: the first case is
    // stored although the mesh has no vertices, and 4999 is the last index allowed.
    const Case cases[] = {{0, 1, 4999, true},
                          {-1, 1, 2, false},
                          {0, 5000, 2, false},
                          {0, 1, 32767, false},
                          {65536 + 3, 1, 2, false}};
    for (const Case& c : cases) {
        TestMesh mesh;
        CreateMesh(mesh, 0, 1);
        EXPECT_EQ(AddFaceIndices(mesh, c.a, c.b, c.c), c.stored) << c.a << " " << c.b;
        EXPECT_EQ(mesh.FaceCount, c.stored ? 1 : 0);
        EXPECT_EQ(mesh.BaseVertices[3].flag, 0); // 65539 did not wrap onto vertex 3
    }
    TestMesh mesh;
    CreateMesh(mesh, 0, 1);
    EXPECT_FALSE(AddFace(mesh, 0, -5, 1));
    EXPECT_EQ(mesh.FaceCount, 0);
}

TEST(Mesh, CentreMeshCountsVertexZeroTwice) {
    struct Case {
        std::vector<double> in, out;
    };
    // The sum takes vertex 0 twice but is divided by the plain count. In the first case x gives (2
    // + 2 + 4) / 2 = 4, so 2 and 4 become -2 and 0; the true mean would be 3.
    const Case cases[] = {
        {{2, 0, 0, 4, 0, 0}, {-2, 0, 0, 0, 0, 0}},
        {{0, 0, 0, 2, 4, 6}, {-1, -2, -3, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        TestMesh mesh;
        MakeMesh(mesh, 0, 1, c.in);
        CentreMesh(mesh);
        for (int i = 0; i < mesh.VertexCount; ++i) {
            EXPECT_EQ(mesh.BaseVertices[i].x, c.out[3 * i]);
            EXPECT_EQ(mesh.BaseVertices[i].y, c.out[3 * i + 1]);
            EXPECT_EQ(mesh.BaseVertices[i].z, c.out[3 * i + 2]);
            EXPECT_EQ(mesh.WorkVertices[i].x, c.in[3 * i]); // working vertices untouched
        }
    }
    // With no vertices there is nothing to average, and the coordinates must stay 0; a NaN from
    // dividing zero by zero would fail the comparison.
    TestMesh empty;
    CreateMesh(empty, 0, 1);
    CentreMesh(empty);
    EXPECT_EQ(empty.BaseVertices[0].x, 0.0f);
}

TEST(Mesh, MapTexturePlanarMeasuresFromTheOrigin) {
    Pixel texture[4];
    Pixel other[4];
    TestMesh mesh;
    // All x >= 1: u still counts from x = 0. y spans -2..2.
    MakeMesh(mesh, 0, 1, {1, -2, 0, 2, 2, 0, 1.5, 0, 0});
    ASSERT_TRUE(AddFace(mesh, 0, 1, 2));
    // A different pointer from the one mapped below, so a change to the face's own texture can be
    // seen.
    mesh.Faces[0].Texture = other;
    MapTexturePlanar(mesh, texture, 0, 1, 1);
    EXPECT_EQ(mesh.Texture, texture);
    EXPECT_EQ(mesh.HasTexture, 1);
    EXPECT_EQ(mesh.Faces[0].CornerUV[0][0], 125); // 1/2 * 250
    // v is measured from the lowest y: (-2 + 2) / 4 * 250 = 0, while y = 0 gives 125 and y = 2
    // gives 250.
    EXPECT_EQ(mesh.Faces[0].CornerUV[0][1], 0);
    EXPECT_EQ(mesh.Faces[0].CornerUV[1][0], 250);
    EXPECT_EQ(mesh.Faces[0].CornerUV[1][1], 250);
    EXPECT_EQ(mesh.Faces[0].CornerUV[2][0], 188); // 187.5 rounds to even
    EXPECT_EQ(mesh.Faces[0].CornerUV[2][1], 125);
    EXPECT_EQ(mesh.Faces[0].Texture, other); // perFace = 0 leaves the face texture
    EXPECT_EQ(mesh.Faces[0].HasTexture, 0);

    MapTexturePlanar(mesh, texture, 1, 0.25, 0.25);
    EXPECT_EQ(mesh.Faces[0].CornerUV[1][0], 62); // 62.5 rounds to even
    EXPECT_EQ(mesh.Faces[0].Texture, texture);
    EXPECT_EQ(mesh.Faces[0].HasTexture, 1);
}

TEST(Mesh, MapTexturePlanarOnAZeroWidthRectangleGivesZero) {
    Pixel texture[1];
    TestMesh mesh;
    MakeMesh(mesh, 0, 1, {0, 0, 0, 0, 3, 0, 0, 5, 1}); // all x = 0
    ASSERT_TRUE(AddFace(mesh, 0, 1, 2));
    MapTexturePlanar(mesh, texture, 1, 1, 1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(mesh.Faces[0].CornerUV[k][0], 0);
    }
    // The flat x axis does not affect v: y runs from 0 to 5, so y = 3 gives 3 / 5 * 250 = 150.
    EXPECT_EQ(mesh.Faces[0].CornerUV[1][1], 150);
    EXPECT_EQ(mesh.Faces[0].CornerUV[2][1], 250);
}
