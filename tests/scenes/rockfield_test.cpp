// The rock field: the per-rock turns, the placing, the respawns and the laying over.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "engine3d/rotations.h"
#include "scenefixture.h"
#include "scenes/rockfield.h"
#include "scenes/scenes.h"

namespace {

float& DepthBase(int k) {
    return RockMesh.WorkVertices[RockDepthBaseVertex + k].z;
}
float& DepthOffset(int k) {
    return RockMesh.WorkVertices[RockDepthOffsetVertex + k].z;
}

// A rock of two big triangles facing the camera, lit like the loaded rock, with the depth
// bases of the master set-up and side offsets that keep every rock in view.
void MakeTestRocks() {
    CreateMesh(RockMesh, 2, 1);
    AddVertex(RockMesh, -8, -8, 0);
    AddVertex(RockMesh, 8, -8, 0);
    AddVertex(RockMesh, 8, 8, 0);
    AddVertex(RockMesh, -8, 8, 0);
    AddVertex(RockMesh, 0, 0, 0);
    AddFace(RockMesh, 0, 1, 2);
    AddFace(RockMesh, 0, 2, 3);
    for (int v = 0; v < RockMesh.VertexCount; ++v)
        RockMesh.BaseVertexNormals[v] = {0, 0, 1, 0};
    AddLight(RockMesh, 0, 0, 1, 255, 255, 255, LightDirectional, 1);
    for (int k = 0; k < RockStateCount; ++k)
        RockField.RockState[k] = {k % 2 ? 17.0f : -17.0f, k % 3 ? 17.0f : -17.0f, 0.5f, -0.25f,
                                  0.75f};
    RockField.RockState[5].OffsetX = RockField.RockState[5].OffsetY = 0;
    for (int k = 0; k <= 5; ++k)
        DepthBase(k) = static_cast<float>(300 + 100 * k);
}

class RockFieldTest : public testing::Test {
  protected:
    void SetUp() override {
        StartOpeningScenes();
        MakeTestRocks();
        Random.RandomSeed = 12345;
    }
};

// A turn's sines, taken once, give exactly what the three rotations of the engine give.
TEST(TurnZYX, SameBitsAsTheEngineRotations) {
    std::uint32_t seed = 7;
    const auto next = [&seed](float range) {
        seed = seed * 1103515245u + 12345u;
        return (static_cast<float>(seed >> 8) / 16777216.0f * 2 - 1) * range;
    };
    const double clocks[] = {0, 1, 310, 4294960296.0, 4294967295.0}; // e before 7000 wraps
    for (double e : clocks)
        for (int n = 0; n < 200; ++n) {
            const float rx = next(1), ry = next(1), rz = next(1);
            const Vector3 v = {next(30), next(30), next(30), 0};
            Vector3 expected;
            RotateZ(expected, v, Camera.OriginVector, e * rz);
            RotateY(expected, expected, Camera.OriginVector, e * ry);
            RotateX(expected, expected, Camera.OriginVector, e * rx);
            Vector3 got = v;
            ApplyTurnZYX(got, v, MakeTurnZYX(e * rz, e * ry, e * rx));
            ASSERT_EQ(std::memcmp(&got, &expected, 3 * sizeof(float)), 0)
                << "e " << e << " vector " << n;
        }
}

TEST_F(RockFieldTest, AtTheStartEachRockIsCentredAtItsDepth) {
    for (int k = 0; k <= 4; ++k) {
        DepthOffset(k) = DepthBase(k) - 0; // T = 6000
        PlaceRock(k, 4294967295.0 - 999);
        const Vector3& centre = RockMesh.WorkVertices[4];
        EXPECT_EQ(centre.x, RockField.RockState[k].OffsetX) << k;
        EXPECT_EQ(centre.y, RockField.RockState[k].OffsetY) << k;
        EXPECT_EQ(centre.z, -300.0f - 200.0f * k) << k;
    }
}

TEST_F(RockFieldTest, ARockComesBackOnceItHasPassedTheCamera) {
    const struct {
        std::int32_t t;
        int k;
        bool back;
    } cases[] = {{6320, 0, false}, {6321, 0, true}, {6520, 1, false}, {6521, 1, true}};
    for (const auto& c : cases) {
        MakeTestRocks();
        const RockStateEntry before = RockField.RockState[c.k];
        SetSceneTime(c.t);
        SceneRockField();
        const float q = DepthBase(c.k);
        if (c.back) {
            EXPECT_GE(q, 300 + 100 * c.k + 200) << c.t;
            EXPECT_LE(q, 300 + 100 * c.k + 249) << c.t;
            for (float v : {RockField.RockState[c.k].OffsetX, RockField.RockState[c.k].OffsetY})
                EXPECT_TRUE(v > 16 || v < -16) << c.t;
            // Pass B draws the rock at its new place.
            EXPECT_EQ(DepthOffset(c.k), q - (c.t - 6000)) << c.t;
        } else {
            EXPECT_EQ(q, 300 + 100 * c.k) << c.t;
            EXPECT_EQ(std::memcmp(&before, &RockField.RockState[c.k], sizeof before), 0) << c.t;
        }
    }
}

// Pass B takes pass A's placement of a rock whose inputs did not change, and places a rock
// that came back in pass A anew: the last rock drawn (4, or 5 from 6500 on) ends as
// PlaceRock leaves it.
TEST_F(RockFieldTest, PassBPlacesEachRockAsPlaceRockDoes) {
    const struct {
        std::int32_t t;
        float depthBase4; // rock 4 comes back at T when Q - (T - 6000) < -420
    } cases[] = {{6200, 700}, {6200, -221}, {7100, 700}};
    for (const auto& c : cases) {
        MakeTestRocks();
        DepthBase(4) = c.depthBase4;
        SetSceneTime(c.t);
        SceneRockField();
        const int count = RockMesh.VertexCount;
        const std::vector<Vector3> vertices(RockMesh.WorkVertices, RockMesh.WorkVertices + count);
        const std::vector<Vector3> normals(RockMesh.VertexNormals, RockMesh.VertexNormals + count);
        const Face face = RockMesh.Faces[0];
        PlaceRock(c.t < 6500 ? 4 : 5, static_cast<std::uint32_t>(c.t - 7000));
        EXPECT_EQ(std::memcmp(vertices.data(), RockMesh.WorkVertices, count * sizeof(Vector3)), 0)
            << c.t << " " << c.depthBase4;
        EXPECT_EQ(std::memcmp(normals.data(), RockMesh.VertexNormals, count * sizeof(Vector3)), 0)
            << c.t << " " << c.depthBase4;
        EXPECT_EQ(std::memcmp(face.CornerColours, RockMesh.Faces[0].CornerColours,
                              sizeof face.CornerColours),
                  0);
    }
}

// Rock 5 joins at 6500, flies straight along the axis and never comes back.
TEST_F(RockFieldTest, TheSixthRockJoinsLateAndNeverComesBack) {
    DepthOffset(5) = 12345;
    SetSceneTime(6499);
    SceneRockField();
    EXPECT_EQ(DepthOffset(5), 12345.0f);
    SetSceneTime(6500);
    SceneRockField();
    EXPECT_EQ(DepthOffset(5), 800.0f - 500.0f);

    for (int k = 0; k <= 4; ++k)
        DepthBase(k) = 5000; // none of the others comes back either
    DepthBase(5) = 0;
    const std::uint32_t seed = Random.RandomSeed;
    SetSceneTime(7000);
    SceneRockField();
    EXPECT_EQ(DepthBase(5), 0.0f);
    EXPECT_EQ(Random.RandomSeed, seed);
    EXPECT_EQ(RockField.RockState[5].OffsetX, 0.0f);
}

// The rocks' red and blue replace the held picture's where they are not 0; green and alpha
// of the held picture stay everywhere.
TEST_F(RockFieldTest, RocksAreLaidOverTheHeldPictureChannelByChannel) {
    constexpr Pixel Held = 0x00AA5511u;
    for (int k = 0; k <= 4; ++k) {
        DepthBase(k) = static_cast<float>(250 - 100 * k); // centres at z = -50 at T = 6200
        RockField.RockState[k].SpinX = RockField.RockState[k].SpinY = RockField.RockState[k].SpinZ =
            0; // facing the camera
    }
    FillBuffer(Buffers.WorkBuffer, Held);
    SetSceneTime(6200);
    SceneRockField();
    int redChanged = 0, blueChanged = 0;
    for (int p = 0; p < WorkPixels; ++p) {
        const Pixel w = Buffers.WorkBuffer[p];
        ASSERT_EQ(w & 0xFF00FF00u, Held & 0xFF00FF00u) << p;
        redChanged += (w & 0x00FF0000u) != (Held & 0x00FF0000u);
        blueChanged += (w & 0xFFu) != (Held & 0xFFu);
        ASSERT_EQ(Buffers.HoldBuffer[p], w);
        ASSERT_EQ(Buffers.ScratchBuffer[p], BlackEmpty);
    }
    EXPECT_GT(redChanged, 100);
    EXPECT_GT(blueChanged, 100);
}

} // namespace
