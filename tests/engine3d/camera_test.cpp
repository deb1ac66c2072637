// camera_test.cpp - camera matrices, projection, near-plane clipping, depth range, rotations.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine3d/camera.h"
#include "engine3d/projection.h"
#include "engine3d/rasterizer.h"
#include "engine3d/rotations.h"
#include "enginetest.h"
#include "platform/processor.h"
#include "testmesh.h"
#include "toolkit2d/rounding.h"

namespace {

// A camera whose view space equals world space with y negated: view (x, -y, z).
void SetPlainCamera() {
    // With this camera a view point lands at x = 160 + 120 * x / (z + 1), rounded, so the tests
    // below can work out pixels by hand. View z equals world z, and the near plane lies at view z
    // 0.01.
    SetCameraParameters(0, 0, 15, 0, 0, 1, 0, -1, 0, 0, 0, -15, 40, 25, 0.1, 300);
}

// Takes ints so that the calls need no casts; the values must lie in 0..255, since the cast to a
// byte keeps just the low 8 bits.
void SetCornerUV(Face& face, int k, int u, int v) {
    face.CornerUV[k][0] = static_cast<std::uint8_t>(u);
    face.CornerUV[k][1] = static_cast<std::uint8_t>(v);
}

} // namespace

using CameraTest = EngineTest;

TEST_F(CameraTest, DefaultCameraMapsTheDocumentedPoints) {
    TestMesh mesh;
    // The coordinates are a flat list of x, y, z triples: the points are (1, 0, 0), (0, 1, 0) and
    // the origin.
    MakeMesh(mesh, 0, 1, {1, 0, 0, 0, 1, 0, 0, 0, 0});
    ProjectMesh(mesh);
    EXPECT_FLOAT_EQ(mesh.ViewVertices[0].x, 1);
    EXPECT_FLOAT_EQ(mesh.ViewVertices[0].y, 0);
    EXPECT_FLOAT_EQ(mesh.ViewVertices[0].z, 25);
    // View z is 25, so the point lies 120 * 1 / 26 = 4.6 pixels right of the middle at 160, which
    // rounds to 165.
    EXPECT_EQ(mesh.ScreenPoints[0].x, 165);
    EXPECT_EQ(mesh.ScreenPoints[0].y, 100);
    EXPECT_FLOAT_EQ(mesh.ViewVertices[1].y, -1);
    EXPECT_EQ(mesh.ScreenPoints[1].x, 160);
    // View y points down the screen: world y = 1 becomes view y = -1 and lands 4.6 pixels above
    // the middle, 95.4 rounded to 95.
    EXPECT_EQ(mesh.ScreenPoints[1].y, 95);
    EXPECT_EQ(mesh.ScreenPoints[2].x, 160);
    EXPECT_EQ(mesh.ScreenPoints[2].y, 100);
}

TEST_F(CameraTest, DefaultCameraBeforeTheTargetHasASize) {
    // The zero size must be in place while StartRasterizer runs and the real one set only
    // afterwards; a start-up that kept something derived from the zero size would move the point
    // away from 165.
    RenderTarget.Width = 0;
    RenderTarget.Height = 0;
    StartRasterizer();
    RenderTarget.Width = WorkWidth;
    RenderTarget.Height = WorkHeight;
    TestMesh mesh;
    MakeMesh(mesh, 0, 1, {1, 0, 0});
    ProjectMesh(mesh);
    EXPECT_EQ(mesh.ScreenPoints[0].x, 165);
}

TEST_F(CameraTest, SetCameraUsesTheViewScales) {
    Camera.ViewScaleX = 2.5; // plane 40 wide
    Camera.ViewScaleY = 2.5; // plane 25 high
    // Called after the scales are set, because SetCamera is what takes them into account. The two
    // pixels expected are those of the default camera.
    SetCamera({0, 0, -10, 0}, {0, 0, 5, 0}, {0, -1, 0, 0}, {0, 0, -15, 0});
    TestMesh mesh;
    MakeMesh(mesh, 0, 1, {1, 0, 0, 0, 1, 0});
    ProjectMesh(mesh);
    EXPECT_EQ(mesh.ScreenPoints[0].x, 165);
    EXPECT_EQ(mesh.ScreenPoints[1].y, 95);
}

TEST_F(CameraTest, FaceInFrontStaysVisibleAndAppendsNothing) {
    SetPlainCamera();
    TestMesh mesh;
    MakeMesh(mesh, 0, 1, {0, 0, 1, 1, 0, 2, 0, 1, 3});
    ASSERT_TRUE(AddFace(mesh, 0, 1, 2));
    // Left over as if from an earlier frame: ProjectMesh has to decide Hidden anew each time, or a
    // face once hidden would stay away for good.
    mesh.Faces[0].Hidden = 1;
    ProjectMesh(mesh);
    EXPECT_EQ(mesh.Faces[0].Hidden, 0);
    EXPECT_EQ(mesh.ClipVertexCount, 0);
    EXPECT_EQ(mesh.ClipFaceCount, 0);
    EXPECT_DOUBLE_EQ(Camera.DepthMin, -1); // the range always contains 0
    // The range reaches 1 beyond the depths at both ends: the largest z is 3, giving 4, and the
    // low end starts from 0, giving -1, although the smallest z here is 1.
    EXPECT_DOUBLE_EQ(Camera.DepthMax, 4);
}

