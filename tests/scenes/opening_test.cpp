// The first opening scenes in process: the scroll's set-up and slide, the globe's placement,
// the wipe's two sides and cross, the stream's restart rule, the target display's phases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "engine3d/rasterizer.h"
#include "engine3d/rotations.h"
#include "images/imagefiles.h"
#include "images/imagesetup.h"
#include "images/textures.h"
#include "platform/files.h"
#include "scenes/globemesh.h"
#include "scenes/scenes.h"
#include "scenes/scroll.h"
#include "scenes/stars.h"
#include "shell/music.h"
#include "testsupport.h"
#include "toolkit2d/anaglyph.h"
#include "toolkit2d/buffers.h"

namespace {

// The minimal data folder (and its target image), with swscroll.raw byte (page 2, row 7, column 0)
// = 201 and every other byte 0; the set-ups of steps 2 to 5 run once for the whole suite.
class OpeningScenes : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = new std::string(MakeTemporaryFolder("opening"));
        ASSERT_TRUE(WriteMinimalDataFolder(*folder));
        std::vector<std::uint8_t> scroll(262144, 0);
        scroll[2 * 65536 + 7 * 256 + 0] = 201;
        ASSERT_TRUE(WriteTestFile(*folder + "/images/swscroll.raw", scroll));
        SetDataFolder(folder->c_str());
        BuildSaturatingAddTable();
        RenderTarget = {WorkWidth, WorkHeight};
        StartRasterizer();
        ReadRawFile("data\\images\\target.raw", 0, sizeof Textures.TargetImage,
                    Textures.TargetImage);
        Random.RandomSeed = 0;
        SetUpScroll();
        SetUpImages();
        SetUpGlobe();
        SetUpStarSpheres();
        SetUpStarBox();
    }
    static void TearDownTestSuite() {
        RemoveFolder(*folder);
        delete folder;
    }
    void SetUp() override {
        work.assign(WorkPixels, BlackEmpty);
        scratch.assign(WorkPixels, BlackEmpty);
        Buffers.WorkBuffer = work.data();
        Buffers.ScratchBuffer = scratch.data();
        SetRasterTarget(WorkWidth, WorkHeight, 32, Buffers.WorkBuffer);
        SceneSettings.SpinAngleX = SceneSettings.SpinAngleY = SceneSettings.SpinAngleZ = 0;
    }
    static void SetTime(std::int32_t t) {
        DemoClock.DemoTime = t;
        DemoClock.DemoTimeFine = t * 16.0;
    }
    static std::uint8_t Green(Pixel p) { return std::uint8_t(p >> 8); }
    static std::string* folder;
    std::vector<Pixel> work, scratch;
};
std::string* OpeningScenes::folder = nullptr;

TEST_F(OpeningScenes, ScrollPagesAndMesh) {
    // File byte (page 2, row 7, column 0) -> red of texture 2 at row 7, column 255.
    const Pixel* page2 = Textures.TextureSlots[2];
    ASSERT_NE(page2, nullptr);
    for (int i = 0; i < TexturePixels; ++i)
        ASSERT_EQ(page2[i], i == 7 * 256 + 255 ? 201u << 16 : 0u) << i;
    const Mesh& m = Scroll.ScrollMesh;
    ASSERT_EQ(m.VertexCount, 409);
    ASSERT_EQ(m.FaceCount, 514);
    EXPECT_EQ(m.ShadingMode, ShadingNone);
    for (int f = 0; f < 128; ++f)
        for (int k = 1; k < 4; ++k) {
            const Face& copy = m.Faces[128 * k + f];
            EXPECT_EQ(copy.A, m.Faces[f].A + 81 * k);
            EXPECT_EQ(copy.B, m.Faces[f].B + 81 * k);
            EXPECT_EQ(copy.C, m.Faces[f].C + 81 * k);
            EXPECT_EQ(copy.Texture, Textures.TextureSlots[k]);
            EXPECT_EQ(std::memcmp(copy.CornerUV, m.Faces[f].CornerUV, sizeof copy.CornerUV), 0);
        }
    for (int f = 0; f < 512; ++f)
        EXPECT_EQ(m.Faces[f].Additive, 1) << f;
    for (int f : {512, 513}) {
        EXPECT_EQ(m.Faces[f].Additive, 0);
        EXPECT_EQ(m.Faces[f].Texture, Textures.TextureSlots[0]);
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(m.Faces[f].CornerUV[c][0] == 1 && m.Faces[f].CornerUV[c][1] == 1);
    }
    // Pages edge to edge from y = -10 to 22; the fifth grid at its own y = -4..4.
    EXPECT_FLOAT_EQ(m.BaseVertices[0].y, -10);
    EXPECT_FLOAT_EQ(m.BaseVertices[3 * 81 + 80].y, 22);
    EXPECT_FLOAT_EQ(m.BaseVertices[4 * 81].y, -4);
    EXPECT_FLOAT_EQ(m.BaseVertices[405].y, -5);
    // The first face of a cell: (a, a + 1, a + 10) with a = 9 r + c, c outer.
    EXPECT_EQ(m.Faces[2].A, 9);
    EXPECT_EQ(m.Faces[2].B, 10);
    EXPECT_EQ(m.Faces[2].C, 19);
}

