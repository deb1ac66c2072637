// The room orbit: the room's set-up and the camera's path.
#include <gtest/gtest.h>

#include <cmath>

#include "engine3d/mesh.h"
#include "images/textures.h"
#include "scenefixture.h"
#include "scenes/roomorbit.h"
#include "scenes/scenes.h"
#include "toolkit2d/buffers.h"

namespace {

// Google Test builds a new fixture for each test, so StartObjectScenes runs again before every one
// of them.
class RoomOrbitTest : public testing::Test {
  protected:
    void SetUp() override { StartObjectScenes(); }
};

double Length(const Vector3& v) {
    return std::sqrt(double(v.x) * v.x + v.y * v.y + v.z * v.z);
}

TEST_F(RoomOrbitTest, RoomIsCentredLitAndTexturedInTwoParts) {
    const Mesh& room = RoomMeshA;
    // Strictly greater, so that the second part has at least one face and the texture loop below
    // reaches both slots.
    ASSERT_GT(room.FaceCount, RoomVenusFaces);
    EXPECT_EQ(room.ShadingMode, 2);
    ASSERT_EQ(room.LightCount, 7);
    EXPECT_EQ(room.Lights[6].Kind, 1);
    EXPECT_EQ(room.Lights[6].Red, 255);
    EXPECT_EQ(room.Lights[0].Red, 64);
    // Faces below RoomVenusFaces carry slot 5, the rest slot 6.
    for (int f = 0; f < room.FaceCount; ++f)
        ASSERT_EQ(room.Faces[f].Texture, Textures.TextureSlots[f < RoomVenusFaces ? 5 : 6]) << f;
    // Centred twice: the mean lies near the origin, far from the reader's z = -300, and
    // the working vertices are the base ones.
    double z = 0;
    for (int v = 0; v < room.VertexCount; ++v) {
        z += room.BaseVertices[v].z;
        ASSERT_EQ(room.WorkVertices[v].z, room.BaseVertices[v].z);
    }
    EXPECT_LT(std::fabs(z / room.VertexCount), 10);
}

TEST_F(RoomOrbitTest, CameraStaysOnItsSphereAndFollowsTItself) {
    // The angles come from T itself, with no scene start subtracted, so T = 0 means no turn and
    // gives the start point exactly.
    const Vector3 start = RoomOrbitCamera(0);
    EXPECT_EQ(start.x, -40);
    EXPECT_EQ(start.y, -40);
    EXPECT_EQ(start.z, -40);
    for (int t : {11401, 12000, 13000, 14500})
        EXPECT_NEAR(Length(RoomOrbitCamera(t)), 40 * std::sqrt(3.0), 1e-3) << t;
    // 3600 units is a whole turn of every angle.
    const Vector3 a = RoomOrbitCamera(11401), b = RoomOrbitCamera(11401 + 3600);
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
    EXPECT_NEAR(a.z, b.z, 1e-3);
}

TEST_F(RoomOrbitTest, FrameIsDrawnAndScratchLeftEmpty) {
    SetSceneTime(12000);
    SceneRoomOrbit();
    int lit = 0;
    for (int i = 0; i < WorkPixels; ++i) {
        ASSERT_EQ(Buffers.ScratchBuffer[i], BlackEmpty);
        // The mask drops the top byte, which holds depth, so an empty black pixel does not count
        // as lit.
        lit += (Buffers.WorkBuffer[i] & 0xFFFFFF) != 0;
    }
    EXPECT_GT(lit, 1000);
    // The frame is built from an eye at -1.5 and one at +1.5; the positive value left here belongs
    // to the right eye's pass.
    EXPECT_EQ(SceneSettings.EyeOffset.x, 1.5f);
}

} // namespace