TEST_F(CameraTest, OneVertexInFrontGivesOneFaceOnTwoNewVertices) {
    SetPlainCamera();
    TestMesh mesh;
    // A is in front at z 1, B and C are behind at z -1. On both edges the plane is met (0.01 + 1)
    // / 2 = 0.505 of the way from the vertex behind to A.
    MakeMesh(mesh, 0, 1, {0, 0, 1, 1, 0, -1, 0, 1, -1});
    ASSERT_TRUE(AddFace(mesh, 0, 1, 2));
    Face& face = mesh.Faces[0];
    SetCornerUV(face, 0, 101, 0);
    SetCornerUV(face, 1, 200, 40);
    SetCornerUV(face, 2, 0, 250);
    for (int k = 0; k < 3; ++k) {
        face.CornerColours[k][0] = static_cast<std::uint8_t>(10 + k);
    }
    // Set, together with the colours, to see that the clipped copy inherits the attributes of the
    // face it replaces.
    face.Additive = 1;
    ProjectMesh(mesh);
    EXPECT_EQ(face.Hidden, 1);
    // Clip vertices and clip faces have their own counts and follow directly after the mesh's own:
    // with 3 vertices the new ones are 3 and 4, with 1 face the copy is face 1.
    ASSERT_EQ(mesh.ClipVertexCount, 2);
    ASSERT_EQ(mesh.ClipFaceCount, 1);
    const Face& copy = mesh.Faces[1];
    EXPECT_EQ(copy.Hidden, 0);
    EXPECT_EQ(copy.Additive, 1);
    // Corners (P0, N2, N1): N1 on the edge from B, N2 on the edge from C.
    EXPECT_TRUE(FaceIs(copy, {0, 4, 3, {{101, 0}, {51, 124}, {150, 20}}}));
    const Vector3& n1 = mesh.ViewVertices[3];
    const Vector3& n2 = mesh.ViewVertices[4];
    // From B at x = 1 towards A at x = 0: 1 - 0.505 = 0.495. The texture coordinates go the same
    // way: 200 + 0.505 * (101 - 200) = 150.005, stored as 150, and 40 - 0.505 * 40 = 19.8, stored
    // as 20.
    EXPECT_FLOAT_EQ(n1.x, 0.495f);
    EXPECT_FLOAT_EQ(n1.y, 0);
    // Compared exactly, not within a tolerance: a new vertex has to carry the very float of the
    // near plane, without any rounding error from the interpolation.
    EXPECT_EQ(n1.z, 0.01f);
    EXPECT_FLOAT_EQ(n2.x, 0);
    EXPECT_FLOAT_EQ(n2.y, -0.495f);
    EXPECT_EQ(n2.z, 0.01f);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(copy.CornerColours[k][0], 10 + k) << k; // colours stay in their positions
    // The new vertices are projected too, into the screen point of the same index: 120 * 0.495 /
    // 1.01 = 58.8, so x is 160 + 59 = 219.
    EXPECT_EQ(mesh.ScreenPoints[3].x, 160 + std::lround(120 * 0.495 / 1.01));
}

TEST_F(CameraTest, TwoVerticesInFrontGiveTwoFaces) {
    SetPlainCamera();
    TestMesh mesh;
    // A has z 1, B z 2 and C z -1. What remains in front is a quad with the corners A, B, N1 and
    // N2, which takes two triangles.
    MakeMesh(mesh, 0, 1, {0, 0, 1, 1, 0, 2, 0, 1, -1});
    ASSERT_TRUE(AddFace(mesh, 0, 1, 2));
    Face& face = mesh.Faces[0];
    SetCornerUV(face, 0, 101, 0);
    SetCornerUV(face, 1, 30, 60);
    SetCornerUV(face, 2, 0, 250);
    ProjectMesh(mesh);
    EXPECT_EQ(face.Hidden, 1);
    ASSERT_EQ(mesh.ClipVertexCount, 2);
    ASSERT_EQ(mesh.ClipFaceCount, 2);
    // P0 = B (z 2), P1 = A (z 1), P2 = C. N1 on C-B (vertex 3), N2 on C-A (vertex 4).
    const Face& first = mesh.Faces[1];
    const Face& second = mesh.Faces[2];
    // The first triangle is A, N2, N1. N1 lies 1.01 / 3 = 0.337 of the way from C to B: u = 0.337
    // * 30 = 10.1, stored as 10, and v = 250 - 0.337 * 190 = 186.03, stored as 186.
    EXPECT_TRUE(FaceIs(first, {0, 4, 3, {{101, 0}, {51, 124}, {10, 186}}}));
    // The second triangle is B, A, N1; it shares the diagonal from A to N1 with the first, so that
    // together they cover the quad without a gap.
    EXPECT_TRUE(FaceIs(second, {1, 0, 3, {{30, 60}, {101, 0}, {10, 186}}}));
    EXPECT_EQ(first.Hidden, 0);
    EXPECT_EQ(second.Hidden, 0);
    EXPECT_FLOAT_EQ(mesh.ViewVertices[3].x, static_cast<float>(1 * (1.01 / 3)));
    EXPECT_DOUBLE_EQ(Camera.DepthMax, 3);
    // C at z -1 belongs to the hidden original alone. If it counted, the low end would be -2.
    EXPECT_DOUBLE_EQ(Camera.DepthMin, -1);
}

