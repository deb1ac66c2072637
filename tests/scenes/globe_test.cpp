// The globe's set-up: geometry, faces and texture coordinates, lights and the first
// lighting.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine3d/lighting.h"
#include "images/imagesetup.h"
#include "images/textures.h"
#include "scenes/globemesh.h"
#include "toolkit2d/buffers.h"

namespace {

// The globe made from an all-black earth texture in its slot (kept for the whole run, since
// the mesh's faces keep pointing at it); no data file is needed. The slot table of the other
// tests comes back afterwards.
class GlobeSetup : public testing::Test {
  protected:
    void SetUp() override {
        static std::vector<Pixel> earth(TexturePixels, 0);
        saved = Textures;
        BuildSaturatingAddTable();
        Textures.TextureSlots[EarthTextureSlot] = earth.data();
        SetUpGlobe();
    }
    void TearDown() override { Textures = saved; }
    TexturesRecord saved;
};

TEST_F(GlobeSetup, GlobeGeometry) {
    const Mesh& g = GlobeMesh;
    ASSERT_EQ(g.VertexCount, 256);
    ASSERT_EQ(g.FaceCount, 450);
    ASSERT_EQ(g.LightCount, 6);
    EXPECT_EQ(g.ShadingMode, ShadingSmooth);
    EXPECT_EQ(g.Texture, Textures.TextureSlots[4]);
    for (int v = 0; v < 16; ++v) {
        EXPECT_NEAR(g.BaseVertices[v].x, 0, 1e-6);
        EXPECT_FLOAT_EQ(g.BaseVertices[v].y, -6.378f);
        EXPECT_NEAR(g.BaseVertices[v].z, 0, 1e-6);
        EXPECT_FLOAT_EQ(g.BaseVertices[240 + v].y, 6.378f);
    }
    for (int v = 0; v < 256; ++v) {
        const Vector3& p = g.BaseVertices[v];
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 6.378, 1e-5) << v;
        const Vector3& n = g.VertexNormals[v];
        EXPECT_NEAR(n.x * 6.378, p.x, 1e-5);
        EXPECT_NEAR(n.y * 6.378, p.y, 1e-5);
        EXPECT_NEAR(n.z * 6.378, p.z, 1e-5);
        // The working copy keeps the unscaled radius 7.5.
        const Vector3& w = g.WorkVertices[v];
        EXPECT_NEAR(w.x * 6.378 / 7.5, p.x, 1e-5);
        EXPECT_NEAR(w.y * 6.378 / 7.5, p.y, 1e-5);
    }
    // Column 15 repeats column 0 (longitude 360).
    EXPECT_NEAR(g.BaseVertices[16 * 7 + 15].x, g.BaseVertices[16 * 7].x, 1e-5);
    EXPECT_NEAR(g.BaseVertices[16 * 7 + 15].z, g.BaseVertices[16 * 7].z, 1e-5);
    // Column 1 lies 24 degrees round: sin(24) x ring radius.
    const double ringRadius = std::sqrt(7.5 * 7.5 - 0.25) * 6.378 / 7.5;
    EXPECT_NEAR(g.BaseVertices[16 * 7 + 1].x, std::sin(24 * M_PI / 180) * ringRadius, 1e-4);
}

TEST_F(GlobeSetup, GlobeFacesAndTextureCoordinates) {
    struct Case {
        int B, C;
    };
    for (const Case q : {Case{0, 0}, Case{3, 7}, Case{14, 14}}) {
        const Face& f = GlobeMesh.Faces[30 * q.B + 2 * q.C];
        const Face& s = GlobeMesh.Faces[30 * q.B + 2 * q.C + 1];
        const int low = 16 * q.B + q.C, high = 16 * (q.B + 1) + q.C;
        EXPECT_EQ(f.A, low);
        EXPECT_EQ(f.B, high);
        EXPECT_EQ(f.C, high + 1);
        EXPECT_EQ(s.A, low);
        EXPECT_EQ(s.B, low + 1);
        EXPECT_EQ(s.C, high + 1);
        EXPECT_EQ(f.Texture, Textures.TextureSlots[4]);
        const int u0 = 17 * q.C, u1 = 17 * (q.C + 1), v0 = 17 * q.B, v1 = 17 * (q.B + 1);
        const int expectedFirst[3][2] = {{u0, v0}, {u0, v1}, {u1, v1}};
        const int expectedSecond[3][2] = {{u0, v0}, {u1, v0}, {u1, v1}};
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 2; ++a) {
                EXPECT_EQ(f.CornerUV[k][a], expectedFirst[k][a]);
                EXPECT_EQ(s.CornerUV[k][a], expectedSecond[k][a]);
            }
    }
    const Face& last = GlobeMesh.Faces[449];
    EXPECT_EQ(last.CornerUV[2][0], 255);
    EXPECT_EQ(last.CornerUV[2][1], 255);
}

TEST_F(GlobeSetup, GlobeLightsAndFirstLighting) {
    const std::uint8_t enabled[] = {0, 1, 1, 1, 1, 1};
    const std::uint8_t level[] = {255, 255, 64, 64, 64, 64};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(GlobeMesh.Lights[k].Kind, LightDirectional);
        EXPECT_EQ(GlobeMesh.Lights[k].Enabled, enabled[k]);
        EXPECT_EQ(GlobeMesh.Lights[k].Red, level[k]);
        EXPECT_EQ(GlobeMesh.Lights[k].Blue, level[k]);
    }
    // The north pole faces light 2 (1, 1, 0)/sqrt2 at 0.707 and light 5 (0, 1, 0) fully:
    // round(0.7071 x 255) + 64 = 244 at the pole corners of the top band.
    const Face& top = GlobeMesh.Faces[30 * 14];
    EXPECT_EQ(top.B, 240);
    EXPECT_NEAR(top.CornerColours[1][0], 244, 1);
}

} // namespace