TEST_F(OpeningScenes, ScrollSlidesAndComposesInRedAndBlue) {
    struct Case {
        double Fine;
        double Lift;
    };
    for (const Case c : {Case{0, 11}, Case{33000, 0}, Case{3000, 10}}) {
        DemoClock.DemoTimeFine = c.Fine;
        std::fill(work.begin(), work.end(), BlackEmpty);
        SceneScroll();
        const Mesh& m = Scroll.ScrollMesh;
        for (int v : {0, 100, 404})
            EXPECT_NEAR(m.WorkVertices[v].y, m.BaseVertices[v].y + c.Lift, 1e-5) << c.Fine;
        EXPECT_FLOAT_EQ(m.WorkVertices[406].y, -5); // the floor does not move
    }
    EXPECT_DOUBLE_EQ(SceneSettings.EyeSeparation, 0.1);
    EXPECT_FLOAT_EQ(SceneSettings.EyeOffset.x, 0.1f);
    for (int p = 0; p < WorkPixels; ++p) {
        ASSERT_EQ(scratch[p], BlackEmpty);
        ASSERT_EQ(Green(work[p]), 0) << p; // the pages carry red only
    }
}

TEST_F(OpeningScenes, ComposeRedAsBlueMovesOnlyTheRedByte) {
    scratch[0] = 0x12AB3456u; // pass B
    work[0] = 0x89CDEF01u;    // pass A
    scratch[1] = 0;
    work[1] = 0xFFFFFFFFu;
    ComposeRedAsBlue();
    EXPECT_EQ(work[0], 0x89CDEFABu);
    EXPECT_EQ(work[1], 0xFFFFFF00u);
    EXPECT_EQ(scratch[0], BlackEmpty);
}

TEST_F(OpeningScenes, GlobeTiltedAndSetOffTheCentre) {
    DemoClock.DemoTimeFine = 0;
    SceneGlobe();
    for (int v : {0, 37, 128, 255}) {
        Vector3 expected;
        RotateZ(expected, GlobeMesh.BaseVertices[v], Camera.OriginVector, -23.5);
        EXPECT_NEAR(GlobeMesh.WorkVertices[v].x, expected.x - 18, 1e-5) << v;
        EXPECT_NEAR(GlobeMesh.WorkVertices[v].y, expected.y - 18, 1e-5) << v;
        EXPECT_NEAR(GlobeMesh.WorkVertices[v].z, expected.z, 1e-5) << v;
        const Vector3& n = GlobeMesh.VertexNormals[v];
        EXPECT_NEAR(n.x * 6.378, expected.x, 1e-4);
    }
    for (int p = 0; p < WorkPixels; ++p)
        ASSERT_EQ(scratch[p], BlackEmpty);
}