// The depth range is that of the corners of every face visible after clipping: faces in
// front, clipped copies, and a face naming a vertex past VertexCount whose entry a clip
// vertex overwrites (what it held before must not count).
TEST_F(CameraTest, DepthRangeCoversTheVisibleFacesAfterClipping) {
    // The fixed seed below makes the same mesh on each run of one build. Depths from -3 to 6 put
    // vertices on both sides of the near plane.
    SetPlainCamera();
    std::mt19937 random(4);
    std::uniform_real_distribution<float> depth(-3, 6), side(-5, 5);
    for (const bool farFace : {false, true}) {
        TestMesh mesh;
        std::vector<double> xyz;
        for (int v = 0; v < 30; ++v) {
            xyz.insert(xyz.end(), {side(random), side(random), depth(random)});
        }
        MakeMesh(mesh, 0, 1, xyz);
        for (int f = 0; f < 40; ++f) {
            ASSERT_TRUE(AddFace(mesh, static_cast<std::int16_t>(random() % 30),
                                static_cast<std::int16_t>(random() % 30),
                                static_cast<std::int16_t>(random() % 30)));
        }
        if (farFace) {
            mesh.Faces[0].C = mesh.VertexCount;                  // the first clip vertex's entry
            // The entry first holds z 50, then the first clipped face writes a vertex with z 0.01
            // into it. A range gathered while the faces are being sorted out would still remember
            // the 50.
            mesh.ViewVertices[mesh.VertexCount] = {0, 0, 50, 0}; // held from before: in front
            mesh.Faces[0].A = mesh.Faces[0].B = 0;
            // Base and work copy are changed together so that they agree; z 2 puts vertex 0 in
            // front, so face 0 needs no clipping itself.
            mesh.BaseVertices[0].z = mesh.WorkVertices[0].z =
                2; // face 0 wholly in front, met first
        }
        ProjectMesh(mesh);
        // Without a clipped face nothing would overwrite the entry after VertexCount, and the case
        // with the far face would prove nothing.
        ASSERT_GT(mesh.ClipFaceCount, 0);
        // Both ends start at 0, which is why the range contains 0 whatever the faces are.
        double low = 0, high = 0;
        // The clipped copies follow the mesh's own faces, and the hidden originals are skipped, so
        // each visible corner is read as ProjectMesh left it.
        for (int f = 0; f < mesh.FaceCount + mesh.ClipFaceCount; ++f) {
            const Face& face = mesh.Faces[f];
            if (face.Hidden != 0) continue;
            for (const std::int32_t i : {face.A, face.B, face.C}) {
                const double z = mesh.ViewVertices[i].z;
                high = z > high ? z : high;
                low = z < low ? z : low;
            }
        }
        // Compared as bits, so not even a difference in the last place of the double passes.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(Camera.DepthMax),
                  std::bit_cast<std::uint64_t>(high + 1))
            << farFace;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(Camera.DepthMin),
                  std::bit_cast<std::uint64_t>(low - 1))
            << farFace;
        if (farFace) {
            // The random depths stay below 6, so the right value is at most 7; the stale entry
            // would have given 51.
            EXPECT_LT(Camera.DepthMax, 50);
        }
    }
}

TEST_F(CameraTest, ZAtTheNearPlaneCountsAsBehind) {
    SetPlainCamera();
    TestMesh mesh;
    // Vertices 0 to 2 lie exactly on the plane and vertex 3 in front of it. The first face
    // therefore has no corner in front and goes away whole, while the second is clipped like one
    // with a single corner in front.
    MakeMesh(mesh, 0, 1, {0, 0, 0.01, 1, 0, 0.01, 0, 1, 0.01, 0, 0, 1});
    ASSERT_TRUE(AddFace(mesh, 0, 1, 2));
    ASSERT_TRUE(AddFace(mesh, 3, 1, 2));
    ProjectMesh(mesh);
    EXPECT_EQ(mesh.Faces[0].Hidden, 1);
    EXPECT_EQ(mesh.Faces[1].Hidden, 1);
    EXPECT_EQ(mesh.ClipFaceCount, 1); // only the second face is clipped
    EXPECT_EQ(mesh.ClipVertexCount, 2);
}

TEST_F(CameraTest, FacesSharingAClippedEdgeEachAppendTheirOwnVertices) {
    SetPlainCamera();
    TestMesh mesh;
    MakeMesh(mesh, 0, 1, {0, 0, 1, 1, 0, -1, 0, 1, -1, 1, 1, -1});
    ASSERT_TRUE(AddFace(mesh, 0, 1, 2));
    ASSERT_TRUE(AddFace(mesh, 0, 2, 3));
    ProjectMesh(mesh);
    // The edge from vertex 0 to vertex 2 belongs to both faces, yet its cut is stored twice: two
    // vertices for each face make 4, not 3.
    EXPECT_EQ(mesh.ClipVertexCount, 4);
    EXPECT_EQ(mesh.ClipFaceCount, 2);
}

TEST_F(CameraTest, NoVisibleFaceGivesTheUnitDepthRange) {
    SetPlainCamera();
    TestMesh mesh;
    MakeMesh(mesh, 0, 1, {0, 0, -1, 1, 0, -2, 0, 1, -3});
    ASSERT_TRUE(AddFace(mesh, 0, 1, 2));
    ProjectMesh(mesh);
    EXPECT_EQ(mesh.Faces[0].Hidden, 1);
    EXPECT_EQ(mesh.ClipFaceCount, 0);
    // Hidden faces leave the range at its start of 0, widened by 1 to each side, even though the
    // vertices reach down to z -3.
    EXPECT_DOUBLE_EQ(Camera.DepthMin, -1);
    EXPECT_DOUBLE_EQ(Camera.DepthMax, 1);
}

TEST_F(CameraTest, ClippingStopsWhenTheArraysAreFull) {
    SetPlainCamera();
    TestMesh mesh;
    MakeMesh(mesh, 0, 1, {0, 0, 1, 1, 0, 2, 0, 1, -1, 1, 1, -1});
    // 4997 faces in front, then one with two vertices in front (needs two new faces, one
    // slot is left), then one with one vertex in front (would fit, but clipping stopped).
    for (int f = 0; f < MaxMeshFaces - 3; ++f) {
        // Corners 0, 1, 0 have z 1 and 2: these faces use up slots but need no clipping
        // themselves.
        ASSERT_TRUE(AddFace(mesh, 0, 1, 0));
    }
    ASSERT_TRUE(AddFace(mesh, 0, 1, 2));
    ASSERT_TRUE(AddFace(mesh, 0, 2, 3));
    ProjectMesh(mesh);
    // The first face that does not fit ends the clipping for the whole mesh, and nothing is
    // appended in part: neither its two vertices nor one of its two faces.
    EXPECT_EQ(mesh.ClipFaceCount, 0);
    EXPECT_EQ(mesh.ClipVertexCount, 0);
    // Faces that cross the plane are hidden even when no copy could be made. Left visible, they
    // would be drawn with corners behind the near plane.
    EXPECT_EQ(mesh.Faces[MaxMeshFaces - 3].Hidden, 1);
    EXPECT_EQ(mesh.Faces[MaxMeshFaces - 2].Hidden, 1);
    EXPECT_EQ(mesh.Faces[0].Hidden, 0);

    TestMesh full;
    CreateMesh(full, 0, 1);
    for (int i = 0; i < MaxMeshVertices; ++i) {
        // Only vertex 1 is behind, so the face added below needs two new vertices, while every
        // vertex entry is already taken.
        AddVertex(full, 0, 0, i == 1 ? -1 : 1);
    }
    ASSERT_TRUE(AddFace(full, 0, 1, 2));
    ProjectMesh(full);
    EXPECT_EQ(full.Faces[0].Hidden, 1);
    EXPECT_EQ(full.ClipVertexCount, 0);
}

