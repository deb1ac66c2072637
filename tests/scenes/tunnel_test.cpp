// The stereo tunnel: its two tube meshes and the frame the scene draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine3d/projection.h"
#include "images/textures.h"
#include "scenefixture.h"
#include "scenes/scenes.h"
#include "scenes/tunnel.h"
#include "testmesh.h"
#include "toolkit2d/angles.h"

namespace {

Pixel* TunnelTexture() {
    return Textures.TextureSlots[TunnelTextureSlot];
}

class TunnelTest : public testing::Test {
  protected:
    void SetUp() override {
        StartOpeningScenes();
        FillPatternTexture(TunnelTexture());
        SetUpTunnel();
    }
};

TEST(TunnelCornerRed, DarkAtBothEndsBrightestHalfWay) {
    const struct {
        int d;
        int red;
    } cases[] = {{0, 0}, {15, 0}, {7, 252}, {8, 252}, {1, 11}, {5, 191}};
    for (const auto& c : cases)
        EXPECT_EQ(TunnelCornerRed(static_cast<float>(-20 * c.d)), c.red) << "d " << c.d;
}

TEST_F(TunnelTest, TubesOfSixteenRingsWithTheirCellPairs) {
    for (const Mesh* mesh : {&Tunnel.TunnelMeshA, &Tunnel.TunnelMeshB}) {
        ASSERT_EQ(mesh->VertexCount, 256);
        ASSERT_EQ(mesh->FaceCount, 450);
        EXPECT_EQ(mesh->ShadingMode, 0);
        EXPECT_EQ(mesh->ClipFaceCount, 0); // the whole tube lies in front of both eyes
        for (int a : {0, 3, 15})
            for (int d : {0, 7, 15}) {
                const Vector3& v = mesh->BaseVertices[16 * a + d];
                EXPECT_NEAR(v.x, 20 * std::sin(24 * a * RadiansPerDegree16Digits), 1e-5);
                EXPECT_NEAR(v.y, 20 * std::cos(24 * a * RadiansPerDegree16Digits), 1e-5);
                EXPECT_EQ(v.z, -20.0f * d);
            }
        for (int a : {0, 6, 14})
            for (int d : {0, 9, 14}) {
                const Face& first = mesh->Faces[2 * (15 * a + d)];
                const Face& second = mesh->Faces[2 * (15 * a + d) + 1];
                const int v = 16 * a + d;
                EXPECT_EQ(first.A, v);
                EXPECT_EQ(first.B, v + 16);
                EXPECT_EQ(first.C, v + 17);
                EXPECT_EQ(second.A, v);
                EXPECT_EQ(second.B, v + 1);
                EXPECT_EQ(second.C, v + 17);
                // Corner (a, d): u = 17 d along, v = 17 a around; red by depth only.
                const std::int32_t corners[3] = {second.A, second.B, second.C};
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(second.CornerUV[k][0], 17 * (corners[k] % 16));
                    EXPECT_EQ(second.CornerUV[k][1], 17 * (corners[k] / 16));
                    EXPECT_EQ(second.CornerColours[k][0],
                              TunnelCornerRed(mesh->BaseVertices[corners[k]].z));
                    EXPECT_EQ(second.CornerColours[k][1], 0);
                    EXPECT_EQ(second.CornerColours[k][2], 0);
                }
                EXPECT_EQ(first.Texture, TunnelTexture());
            }
    }
}

// The two projections differ only by the eye's side: the rows agree, the left eye's
// points (eye offset x -5) lie to the right of the other eye's.
TEST_F(TunnelTest, TheTwoEyesProjections) {
    for (int v = 0; v < 256; ++v) {
        const ScreenPoint& a = Tunnel.TunnelMeshA.ScreenPoints[v];
        const ScreenPoint& b = Tunnel.TunnelMeshB.ScreenPoints[v];
        EXPECT_EQ(a.y, b.y) << v;
        EXPECT_GT(a.x, b.x) << v;
    }
    // View z runs from 15 at the mouth to 315 at the far end; the range, widened by 1, always
    // holds 0.
    EXPECT_NEAR(Tunnel.DepthMinA, -1, 1e-4); // the range always holds 0
    EXPECT_NEAR(Tunnel.DepthMaxA, 316, 1e-4);
    EXPECT_NEAR(Tunnel.DepthMinB, -1, 1e-4);
    EXPECT_NEAR(Tunnel.DepthMaxB, 316, 1e-4);
}

TEST_F(TunnelTest, TheTextureScrollsAlongAndAround) {
    const struct {
        std::int32_t t;
        int dx, dy;
    } cases[] = {{6500, -6, -1}, {6501, -7, -1}, {7310, -7, -1}};
    std::vector<Pixel> before(TexturePixels);
    for (const auto& c : cases) {
        std::memcpy(before.data(), TunnelTexture(), TexturePixels * sizeof(Pixel));
        SetSceneTime(c.t);
        FillBuffer(Buffers.WorkBuffer, BlackEmpty);
        SceneTunnel();
        for (int y : {0, 1, 100, 255})
            for (int x : {0, 5, 6, 200, 255})
                EXPECT_EQ(TunnelTexture()[y * 256 + x],
                          before[((y - c.dy) & 255) * 256 + ((x - c.dx) & 255)])
                    << "T " << c.t << " at " << x << ", " << y;
    }
}

// All motion comes from the texture: the same texture gives the same frame, whatever mesh
// was projected just before. Pass A shows in red, pass B only in blue, nothing in green.
TEST_F(TunnelTest, SameTextureSameFrameWithRedAndBlueEyes) {
    std::vector<Pixel> texture(TunnelTexture(), TunnelTexture() + TexturePixels);
    SetSceneTime(7100);
    FillBuffer(Buffers.WorkBuffer, BlackEmpty);
    SceneTunnel();
    const std::vector<Pixel> first(Buffers.WorkBuffer, Buffers.WorkBuffer + WorkPixels);

    TestMesh other{};
    CreateMesh(other, 0, 1);
    AddVertex(other, 0, 0, 1);
    AddVertex(other, 1, 0, 1);
    AddVertex(other, 0, 1, 1);
    AddFace(other, 0, 1, 2);
    ProjectMesh(other); // a foreign depth range
    std::memcpy(TunnelTexture(), texture.data(), TexturePixels * sizeof(Pixel));
    FillBuffer(Buffers.WorkBuffer, BlackEmpty);
    SceneTunnel();
    EXPECT_EQ(std::memcmp(first.data(), Buffers.WorkBuffer, WorkPixels * sizeof(Pixel)), 0);

    int red = 0, blue = 0;
    for (Pixel p : first) {
        EXPECT_EQ((p >> 8) & 0xFF, 0u);
        red += ((p >> 16) & 0xFF) != 0;
        blue += (p & 0xFF) != 0;
    }
    EXPECT_GT(red, WorkPixels / 2); // the tube fills most of the view
    EXPECT_GT(blue, WorkPixels / 2);
    for (int p = 0; p < WorkPixels; ++p)
        ASSERT_EQ(Buffers.ScratchBuffer[p], BlackEmpty);
}

} // namespace
