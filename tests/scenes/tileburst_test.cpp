// The tile burst: the wall of tiles and the order in which they start to move.
#include <gtest/gtest.h>

#include <cmath>

#include "images/textures.h"
#include "scenefixture.h"
#include "scenes/scenes.h"
#include "scenes/tileburst.h"

namespace {

class TileBurstTest : public testing::Test {
  protected:
    void SetUp() override {
        StartOpeningScenes();
        for (int j = 0; j < TileRows; ++j)
            for (int i = 0; i < TileColumns; ++i)
                TileBurst.TileDelay[j][i] =
                    std::sqrt((i - 7.5) * (i - 7.5) + (j - 4.5) * (j - 4.5));
        SetUpTiles();
    }
};

TEST_F(TileBurstTest, SixteenByTenTilesOfTheirOwn) {
    ASSERT_EQ(TileMesh.VertexCount, 640);
    ASSERT_EQ(TileMesh.FaceCount, 320);
    EXPECT_EQ(TileMesh.ShadingMode, 0);
    for (int j : {0, 4, 9})
        for (int i : {0, 7, 15}) {
            const int n = 4 * (16 * j + i);
            const Vector3* v = TileMesh.BaseVertices + n;
            const float x = i - 7.5f, y = j - 4.5f;
            EXPECT_EQ(v[0].x, x);
            EXPECT_EQ(v[0].y, y);
            EXPECT_EQ(v[1].x, x + 1);
            EXPECT_EQ(v[1].y, y);
            EXPECT_EQ(v[2].x, x + 1);
            EXPECT_EQ(v[2].y, y + 1);
            EXPECT_EQ(v[3].x, x);
            EXPECT_EQ(v[3].y, y + 1);
            const Face& first = TileMesh.Faces[2 * (16 * j + i)];
            const Face& second = TileMesh.Faces[2 * (16 * j + i) + 1];
            EXPECT_EQ(first.A, n);
            EXPECT_EQ(first.B, n + 1);
            EXPECT_EQ(first.C, n + 3);
            EXPECT_EQ(second.A, n + 1);
            EXPECT_EQ(second.B, n + 3);
            EXPECT_EQ(second.C, n + 2);
            EXPECT_EQ(first.Texture, Textures.TextureSlots[CaptureTextureSlot]);
            // Planar over the whole wall: 250 / 16 texels per column, 25 per row.
            EXPECT_EQ(first.CornerUV[0][0], std::nearbyint(i * 250.0 / 16)) << i;
            EXPECT_EQ(first.CornerUV[0][1], 25 * j);
            EXPECT_EQ(first.CornerColours[0][0], 255); // shading mode 0: texels unchanged
        }
}

// Middle tiles move at once, the others when e exceeds ten times their distance minus ten;
// a tile that waits stays exactly at its base.
TEST_F(TileBurstTest, TilesStartFromTheMiddleOutwards) {
    const struct {
        std::uint32_t e;
        int i, j;
        bool moves;
    } cases[] = {{1, 7, 4, true},  {1, 8, 5, true},   {5, 6, 4, false}, {6, 6, 4, true},
                 {5, 9, 5, false}, {77, 0, 0, false}, {78, 0, 0, true}, {78, 15, 9, true}};
    for (const auto& c : cases) {
        SetUpTiles();
        MoveTiles(c.e);
        const double d = TileBurst.TileDelay[c.j][c.i];
        for (int v = 4 * (16 * c.j + c.i); v < 4 * (16 * c.j + c.i) + 4; ++v) {
            const Vector3& base = TileMesh.BaseVertices[v];
            const Vector3& w = TileMesh.WorkVertices[v];
            if (!c.moves) {
                EXPECT_EQ(w.x, base.x);
                EXPECT_EQ(w.y, base.y);
                EXPECT_EQ(w.z, base.z);
                continue;
            }
            const double spread = c.e - 10 * d + 1;
            EXPECT_FLOAT_EQ(w.x, static_cast<float>(base.x + (c.i - 7.5) / 50 * spread))
                << c.e << " " << c.i << "," << c.j;
            EXPECT_FLOAT_EQ(w.y, static_cast<float>(base.y + (c.j - 4.5) / 50 * spread));
            EXPECT_FLOAT_EQ(w.z, static_cast<float>((c.e - 10 * d) / 100));
        }
    }
}

// At e = 1 a middle tile shows pulled towards the centre and 0.1 units back.
TEST_F(TileBurstTest, AStartingTileIsPulledInFirst) {
    MoveTiles(1);
    const Vector3& w = TileMesh.WorkVertices[4 * (16 * 4 + 7)];
    EXPECT_GT(w.x, -0.5f); // base x -0.5, moved towards 0
    EXPECT_GT(w.y, -0.5f);
    EXPECT_NEAR(w.z, (1 - 10 * std::sqrt(0.5)) / 100, 1e-6);
}

} // namespace