TEST_F(CameraTest, PointsAtTheEyePlaneSaturateOrGiveZero) {
    SetPlainCamera();
    TestMesh mesh;
    // View z = -1 makes w = 0: x / 0 saturates, 0 / 0 gives 0; just behind it, the point
    // lands far off screen on the other side.
    MakeMesh(mesh, 0, 1, {1, 0, -1, 0, 0, -1, 100, 0, -1.0000001});
    // No face is needed for this: each vertex gets its screen point on its own, whether or not it
    // is in front.
    ProjectMesh(mesh);
    EXPECT_EQ(mesh.ScreenPoints[0].x, INT32_MAX);
    EXPECT_EQ(mesh.ScreenPoints[1].x, 0);
    EXPECT_EQ(mesh.ScreenPoints[1].y, 0);
    // The float nearest to -1.0000001 is about 1.2e-7 below -1, so x is near 120 * 100 / -1.2e-7 =
    // -1e11, far below the range of an int32, and is held at its lowest value.
    EXPECT_EQ(mesh.ScreenPoints[2].x, INT32_MIN);
}

TEST_F(CameraTest, FacesOutsideTheArraysAreHidden) {
    SetPlainCamera();
    TestMesh mesh;
    MakeMesh(mesh, 0, 1, {0, 0, 1, 1, 0, 1, 0, 1, 1});
    ASSERT_TRUE(AddFace(mesh, 0, 1, 2));
    // The corner fields are wider than the 16-bit indices the other tests pass to AddFace, so such
    // a value can stand in a face. ProjectMesh has to test the index before it reads a vertex with
    // it.
    mesh.Faces[0].C = 70000; // written directly by a set-up
    ProjectMesh(mesh);
    EXPECT_EQ(mesh.Faces[0].Hidden, 1);
}

TEST(Matrix, MultiplyGivesBTimesA) {
    Matrix4 product;
    // The first matrix passed acts first on a point, the second one after it.
    MatrixMultiply(product, MatrixTranslate(1, 2, 3), MatrixScale(2, 2, 2));
    // Scale after translate: the translation is scaled too.
    EXPECT_DOUBLE_EQ(product.m[0][3], 2);
    EXPECT_DOUBLE_EQ(product.m[2][3], 6);
    double p[4] = {1, 1, 1, 1}, out[4];
    TransformPoint(product, p, out);
    // The point 1 is moved to 2 and then doubled to 4; in z it goes from 1 to 4 and then to 8.
    EXPECT_DOUBLE_EQ(out[0], 4);
    EXPECT_DOUBLE_EQ(out[2], 8);
    EXPECT_DOUBLE_EQ(out[3], 1);
}

TEST(Matrix, InvertUndoesAnAffineMatrixAndZeroesASingularOne) {
    Matrix4 m;
    MatrixMultiply(m, MatrixScale(2, 4, 8), MatrixTranslate(1, -2, 3));
    // A shear entry beside the diagonal, so that an inverse which merely took the reciprocals of
    // the scales would fail.
    m.m[0][1] = 0.5;
    Matrix4 product;
    MatrixMultiply(product, m, MatrixInvert(m));
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(product.m[r][c], r == c ? 1 : 0, 1e-12) << r << c;
        }
    }
    // A scale of 0 in y cannot be undone. The result is zero in all sixteen entries, m[3][3]
    // included, so a point put through it comes out with w = 0.
    const Matrix4 singular = MatrixInvert(MatrixScale(1, 0, 1));
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(singular.m[r][c], 0);
        }
    }
}

TEST(Rotation, QuarterTurnsAboutTheOrigin) {
    struct Case {
        void (*Rotate)(Vector3&, const Vector3&, const Vector3&, double);
        Vector3 In;
        float X, Y, Z;
    };
    // These fix the direction of each turn: about z, +x goes to -y; about x, +y goes to -z; about
    // y, +x goes to +z.
    const Case cases[] = {
        {RotateZ, {1, 0, 0, 0}, 0, -1, 0}, {RotateZ, {0, 1, 0, 0}, 1, 0, 0},
        {RotateX, {0, 1, 0, 0}, 0, 0, -1}, {RotateY, {1, 0, 0, 0}, 0, 0, 1},
        {RotateY, {0, 0, 1, 0}, -1, 0, 0},
    };
    const Vector3 origin = {0, 0, 0, 0};
    for (const Case& c : cases) {
        Vector3 out;
        c.Rotate(out, c.In, origin, 90);
        // A tolerance is needed: the factor from degrees to radians is not exactly pi / 180, so
        // the cosine of 90 degrees comes out near 2e-10 instead of 0.
        EXPECT_NEAR(out.x, c.X, 1e-7);
        EXPECT_NEAR(out.y, c.Y, 1e-7);
        EXPECT_NEAR(out.z, c.Z, 1e-7);
    }
}

