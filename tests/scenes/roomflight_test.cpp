// The second room's blocks of textures, and the sphere flights of the room and of the
// second cube field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "engine3d/asereader.h"
#include "engine3d/camera.h"
#include "engine3d/rotations.h"
#include "scenefixture.h"
#include "scenes/cubeflight.h"
#include "scenes/roomflight.h"
#include "scenes/scenes.h"
#include "scenes/stereo.h"
#include "testmesh.h"

namespace {

using RoomFlightSetUp = ObjectSceneTest;

// The fixture gives each slot a texture of its own, so a face's texture pointer tells which slot
// its block uses. Block 0 is compared bit for bit with a mesh built here from the same file, and
// the later blocks with block 0, which ties them all to the planar mapping.
TEST_F(RoomFlightSetUp, FiveBlocksOfTexturesShareTheFirstBlocksCoordinates) {
    SetUpRoomFlight();
    const Mesh& mesh = RoomMeshB;
    // Stops the test before the loops below index past the last face.
    ASSERT_EQ(mesh.FaceCount, RoomFlightBlocks * RoomFlightBlockFaces) << "fixture file";
    // Block 0 as the planar mapping alone gives it.
    TestMesh planar{};
    // The comparison allows no rounding difference, so the order counts: the mapping runs on the
    // mesh already centred.
    ReadAseMesh("data\\3d\\belso3.ase", planar, 1, 1);
    CentreMesh(planar);
    MapTexturePlanar(planar, textures[5].data(), 1, 1, 1);
    bool spread = false;
    for (int j = 0; j < RoomFlightBlockFaces; ++j) {
        ASSERT_EQ(std::memcmp(mesh.Faces[j].CornerUV, planar.Faces[j].CornerUV,
                              sizeof planar.Faces[j].CornerUV),
                  0)
            << "face " << j;
        // Matching coordinates would also pass if every face had collapsed onto one point; a first
        // corner whose u differs from face 0's rules that out.
        spread = spread || mesh.Faces[j].CornerUV[0][0] != mesh.Faces[0].CornerUV[0][0];
    }
    EXPECT_TRUE(spread) << "the mapping spreads over the texture";
    const int slots[RoomFlightBlocks] = {5, 13, 15, 16, 17};
    for (int k = 0; k < RoomFlightBlocks; ++k)
        for (int j = 0; j < RoomFlightBlockFaces; ++j) {
            // Face j of block k lies k whole blocks after face j of block 0, so block 2 starts at
            // 2 * RoomFlightBlockFaces and must show slot 15.
            const Face& face = mesh.Faces[RoomFlightBlockFaces * k + j];
            ASSERT_EQ(face.Texture, textures[slots[k]].data()) << "block " << k << " face " << j;
            ASSERT_EQ(face.HasTexture, 1);
            ASSERT_EQ(std::memcmp(face.CornerUV, mesh.Faces[j].CornerUV, sizeof face.CornerUV), 0)
                << "block " << k << " face " << j;
        }
}

TEST_F(RoomFlightSetUp, CentredSmoothAndLitByAxisLightsAndAPointAtTheCentre) {
    SetUpRoomFlight();
    const Mesh& mesh = RoomMeshB;
    EXPECT_EQ(mesh.ShadingMode, ShadingSmooth);
    ASSERT_EQ(mesh.LightCount, 7);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(mesh.Lights[k].Kind, LightDirectional);
        EXPECT_EQ(mesh.Lights[k].Red, 64);
    }
    const Light& point = mesh.Lights[6];
    EXPECT_EQ(point.Kind, LightPoint);
    EXPECT_EQ(point.Red, 255);
    EXPECT_EQ(point.Vector.x, 0.0f);
    EXPECT_EQ(point.Vector.z, 0.0f);
    // Centred twice: the reader's -300 in z is taken out again.
    double z = 0;
    for (int i = 0; i < mesh.VertexCount; ++i)
        z += mesh.WorkVertices[i].z;
    // The tolerance of 1 absorbs rounding but still catches a mean left near -300.
    EXPECT_NEAR(z / mesh.VertexCount, 0, 1.0);
}

double Length(const Vector3& v) {
    return std::sqrt(double(v.x) * v.x + v.y * v.y + v.z * v.z);
}

struct FlightCase {
    const SphereFlightPath* Path;
    double Radius;
};

// Camera and target stay on the sphere of the start point's distance.
TEST(SphereFlightCamera, PositionAndTargetStayOnTheSphere) {
    // Turns about the origin keep a point's distance, so one radius holds for every t: a start
    // point with coordinates of size 40 gives sqrt(3 * 40 * 40), about 69.28.
    const FlightCase cases[] = {{&RoomFlightPath, 40 * std::sqrt(3.0)}, {&CubeFlightPath, 10}};
    for (const FlightCase& c : cases)
        for (int t : {0, 1, 10001, 12345, 16400}) {
            SphereFlightCamera(*c.Path, t);
            // Refers to the shared record that each call overwrites, so the checks must come
            // before the next call.
            const SceneSettingsRecord& s = SceneSettings;
            EXPECT_NEAR(Length(s.CameraPosition), c.Radius, 1e-4 * c.Radius) << t;
            EXPECT_NEAR(Length(s.CameraTarget), c.Radius, 1e-4 * c.Radius) << t;
            EXPECT_EQ(Camera.ViewScaleX, 0.1);
            EXPECT_EQ(Camera.ViewScaleY, 0.1);
            EXPECT_EQ(s.CameraUp.y, -1.0f);
            EXPECT_EQ(s.EyeOffset.x, -c.Path->EyeX);
            EXPECT_EQ(s.EyeOffset.z, -1.0f);
        }
}

TEST(SphereFlightCamera, StartsAtItsStartPointAndTurnsZThenYThenX) {
    SphereFlightCamera(RoomFlightPath, 0);
    EXPECT_EQ(SceneSettings.CameraPosition.x, -40.0f);
    EXPECT_EQ(SceneSettings.CameraTarget.z, -40.0f);
    // Cube flight at t = 720: RotateZ 90 leaves (0, 0, -10); RotateY 60 gives
    // (10 sin 60, 0, -10 cos 60); RotateX 72 then turns y and z.
    SphereFlightCamera(CubeFlightPath, 720);
    const double d = std::numbers::pi / 180;
    // x is about 8.66 and z is -5, so the turn about X gives y near -4.76 and z near -1.55. A Z
    // turn taken after Y would instead swing x into y.
    const double x = 10 * std::sin(60 * d), z = -10 * std::cos(60 * d);
    const Vector3& p = SceneSettings.CameraPosition;
    EXPECT_NEAR(p.x, x, 1e-4);
    EXPECT_NEAR(p.y, z * std::sin(72 * d), 1e-4);
    EXPECT_NEAR(p.z, z * std::cos(72 * d), 1e-4);
    // The sphere test compares EyeOffset with the path's own EyeX, so the actual values are pinned
    // here.
    EXPECT_EQ(CubeFlightPath.EyeX, 2.0f);
    EXPECT_EQ(RoomFlightPath.EyeX, 1.5f);
}

} // namespace
