// The 3D title over the backdrop: the sway, the set-up's standing up, the stereo frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine3d/asereader.h"
#include "images/textures.h"
#include "platform/files.h"
#include "scenefixture.h"
#include "scenes/scenes.h"
#include "scenes/title.h"
#include "testmesh.h"
#include "testsupport.h"

namespace {

TEST(TitleSway, GrowsByOneUnitEveryThreeOverAPeriodOf360) {
    EXPECT_EQ(TitleSway(7311), 0.0); // the set-up shape
    EXPECT_NEAR(TitleSway(7380), 0.0, 1e-6);
    EXPECT_NEAR(TitleSway(7470), -53.0, 1e-9);
    EXPECT_NEAR(TitleSway(7650), 113.0, 1e-9); // 90 degrees modulo 360
}

// The set-up reads the title from the data folder and stands it up about its centre:
// base (x, y, z) becomes (x, z + 300 - 20, -y - 300) of the centred, shifted reading.
TEST(SetUpTitle, StandsTheTitleUpAndLowersIt) {
    StartOpeningScenes();
    const std::string folder = MakeTemporaryFolder("title");
    ASSERT_TRUE(WriteMinimalDataFolder(folder));
    SetDataFolder(folder.c_str());
    TestMesh read{};
    ReadAseGeometry("data\\3d\\3d.ase", read);
    SetUpTitle();
    ASSERT_EQ(TitleMesh.VertexCount, read.VertexCount);
    ASSERT_GE(TitleMesh.VertexCount, TitleSwayLast + 1);
    EXPECT_EQ(TitleMesh.ShadingMode, 0);
    EXPECT_EQ(TitleMesh.Texture, Textures.TextureSlots[LogotexTextureSlot]);
    EXPECT_EQ(TitleMesh.Faces[0].Texture, Textures.TextureSlots[LogotexTextureSlot]);
    for (int v = 0; v < read.VertexCount; ++v) {
        const Vector3& r = read.BaseVertices[v];
        const Vector3& t = TitleMesh.BaseVertices[v];
        EXPECT_NEAR(t.x, r.x, 1e-4);
        EXPECT_NEAR(t.y, r.z + 300 - 20, 1e-3);
        EXPECT_NEAR(t.z, -r.y - 300, 1e-3);
    }
    RemoveFolder(folder);
}

// A title of one square in front of the camera, and 210 vertices for the sway group.
void MakeTestTitle() {
    CreateMesh(TitleMesh, 0, 1);
    AddVertex(TitleMesh, -100, -60, -300);
    AddVertex(TitleMesh, 100, -60, -300);
    AddVertex(TitleMesh, 100, 60, -300);
    AddVertex(TitleMesh, -100, 60, -300);
    while (TitleMesh.VertexCount < 210)
        AddVertex(TitleMesh, 0, 0, -300 + TitleMesh.VertexCount);
    AddFace(TitleMesh, 0, 1, 2);
    AddFace(TitleMesh, 0, 2, 3);
    MapTexturePlanar(TitleMesh, Textures.TextureSlots[LogotexTextureSlot], 1, 1, 1);
}

class TitleSceneTest : public testing::Test {
  protected:
    void SetUp() override {
        StartOpeningScenes();
        MakeTestTitle();
        FillPatternTexture(Textures.TextureSlots[LogotexTextureSlot]);
        FillBuffer(Buffers.TitleBackdrop, Backdrop);
    }
    static constexpr Pixel Backdrop = 0x80336699u;
};

TEST_F(TitleSceneTest, TheSwayGroupMovesInDepth) {
    SetSceneTime(7470);
    SceneTitle();
    for (int v : {91, 92, 150, 207, 208}) {
        const bool sways = v >= TitleSwayFirst && v <= TitleSwayLast;
        const float base = TitleMesh.BaseVertices[v].z;
        EXPECT_EQ(TitleMesh.WorkVertices[v].z, sways ? base - 53 : base) << v;
    }
}

// Column 319 is black; where pass B drew, the blue is its red and the green 0; elsewhere
// the backdrop shows unchanged; the depth is empty again.
TEST_F(TitleSceneTest, StereoTitleOverTheBackdrop) {
    SetSceneTime(7311);
    SceneTitle();
    const Pixel* w = Buffers.WorkBuffer;
    for (int y = 0; y < WorkHeight; ++y)
        EXPECT_EQ(w[y * WorkWidth + 319], 0xFF000000u) << y;
    EXPECT_EQ(w[5 * WorkWidth + 5], Backdrop | 0xFF000000u);
    const Pixel centre = w[100 * WorkWidth + 160];
    EXPECT_EQ((centre >> 8) & 0xFF, 0u);
    EXPECT_NE(centre & 0x00FF00FFu, 0x00330099u); // the title, not the backdrop
    for (int p = 0; p < WorkPixels; ++p) {
        ASSERT_EQ(w[p] >> 24, 0xFFu);
        ASSERT_EQ(Buffers.ScratchBuffer[p], BlackEmpty);
    }
}

// Pass B over the backdrop, where pass A did not draw, is masked in: its red becomes the
// blue and the green goes, so neither byte depends on the backdrop (the unmasked composition
// would add the backdrop's blue to it and keep its green: purple fringes). Two backdrops
// that differ in every colour byte tell the fringe from the backdrop and the title.
TEST_F(TitleSceneTest, PassBOverTheBackdropHidesTheBackdropsBlueAndGreen) {
    constexpr Pixel Other = 0x80CC33EEu;
    const auto frameOver = [](Pixel backdrop) {
        FillBuffer(Buffers.TitleBackdrop, backdrop);
        SetSceneTime(7311);
        SceneTitle();
        return std::vector<Pixel>(Buffers.WorkBuffer, Buffers.WorkBuffer + WorkPixels);
    };
    const std::vector<Pixel> one = frameOver(Backdrop), other = frameOver(Other);
    const auto red = [](Pixel p) { return (p >> 16) & 0xFF; };
    int fringe = 0;
    for (int p = 0; p < WorkPixels; ++p) {
        if (p % WorkWidth == WorkWidth - 1) continue; // black in both
        if (one[p] == (Backdrop | 0xFF000000u) && other[p] == (Other | 0xFF000000u)) continue;
        // The title shows: blue and green are the passes' alone, green none.
        ASSERT_EQ(one[p] & 0xFFFFu, other[p] & 0xFFFFu)
            << "at " << p % WorkWidth << "," << p / WorkWidth;
        ASSERT_EQ((one[p] >> 8) & 0xFF, 0u) << "at " << p % WorkWidth << "," << p / WorkWidth;
        fringe += red(one[p]) == red(Backdrop) && red(other[p]) == red(Other);
    }
    EXPECT_GT(fringe, 0); // pass B drew where pass A did not: the fringe is looked at
}

} // namespace