TEST(Rotation, PivotStaysAndOutMayBeThePoint) {
    const Vector3 pivot = {3, -2, 5, 0};
    Vector3 p = pivot;
    // Output and input are the same object, so the rotation must read all it needs before it
    // writes. The offset from the pivot is 0, which is why the result can be compared exactly.
    RotateX(p, p, pivot, 37);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, -2);
    EXPECT_EQ(p.z, 5);
    Vector3 q = {4, -2, 5, 0};
    RotateZ(q, q, pivot, 180);
    // The offset (1, 0) from the pivot turns into (-1, 0), so x goes from 4 to 3 - 1 = 2.
    EXPECT_NEAR(q.x, 2, 1e-6);
    EXPECT_NEAR(q.y, -2, 1e-6);
}

TEST(Vector, NormalizeVectorLeavesAZeroVector) {
    Vector3 v = {3, 0, 4, 9};
    NormalizeVectorExtended(v);
    // The length of (3, 0, 4) is 5, giving 0.6 and 0.8. The flag is no coordinate and has to
    // survive.
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    EXPECT_EQ(v.flag, 9);
    Vector3 zero = {0, 0, 0, 0};
    // Dividing by the length 0 would give NaNs, so the vector must stay as it is.
    NormalizeVectorExtended(zero);
    EXPECT_EQ(zero.x, 0);
}

namespace {

// Tells -0 from +0 and accepts a NaN that equals another bit for bit, both of which == on floats
// would get wrong here. The flag is left out; callers that care compare it themselves.
bool SameBits(const Vector3& a, const Vector3& b) {
    return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
           std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
           std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z);
}

} // namespace

TEST(Rotation, KeptAnglesGiveTheBitsOfAFreshComputation) {
    // More distinct angles than the cache keeps, repeats in between (hits after evictions),
    // both zeros, a NaN and angles that need the long argument reduction.
    const double angles[] = {37,           -0.0,  0.0, 20,  180,  1e6,  26000.37,
                             -7311.5,      90,    20,  37,  -0.0, 0.5,  45,
                             std::nan(""), 12.25, 180, 1e6, 0.0,  3.75, 26000.37};
    struct Rotation {
        void (*ByAngle)(Vector3&, const Vector3&, const Vector3&, double);
        void (*ByValue)(Vector3&, const Vector3&, const Vector3&, const SineCosine&);
    };
    const Rotation rotations[] = {{RotateX, RotateXBy}, {RotateY, RotateYBy}, {RotateZ, RotateZBy}};
    const Vector3 pivot = {0.5f, -1.25f, 3, 0};
    const Vector3 point = {7.125f, 2.5f, -4.75f, 0};
    for (double angle : angles) {
        // The factor has to be this very constant, the one behind AngleSineCosine: a more exact pi
        // / 180 differs from the eleventh decimal on and would change the bits.
        const long double radians = static_cast<long double>(angle) * 0.0174532925222222L;
        const SineCosine fresh = AngleSineCosine(angle);
        const SineCosine kept = CachedSineCosine(angle);
        const long double sine = std::sin(radians), cosine = std::cos(radians);
        // An 80-bit long double has 10 bytes of value; the rest of its storage is padding with no
        // defined content, so comparing sizeof bytes could fail at random. Comparing bytes also
        // lets the NaN angle pass.
        EXPECT_EQ(std::memcmp(&fresh.Sine, &sine, 10), 0) << angle;
        EXPECT_EQ(std::memcmp(&fresh.Cosine, &cosine, 10), 0) << angle;
        EXPECT_EQ(std::memcmp(&kept.Sine, &sine, 10), 0) << angle;
        EXPECT_EQ(std::memcmp(&kept.Cosine, &cosine, 10), 0) << angle;
        for (const Rotation& r : rotations) {
            Vector3 a, b;
            r.ByAngle(a, point, pivot, angle);
            r.ByValue(b, point, pivot, fresh);
            EXPECT_TRUE(SameBits(a, b)) << angle;
        }
    }
    // -0 and +0 are different keys: sin(-0) keeps its sign.
    EXPECT_TRUE(std::signbit(CachedSineCosine(-0.0).Sine));
    // Asked for right after -0: a cache that compared its keys with == would take the two for
    // equal and hand back the negative zero.
    EXPECT_FALSE(std::signbit(CachedSineCosine(0.0).Sine));
}