TEST_F(OpeningScenes, StarWipeSidesAndCross) {
    SetTime(4600); // t = 100: w = 159.5, cross at column 160, row 100
    SceneStarWipe();
    for (int f = 0; f < GlobeMesh.FaceCount; ++f)
        ASSERT_EQ(GlobeMesh.Faces[f].Texture, Textures.TextureSlots[VenusmapTextureSlot]);
    std::vector<bool> sphere(WorkPixels, false), box(WorkPixels, false);
    for (int v = 0; v < StarCount; ++v) {
        const ScreenPoint& s = StarSphereA.ScreenPoints[v];
        if (StarSphereA.ViewVertices[v].z > 30 && s.x >= 0 && s.x < 320 && s.y >= 0 && s.y < 200)
            sphere[s.y * 320 + s.x] = true;
        const ScreenPoint& b = StarBox.ScreenPoints[v];
        if (b.x >= 0 && b.x < 320 && b.y >= 0 && b.y < 200) box[b.y * 320 + b.x] = true;
    }
    int left = 0, right = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const Pixel p = work[y * 320 + x];
            const bool onCross = x == 160 || y == 100;
            EXPECT_EQ(Green(p), onCross ? 255 : 0) << x << "," << y;
            if ((p & 0x00FF00FFu) == 0) continue;
            EXPECT_EQ(p >> 16 & 0xFF, p & 0xFF); // red and blue alike
            if (x < 160) {
                EXPECT_TRUE(box[y * 320 + x]) << x << "," << y;
                ++left;
            } else {
                EXPECT_TRUE(sphere[y * 320 + x]) << x << "," << y;
                ++right;
            }
        }
    EXPECT_GT(left, 100);
    EXPECT_GT(right, 10);
}

TEST_F(OpeningScenes, StarStreamRestartsPointsPastTheNearDepth) {
    std::vector<Vector3> saveA(StarSphereA.BaseVertices, StarSphereA.BaseVertices + StarCount);
    std::vector<Vector3> saveBox(StarBox.BaseVertices, StarBox.BaseVertices + StarCount);
    for (int v = 0; v < StarCount; ++v)
        StarSphereA.BaseVertices[v] = StarBox.BaseVertices[v];
    StarSphereA.BaseVertices[0].z = 30;
    StarSphereA.BaseVertices[1].z = 29.5f;
    StarSphereA.BaseVertices[2].z = 100;
    SceneSettings.MotionRate = 0;
    SceneSettings.EyeSeparation = 0;
    Camera.ViewScaleX = Camera.ViewScaleY = 1.1;
    SetTime(5600);
    SceneStarStream();
    EXPECT_FLOAT_EQ(StarBox.BaseVertices[0].z, 30);
    EXPECT_FLOAT_EQ(StarSphereA.BaseVertices[0].z, 30);
    EXPECT_FLOAT_EQ(StarBox.BaseVertices[1].z, 284.5f);
    EXPECT_FLOAT_EQ(StarSphereA.BaseVertices[1].z, 285.5f);
    EXPECT_FLOAT_EQ(StarBox.BaseVertices[2].z, 100);
    // With no eye separation the two eyes hit the same pixels: red equals blue everywhere.
    int lit = 0;
    for (int p = 0; p < WorkPixels; ++p) {
        ASSERT_EQ(work[p] >> 16 & 0xFF, work[p] & 0xFF) << p;
        ASSERT_EQ(Green(work[p]), 0);
        lit += (work[p] & 0xFF) != 0;
    }
    EXPECT_GT(lit, 100);
    // t x MotionRate moves every point from its reference depth.
    SceneSettings.MotionRate = 0.5;
    SetTime(5600); // t = 100: 50 units nearer
    SceneStarStream();
    EXPECT_FLOAT_EQ(StarBox.BaseVertices[2].z, 50);
    std::copy(saveA.begin(), saveA.end(), StarSphereA.BaseVertices);
    std::copy(saveBox.begin(), saveBox.end(), StarBox.BaseVertices);
}

