// The stone circle: winding flips, the range centring, the joined mesh of the set-up and
// the camera of the flight.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "engine3d/camera.h"
#include "engine3d/mesh.h"
#include "engine3d/pdoreader.h"
#include "scenefixture.h"
#include "scenes/scenes.h"
#include "scenes/stonecircle.h"
#include "testmesh.h"

namespace {

// Three vertices (13, 0, 0), (0, 26, 0), (0, 0, 39), one face, unit vertex normals along
// the axes: small enough to follow every step of the set-up by hand.
const char* const HengeAse = "*3DSMAX_ASCIIEXPORT\t200\r\n"
                             "*GEOMOBJECT {\r\n"
                             "\t*MESH {\r\n"
                             "\t\t*TIMEVALUE 0\r\n"
                             "\t\t*MESH_NUMVERTEX 3\r\n"
                             "\t\t*MESH_NUMFACES 1\r\n"
                             "\t\t*MESH_VERTEX_LIST {\r\n"
                             "\t\t\t*MESH_VERTEX    0\t13.0000\t0.0000\t0.0000\r\n"
                             "\t\t\t*MESH_VERTEX    1\t0.0000\t26.0000\t0.0000\r\n"
                             "\t\t\t*MESH_VERTEX    2\t0.0000\t0.0000\t39.0000\r\n"
                             "\t\t}\r\n"
                             "\t\t*MESH_FACE_LIST {\r\n"
                             "\t\t\t*MESH_FACE    0:    A:    0 B:    1 C:    2 AB:    1\r\n"
                             "\t\t}\r\n"
                             "\t\t*MESH_NORMALS {\r\n"
                             "\t\t\t*MESH_FACENORMAL 0\t0.0000\t0.0000\t1.0000\r\n"
                             "\t\t\t\t*MESH_VERTEXNORMAL 0\t1.0000\t0.0000\t0.0000\r\n"
                             "\t\t\t\t*MESH_VERTEXNORMAL 1\t0.0000\t1.0000\t0.0000\r\n"
                             "\t\t\t\t*MESH_VERTEXNORMAL 2\t0.0000\t0.0000\t1.0000\r\n"
                             "\t\t}\r\n"
                             "\t}\r\n"
                             "}\r\n";

void MakeLine(Mesh& mesh, const std::vector<float>& xs) {
    CreateMesh(mesh, ShadingSmooth, 1);
    for (float x : xs)
        AddVertex(mesh, x, 2 * x, -x);
}

TEST(FlipFaceWinding, SwapsTheFirstTwoCornersAndTwiceRestores) {
    TestMesh mesh{};
    MakeLine(mesh, {0, 1, 2});
    ASSERT_TRUE(AddFace(mesh, 0, 1, 2));
    FlipFaceWinding(mesh, 0);
    EXPECT_EQ(mesh.Faces[0].A, 1);
    EXPECT_EQ(mesh.Faces[0].B, 0);
    EXPECT_EQ(mesh.Faces[0].C, 2);
    FlipFaceWinding(mesh, 0);
    EXPECT_EQ(mesh.Faces[0].A, 0);
    EXPECT_EQ(mesh.Faces[0].B, 1);
    EXPECT_EQ(mesh.Faces[0].C, 2);
    // Faces the mesh does not hold are left alone.
    mesh.Faces[1].A = 7;
    for (int face : {-1, 1, MaxMeshFaces})
        FlipFaceWinding(mesh, face);
    EXPECT_EQ(mesh.Faces[1].A, 7);
    EXPECT_EQ(mesh.Faces[1].B, 0);
}

struct CentreCase {
    std::vector<float> Xs; // vertex i at (x, 2x, -x)
    int First, Last;
    std::vector<float> ExpectedXs;
};

// m is (P_0 + P_first + ... + P_last) / (last - first); ranges without a divisor, or
// outside the mesh, change nothing.
TEST(CentreVertexRange, SumFromVertexZeroOverOneLessThanTheRange) {
    const CentreCase cases[] = {
        {{1, 2, 4, 6}, 1, 3, {1, 2 - 6.5f, 4 - 6.5f, 6 - 6.5f}},
        {{2, 4}, 0, 1, {2 - 8.0f, 4 - 8.0f}}, // vertex 0 counts twice
        {{1, 2, 4}, 1, 1, {1, 2, 4}},
        {{1, 2, 4}, 2, 1, {1, 2, 4}},
        {{1, 2, 4}, 1, 3, {1, 2, 4}},
        {{1, 2, 4}, -1, 2, {1, 2, 4}},
    };
    for (const CentreCase& c : cases) {
        TestMesh mesh{};
        MakeLine(mesh, c.Xs);
        CentreVertexRange(mesh, c.First, c.Last);
        for (std::size_t i = 0; i < c.Xs.size(); ++i) {
            const Vector3& p = mesh.BaseVertices[i];
            const float x = c.ExpectedXs[i];
            const bool moved = x != c.Xs[i];
            // y and z move by the same mean, taken of 2x and -x.
            const float shift = c.Xs[i] - x;
            EXPECT_EQ(p.x, x) << "range " << c.First << ".." << c.Last << ", vertex " << i;
            EXPECT_EQ(p.y, 2 * c.Xs[i] - (moved ? 2 * shift : 0));
            EXPECT_EQ(p.z, -c.Xs[i] + (moved ? shift : 0));
        }
    }
}

// Number of runs of the flip table that hold face f: odd means flipped.
int RunsHolding(int f) {
    int n = 0;
    for (const FaceIndexRun& run : QuadFaceFlipTable)
        n += run.First <= f && f <= run.Last;
    return n;
}

class StoneCircleSetUp : public ObjectSceneTest {
  protected:
    void SetUp() override {
        ObjectSceneTest::SetUp();
        WriteMesh("stonhen.ase", HengeAse);
        SetUpStoneCircle();
        Read3sbFile("data\\3d\\naptar.3sb", table);
    }
    File3sbRecord table;
};

TEST_F(StoneCircleSetUp, QuadsBecomeTexturedTrianglesWithTheTableFlipped) {
    const Mesh& mesh = StoneCircleMesh;
    const int quads = QuadRecordCount3sb(table);
    ASSERT_EQ(quads, 1001) << "the fixture fills the whole table";
    ASSERT_EQ(mesh.FaceCount, 2 * quads + 1);
    for (int f = 0; f < 2 * quads; ++f) {
        const Quad3sb& q = table.Quads[f / 2];
        std::int32_t a = q.A, b = f % 2 ? q.C : q.B;
        const std::int32_t c = f % 2 ? q.D : q.C;
        if (RunsHolding(f) % 2) std::swap(a, b);
        const Face& face = mesh.Faces[f];
        ASSERT_EQ(face.A, a) << "face " << f;
        ASSERT_EQ(face.B, b) << "face " << f;
        ASSERT_EQ(face.C, c) << "face " << f;
        ASSERT_EQ(face.HasTexture, 1);
        ASSERT_EQ(face.Texture, textures[11 + q.Texture].data()) << "face " << f;
    }
    struct Named {
        int Face;
        bool Flipped;
    };
    const Named named[] = {{686, false},  {687, false},  {926, false}, {927, false},
                           {1070, false}, {1071, false}, {568, true},  {1191, true}};
    for (const Named& n : named) {
        const Quad3sb& q = table.Quads[n.Face / 2];
        const std::int32_t first = q.A, second = n.Face % 2 ? q.C : q.B;
        EXPECT_EQ(mesh.Faces[n.Face].A, n.Flipped ? second : first) << "face " << n.Face;
    }
}

TEST_F(StoneCircleSetUp, TablePartKeepsItsPlaceAndTheHengeIsCentredScaledAndMirrored) {
    const Mesh& mesh = StoneCircleMesh;
    const int s = VertexRecordCount3sb(table); // the 3SB part comes first
    ASSERT_EQ(mesh.VertexCount, s + 3);
    for (int i = 0; i < s; ++i) {
        // Back from the ASE reader's -300 in z, in floats.
        const float z = (table.Vertices[i][2] - 300.0f) + 300.0f;
        ASSERT_EQ(mesh.BaseVertices[i].x, table.Vertices[i][0]);
        ASSERT_EQ(mesh.BaseVertices[i].z, z) << "vertex " << i;
    }
    // The henge after reading: x mirrored, z - 300; its centre sums from vertex 0 of the
    // mesh and divides by 2.
    const float read[3][3] = {{-13, 0, -300}, {0, 26, -300}, {0, 0, -261}};
    const Vector3 p0 = mesh.BaseVertices[0];
    const float m[3] = {(p0.x + read[0][0] + read[1][0] + read[2][0]) / 2,
                        (p0.y + read[0][1] + read[1][1] + read[2][1]) / 2,
                        (p0.z + read[0][2] + read[1][2] + read[2][2]) / 2};
    for (int k = 0; k < 3; ++k) {
        const Vector3& p = mesh.BaseVertices[s + k];
        EXPECT_EQ(p.x, static_cast<float>((read[k][0] - m[0]) / 13.0)) << k;
        EXPECT_EQ(p.y, static_cast<float>((read[k][1] - m[1]) / 13.0)) << k;
        EXPECT_EQ(p.z, static_cast<float>(-(read[k][2] - m[2]) / 13.0 - 2.7)) << k;
        EXPECT_EQ(std::memcmp(&mesh.WorkVertices[s + k], &p, sizeof p), 0);
        // The file's unit normals along x, y, z, turned round.
        const Vector3& n = mesh.VertexNormals[s + k];
        EXPECT_EQ(n.x, k == 0 ? -1.0f : 0.0f);
        EXPECT_EQ(n.y, k == 1 ? -1.0f : 0.0f);
        EXPECT_EQ(n.z, k == 2 ? -1.0f : 0.0f);
    }
    const Face& henge = mesh.Faces[mesh.FaceCount - 1];
    EXPECT_EQ(henge.A, s);
    EXPECT_EQ(henge.B, s + 1);
    EXPECT_EQ(henge.C, s + 2);
}

TEST_F(StoneCircleSetUp, SixGreyAxisLightsAndOneWhiteFromXZ) {
    const Mesh& mesh = StoneCircleMesh;
    ASSERT_EQ(mesh.LightCount, 7);
    EXPECT_EQ(mesh.ShadingMode, ShadingSmooth);
    EXPECT_EQ(mesh.DepthMode, 1);
    for (int k = 0; k < 7; ++k) {
        const Light& light = mesh.Lights[k];
        EXPECT_EQ(light.Kind, LightDirectional);
        EXPECT_EQ(light.Enabled, 1);
        EXPECT_EQ(light.Red, k < 6 ? 64 : 255);
    }
    EXPECT_EQ(mesh.Lights[1].Vector.x, -1.0f);
    EXPECT_EQ(mesh.Lights[4].Vector.z, 1.0f);
    EXPECT_NEAR(mesh.Lights[6].Vector.x, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(mesh.Lights[6].Vector.z, std::sqrt(0.5), 1e-6);
    // Lit once: some corner carries more than the grey lights give.
    bool bright = false;
    for (int f = 0; f < mesh.FaceCount && !bright; ++f)
        for (int k = 0; k < 3; ++k)
            bright = bright || mesh.Faces[f].CornerColours[k][0] > 64;
    EXPECT_TRUE(bright);
}

double Planar(const Vector3& v) {
    return std::hypot(v.x, v.y);
}

TEST(StoneCircleCamera, GlidesThroughTheAxisWhileTheLineTurns) {
    StoneCircleCamera(17500);
    EXPECT_EQ(Camera.ViewScaleX, 0.02);
    EXPECT_EQ(Camera.ViewScaleY, 0.02);
    const SceneSettingsRecord& s = SceneSettings;
    EXPECT_EQ(s.CameraUp.z, 1.0f);
    EXPECT_EQ(s.EyeOffset.x, -0.2f);
    EXPECT_EQ(s.EyeOffset.z, -0.2f);
    EXPECT_NEAR(Planar(s.CameraPosition), 0, 1e-6);
    EXPECT_EQ(s.CameraPosition.z, -2.1f);

    StoneCircleCamera(15501);
    const Vector3 start = s.CameraPosition;
    EXPECT_NEAR(Planar(start), 19.99, 1e-4);
    StoneCircleCamera(19100);
    const Vector3 end = s.CameraPosition;
    EXPECT_NEAR(Planar(end), 16, 1e-4);
    // Opposite sides of the axis: the line has turned by 359.9 degrees meanwhile.
    const double cosine = (start.x * end.x + start.y * end.y) / (Planar(start) * Planar(end));
    EXPECT_NEAR(cosine, -std::cos(0.1 * std::numbers::pi / 180), 1e-6);
}

// The target: (10 cos a, 0, -2.1), a = 0.36 (15501 - T) degrees, turned about z by
// (5500 - T) / 10 - 90 degrees, that is (x cos b, -x sin b).
TEST(StoneCircleCamera, TargetSwingsAlongItsOwnLine) {
    for (int t : {15501, 15600, 16250, 17777, 19100}) {
        StoneCircleCamera(t);
        const double a = 0.36 * (15501 - t) * std::numbers::pi / 180;
        const double b = ((5500 - t) / 10.0 - 90) * std::numbers::pi / 180;
        const double x = 10 * std::cos(a);
        const Vector3& target = SceneSettings.CameraTarget;
        EXPECT_NEAR(target.x, x * std::cos(b), 1e-4) << t;
        EXPECT_NEAR(target.y, -x * std::sin(b), 1e-4) << t;
        EXPECT_EQ(target.z, -2.1f);
    }
}

} // namespace