TEST(Rotation, ArraysGiveTheBitsOfOneVectorAtATime) {
    // Both zeros, denormals, huge values, infinities, quiet and signalling NaNs of both signs.
    const std::uint32_t bits[] = {0x00000000, 0x80000000, 0x00000001, 0x80000001, 0x807FFFFF,
                                  0x00800000, 0x3F800000, 0xBFC00000, 0x7149F2CA, 0xFF7FFFFF,
                                  0x7F800000, 0xFF800000, 0x7FC00000, 0xFFC12345, 0x7FA00001};
    std::vector<Vector3> in;
    // 15 values in each of three places give 3375 vectors. The count is odd, so an array form that
    // works in groups has a remainder to handle as well. The flag counts up and wraps after 255.
    for (std::uint32_t x : bits)
        for (std::uint32_t y : bits)
            for (std::uint32_t z : bits)
                in.push_back({std::bit_cast<float>(x), std::bit_cast<float>(y),
                              std::bit_cast<float>(z), static_cast<std::uint8_t>(in.size())});
    const int count = static_cast<int>(in.size());
    // Sines of 0, -0 and tiny ones; the results of the smallest denormals round to zeros.
    const double angles[] = {0.0,   -0.0,  90,     -90, 180,          37,      60,
                             -45.5, 1e-30, 1e-300, 1e6, std::nan(""), INFINITY};
    // The array forms take no pivot, so the single-vector forms they are compared with get the
    // origin.
    const Vector3 origin = {0, 0, 0, 0};
    // out := f(in) one at a time and by the array form, into a distinct array and in place;
    // returns how many vectors differ in a bit (flag bytes of out included).
    const auto mismatches = [&](auto one, auto array) {
        // apart starts as zeros and is filled from in, while inPlace starts as a copy of in and is
        // both source and target.
        std::vector<Vector3> expected(in.size()), apart(in.size()), inPlace = in;
        int differ = 0;
        for (int v = 0; v < count; ++v) {
            // A marker value: the rotations may write x, y and z but must leave the flag of the
            // output alone. In the run in place the flags must still be those of in.
            expected[v].flag = apart[v].flag = 7;
            one(expected[v], in[v]);
        }
        array(apart.data(), in.data());
        array(inPlace.data(), inPlace.data());
        for (int v = 0; v < count; ++v) {
            const bool same = SameBits(expected[v], apart[v]) && apart[v].flag == 7 &&
                              SameBits(expected[v], inPlace[v]) && inPlace[v].flag == in[v].flag;
            differ += same ? 0 : 1;
        }
        return differ;
    };
    for (double angle : angles) {
        const SineCosine sc = AngleSineCosine(angle);
        EXPECT_EQ(
            mismatches([&](Vector3& o, const Vector3& i) { RotateXBy(o, i, origin, sc); },
                       [&](Vector3* o, const Vector3* i) { RotateXToArray(o, i, count, sc); }),
            0)
            << "X " << angle;
        EXPECT_EQ(
            mismatches([&](Vector3& o, const Vector3& i) { RotateYBy(o, i, origin, sc); },
                       [&](Vector3* o, const Vector3* i) { RotateYToArray(o, i, count, sc); }),
            0)
            << "Y " << angle;
        EXPECT_EQ(
            mismatches([&](Vector3& o, const Vector3& i) { RotateZBy(o, i, origin, sc); },
                       [&](Vector3* o, const Vector3* i) { RotateZToArray(o, i, count, sc); }),
            0)
            << "Z " << angle;
    }
    const double turns[][3] = {{37, -45.5, 90},         {0.0, -0.0, 180},     {1e-30, 1e6, -0.0},
                               {std::nan(""), 37, 0.0}, {37, INFINITY, -0.0}, {-0.0, -0.0, -0.0}};
    for (const auto& t : turns) {
        // The three angles go into one record, which is then applied to all vectors. The sets put
        // signed zeros, a NaN and an infinity in different places, since the sign of a zero can
        // depend on every step of the turn.
        const TurnZYXRecord turn = MakeTurnZYX(t[0], t[1], t[2]);
        EXPECT_EQ(mismatches([&](Vector3& o, const Vector3& i) { ApplyTurnZYX(o, i, turn); },
                             [&](Vector3* o, const Vector3* i) {
                                 ApplyTurnZYXToArray(o, i, count, turn);
                             }),
                  0)
            << t[0] << " " << t[1] << " " << t[2];
    }
    // A count of 0 or less turns nothing (the callers pass mesh counts unchecked).
    Vector3 untouched[1] = {{1, 2, 3, 4}};
    // INT32_MIN is there because it breaks arithmetic that the small counts survive: subtracting 1
    // overflows, and so does changing its sign.
    for (int none : {0, -1, INT32_MIN}) {
        const SineCosine sc = AngleSineCosine(30);
        RotateXToArray(untouched, untouched, none, sc);
        RotateYToArray(untouched, untouched, none, sc);
        RotateZToArray(untouched, untouched, none, sc);
        ApplyTurnZYXToArray(untouched, untouched, none, MakeTurnZYX(10, 20, 30));
        EXPECT_EQ(untouched[0].x, 1.0f);
        EXPECT_EQ(untouched[0].y, 2.0f);
        EXPECT_EQ(untouched[0].z, 3.0f);
    }
}

TEST_F(CameraTest, ProjectMeshPairsGiveThePerVertexFormulaBitForBit) {
    // Odd and even vertex counts (the last vertex alone), an affine view matrix (w = 1) and
    // one with a varying w, so that pairs with and without the division occur.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-40, 40);
    for (int count : {1, 2, 7, 64}) {
        for (bool affine : {true, false}) {
            TestMesh mesh;
            CreateMesh(mesh, 0, 0);
            for (int i = 0; i < count; ++i) {
                // Shifted by 50, z lies between 10 and 90, well in front, so neither division
                // comes near zero.
                AddVertex(mesh, coordinate(random), coordinate(random), coordinate(random) + 50);
            }
            // Called for each mesh because the lines below write into the view matrix; the changed
            // bottom row would otherwise carry over into the next affine round.
            SetPlainCamera();
            if (!affine) {
                Camera.ViewMatrix.m[3][0] = 0.01;
                // With an odd count w depends on x alone, with an even one on x and z. With x
                // within 40 of zero, w stays roughly between 0.6 and 1.6 and never reaches 0.
                Camera.ViewMatrix.m[3][2] = count % 2 ? 0 : 0.002;
            }
            ProjectMesh(mesh);
            const auto& v = Camera.ViewMatrix.m;
            const auto& p = Camera.ProjectionMatrix.m;
            for (int i = 0; i < count; ++i) {
                // Read from the work vertices, which are what ProjectMesh transforms.
                const double x = mesh.WorkVertices[i].x, y = mesh.WorkVertices[i].y,
                             z = mesh.WorkVertices[i].z;
                const double w = v[3][0] * x + v[3][1] * y + v[3][2] * z + v[3][3];
                double view[3];
                for (int r = 0; r < 3; ++r) {
                    view[r] = v[r][0] * x + v[r][1] * y + v[r][2] * z + v[r][3];
                    // Skipping the division at w = 1 cannot change a bit, since x / 1 is x; it
                    // lets an affine camera do without it.
                    if (w != 1) view[r] /= w;
                }
                const Vector3& out = mesh.ViewVertices[i];
                EXPECT_EQ(out.x, static_cast<float>(view[0])) << i;
                EXPECT_EQ(out.y, static_cast<float>(view[1])) << i;
                EXPECT_EQ(out.z, static_cast<float>(view[2])) << i;
                // The projection starts from the stored floats, not from the doubles above, and z
                // gets its 1 added in double. Using view[] directly could round some points to a
                // different pixel.
                const double px = out.x, py = out.y, pz = static_cast<double>(out.z) + 1;
                const double sw = p[3][0] * px + p[3][1] * py + p[3][2] * pz + p[3][3];
                const double sx = p[0][0] * px + p[0][1] * py + p[0][2] * pz + p[0][3];
                const double sy = p[1][0] * px + p[1][1] * py + p[1][2] * pz + p[1][3];
                EXPECT_EQ(mesh.ScreenPoints[i].x, RoundToInt32(sx / sw)) << i;
                EXPECT_EQ(mesh.ScreenPoints[i].y, RoundToInt32(sy / sw)) << i;
            }
        }
    }
}