TEST_F(OpeningScenes, TargetDisplayPhases) {
    // t = 0 and t = 800: every green byte written is 0, so nothing green survives the blur.
    for (int t : {0, 800}) {
        std::fill(work.begin(), work.end(), BlackEmpty);
        SetTime(4700 + t);
        SceneTargetDisplay();
        for (int p = 0; p < WorkPixels; ++p)
            ASSERT_EQ(Green(work[p]), 0) << t << " " << p;
    }
    EXPECT_EQ(GlobeMesh.Lights[0].Enabled, 1);
    for (int v = 0; v < StarCount; ++v) {
        ASSERT_EQ(StarSphereA.BaseVertices[v].x, StarBox.BaseVertices[v].x);
        ASSERT_EQ(StarSphereA.BaseVertices[v].z, StarBox.BaseVertices[v].z);
    }
    // t = 100: the marker only (rows 85..114). The in-place blur carries green one row up,
    // and further only downwards (each pixel reads the new values above it).
    std::fill(work.begin(), work.end(), BlackEmpty);
    SetTime(4800);
    SceneTargetDisplay();
    int green = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (Green(work[y * 320 + x]) != 0) {
                ++green;
                EXPECT_GE(y, 84) << x;
            }
    EXPECT_GT(green, 400);
    EXPECT_GT(Green(work[100 * 320 + 160]) + Green(work[99 * 320 + 159]), 0);
    // t = 300: the globe at its end position, shifted by (110, 60) from the view centre, in
    // red and blue; nothing of it left of the pointers' vertical line.
    std::fill(work.begin(), work.end(), BlackEmpty);
    SetTime(5000);
    SceneTargetDisplay();
    int globe = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const Pixel p = work[y * 320 + x];
            if ((p >> 16 & 0xFF) > 40 && (p & 0xFF) > 40 && x > 200 && y > 100) ++globe;
        }
    EXPECT_GT(globe, 500);
    for (int p = 0; p < WorkPixels; ++p)
        ASSERT_EQ(scratch[p], BlackEmpty);
}

TEST_F(OpeningScenes, FighterTurnsAndMovesOverTheFrame) {
    // A small craft: one triangle near its origin, lit from above.
    CreateMesh(FighterMesh, ShadingSmooth, 1);
    AddVertex(FighterMesh, 1, 0, 0);
    AddVertex(FighterMesh, 0, 2, 0);
    AddVertex(FighterMesh, 0, 0, 3);
    AddFace(FighterMesh, 0, 1, 2);
    for (int v = 0; v < 3; ++v)
        FighterMesh.BaseVertexNormals[v] = Vector3{0, 1, 0, 0};
    AddLight(FighterMesh, 0, 1, 0, 255, 255, 255, LightDirectional, 1);
    struct Case {
        int T;
        double A; // degrees about X
        double Dx, Dz;
    };
    for (const Case c : {Case{3060, 70, -18, 0}, Case{3700, 6, 46, -32}}) {
        for (int p = 0; p < WorkPixels; ++p)
            work[p] = 0x40112233u;
        SetTime(c.T);
        SceneFighter();
        for (int v = 0; v < 3; ++v) {
            Vector3 p = FighterMesh.BaseVertices[v];
            const Vector3& o = Camera.OriginVector;
            RotateZ(p, p, o, 180);
            RotateX(p, p, o, c.A);
            RotateZ(p, p, o, 20);
            RotateY(p, p, o, 20);
            EXPECT_NEAR(FighterMesh.WorkVertices[v].x, p.x + c.Dx, 1e-4) << c.T;
            EXPECT_NEAR(FighterMesh.WorkVertices[v].y, p.y + c.Dx, 1e-4) << c.T;
            EXPECT_NEAR(FighterMesh.WorkVertices[v].z, p.z + c.Dz, 1e-4) << c.T;
        }
        // The picture behind keeps its colours; ResetDepth leaves it at depth 255.
        EXPECT_EQ(work[0], 0xFF112233u) << c.T;
        EXPECT_EQ(work[WorkPixels - 1], 0xFF112233u) << c.T;
    }
    EXPECT_DOUBLE_EQ(SceneSettings.EyeSeparation, 0.5);
    EXPECT_FLOAT_EQ(SceneSettings.EyeOffset.x, 0.5f);
    EXPECT_FLOAT_EQ(SceneSettings.EyeOffset.z, -7);
}

} // namespace