namespace {

// What the comparison of ProjectMesh with ProjectMeshReference builds: vertices around a plain
// camera (view z -4 .. 12, so that faces lie in front, behind and across the near plane),
// random faces among them, then the variations named.
struct ProjectionCase {
    const char* Name;
    int Vertices;
    // Counts the random faces; EdgeValues adds eight more after them.
    int Faces;
    bool Affine;      // false: a view matrix whose w varies (the division path)
    bool EdgeValues;  // NaN, infinities, huge values, the near and the eye plane
    int PastFaces;    // faces naming vertices past VertexCount (stale entries, clip vertices)
    int OutsideFaces; // faces naming indices outside the arrays
};

std::uint32_t Bits(float x) {
    return std::bit_cast<std::uint32_t>(x);
}

// The same case and seed give the same mesh within a build. The ASSERTs inside end just this
// helper when they fail, not the test that called it.
void MakeProjectionMesh(Mesh& mesh, const ProjectionCase& c, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> side(-6, 6), depth(-4, 12);
    CreateMesh(mesh, 0, 1);
    for (int i = 0; i < c.Vertices; ++i) {
        AddVertex(mesh, side(random), side(random), depth(random));
    }
    // Entries past the count hold what an earlier frame left there.
    for (int i = c.Vertices; i < MaxMeshVertices; ++i) {
        // These differ from zero on purpose: faces that name entries past the count read them
        // until a clip vertex takes their place.
        mesh.ViewVertices[i] = {side(random), side(random), depth(random), 0};
    }
    const float nan = std::nanf(""), inf = INFINITY;
    // Adding 1 to the bits of a positive finite float gives the next larger one.
    const float above = std::bit_cast<float>(Bits(0.01f) + 1); // the first float in front
    const float edges[] = {0.01f, above, nan, inf, -inf, 1e30f, -1e30f, -1, -1.0000001f, 1e-40f};
    if (c.EdgeValues) {
        // Every seventh vertex takes the next of the ten values, so vertex 70 starts over with
        // 0.01. The first five vertices are overwritten further down, and vertex 70 keeps the
        // value on the plane in the test.
        for (int i = 0; i < c.Vertices; i += 7) {
            const float e = edges[(i / 7) % std::size(edges)];
            mesh.WorkVertices[i].z = e;
            if (i % 3 == 0) {
                mesh.WorkVertices[i].x = e;
            }
        }
    }
    for (int f = 0; f < c.Faces; ++f) {
        const auto corner = [&] { return static_cast<std::int16_t>(random() % c.Vertices); };
        ASSERT_TRUE(AddFace(mesh, corner(), corner(), corner()));
        Face& face = mesh.Faces[f];
        for (auto& uv : face.CornerUV) {
            uv[0] = static_cast<std::uint8_t>(random());
            uv[1] = static_cast<std::uint8_t>(random());
        }
        face.Hidden = static_cast<std::uint8_t>(random() % 2); // as a last frame left it
    }
    if (c.EdgeValues) {
        // Every order of a NaN corner, one in front and one behind, and equal z in front.
        const std::int16_t triples[][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0},
                                           {2, 0, 1}, {2, 1, 0}, {3, 3, 4}, {4, 3, 3}};
        const float z[] = {nan, 5, -2, 3, -1};
        // In the order of z: vertex 0 is NaN, 1 and 3 are in front, 2 and 4 behind. The first six
        // triples are all orders of 0, 1, 2; the last two name vertex 3 twice, so two corners in
        // front tie.
        for (int k = 0; k < 5; ++k) {
            mesh.WorkVertices[k] = {0.5f * k, 1, z[k], 0};
        }
        for (const auto& t : triples) {
            ASSERT_TRUE(AddFace(mesh, t[0], t[1], t[2]));
        }
    }
    for (int k = 0; k < c.PastFaces; ++k) {
        // The first and the last face are always among them, when there are two or more, since a
        // stale entry matters most for a face handled before or after all others. The rest are
        // picked at random.
        const int f = k == 0   ? 0
                      : k == 1 ? mesh.FaceCount - 1
                               : static_cast<int>(random() % mesh.FaceCount);
        (k % 3 == 0   ? mesh.Faces[f].A
         : k % 3 == 1 ? mesh.Faces[f].B
                      : mesh.Faces[f].C) = c.Vertices + static_cast<int>(random() % 8);
    }
    const std::int32_t outside[] = {-1, MaxMeshVertices, 70000, INT32_MIN};
    for (int k = 0; k < c.OutsideFaces; ++k) {
        // Written after AddFace, straight into the field. -1 and MaxMeshVertices are the nearest
        // indices on either side of the array, the other two lie far off.
        mesh.Faces[random() % mesh.FaceCount].B = outside[k % std::size(outside)];
    }
}

void CopyMesh(Mesh& to, const Mesh& from) {
    CreateMesh(to, from.ShadingMode, from.DepthMode);
    // The arrays are copied in full, not up to the counts, because what lies past the counts takes
    // part in the result.
    std::memcpy(to.WorkVertices, from.WorkVertices, MaxMeshVertices * sizeof(Vector3));
    std::memcpy(to.ViewVertices, from.ViewVertices, MaxMeshVertices * sizeof(Vector3));
    std::memcpy(to.Faces, from.Faces, MaxMeshFaces * sizeof(Face));
    to.VertexCount = from.VertexCount;
    to.FaceCount = from.FaceCount;
}

bool SameVertex(const Vector3& a, const Vector3& b) {
    return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z) &&
           a.flag == b.flag;
}

// Compared field by field, so padding bytes inside a Face cannot make equal faces differ; the
// normal is compared by its bits and its flag.
bool SameFace(const Face& a, const Face& b) {
    return a.A == b.A && a.B == b.B && a.C == b.C && SameVertex(a.Normal, b.Normal) &&
           std::memcmp(a.CornerColours, b.CornerColours, sizeof a.CornerColours) == 0 &&
           std::memcmp(a.CornerUV, b.CornerUV, sizeof a.CornerUV) == 0 && a.Texture == b.Texture &&
           a.HasTexture == b.HasTexture && a.Additive == b.Additive && a.Hidden == b.Hidden;
}

} // namespace

// ProjectMesh (quads where the processor has AVX2, pairs, in-front flags, the faces that
// cross the plane clipped after the others) against the one-at-a-time reference: every entry
// of the arrays, the counts and the range.
TEST_F(CameraTest, ProjectMeshGivesTheReferenceBitForBit) {
    const ProjectionCase cases[] = {
        {"random", 301, 600, true, false, 0, 0},
        {"even count, varying w", 300, 600, false, false, 0, 0},
        {"edge values", 211, 500, true, true, 0, 0},
        {"edge values, varying w", 211, 500, false, true, 0, 0},
        {"faces past the vertex count", 120, 400, true, false, 12, 0},
        {"faces outside the arrays", 120, 400, true, false, 0, 8},
        {"face arrays full", 300, MaxMeshFaces - 20, true, false, 0, 0},
        {"vertex arrays full", MaxMeshVertices - 9, 400, true, false, 0, 0},
        {"all at once", 97, 300, false, true, 6, 6},
    };
    // The level is global and read by other code too, so it is kept here and put back after the
    // last case.
    const SimdLevel kept = Processor.Level;
    for (const ProjectionCase& c : cases) {
        for (std::uint32_t seed = 1; seed <= 4; ++seed) {
            // One at a time, pairs and quads, as far as this build and processor go.
            const int level = static_cast<int>(seed % 3);
            // Seeds 1, 2, 3 and 4 ask for levels 1, 2, 0 and 1. The minimum lowers the request to
            // what is available, so on a lesser processor some seeds repeat a level.
            Processor.Level = std::min(static_cast<SimdLevel>(level), Processor.Available);
            SCOPED_TRACE(testing::Message() << c.Name << ", seed " << seed << ", level "
                                            << static_cast<int>(Processor.Level));
            TestMesh fast, reference;
            MakeProjectionMesh(fast, c, seed);
            // Copied before either projection, because projecting changes the faces and appends to
            // the arrays.
            CopyMesh(reference, fast);
            SetPlainCamera();
            if (!c.Affine) {
                Camera.ViewMatrix.m[3][0] = 0.01;
                Camera.ViewMatrix.m[3][2] = -0.002;
            }
            ProjectMeshReference(reference);
            // A case in which nothing crosses the near plane would leave the clipping untested.
            EXPECT_GT(reference.ClipFaceCount, 0);
            if (c.Faces + 50 > MaxMeshFaces) {
                // A face with two corners in front needs two slots, so clipping may stop with one
                // slot still free.
                EXPECT_GE(reference.FaceCount + reference.ClipFaceCount, MaxMeshFaces - 1);
            }
            if (c.Vertices + 50 > MaxMeshVertices) {
                // New vertices come in pairs: of the 9 free entries 8 can be used, which leaves
                // the total at MaxMeshVertices - 1.
                EXPECT_GE(reference.VertexCount + reference.ClipVertexCount, MaxMeshVertices - 1);
            }
            // Both projections write their range into the same Camera, so the reference's must be
            // saved before ProjectMesh runs.
            const double depthMin = Camera.DepthMin, depthMax = Camera.DepthMax;
            ProjectMesh(fast);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(Camera.DepthMin),
                      std::bit_cast<std::uint64_t>(depthMin));
            EXPECT_EQ(std::bit_cast<std::uint64_t>(Camera.DepthMax),
                      std::bit_cast<std::uint64_t>(depthMax));
            ASSERT_EQ(fast.ClipVertexCount, reference.ClipVertexCount);
            ASSERT_EQ(fast.ClipFaceCount, reference.ClipFaceCount);
            int differences = 0;
            // Goes through the whole arrays rather than up to the counts, so that a stray write
            // past the last clip vertex shows as well.
            for (int i = 0; i < MaxMeshVertices; ++i) {
                differences += SameVertex(fast.ViewVertices[i], reference.ViewVertices[i]) ? 0 : 1;
                differences += fast.ScreenPoints[i].x == reference.ScreenPoints[i].x &&
                                       fast.ScreenPoints[i].y == reference.ScreenPoints[i].y
                                   ? 0
                                   : 1;
            }
            for (int f = 0; f < MaxMeshFaces; ++f) {
                differences += SameFace(fast.Faces[f], reference.Faces[f]) ? 0 : 1;
            }
            // The differences are added up and checked once, so that a fault gives one message for
            // each case and seed instead of thousands.
            EXPECT_EQ(differences, 0);
        }
    }
    Processor.Level = kept;
}
