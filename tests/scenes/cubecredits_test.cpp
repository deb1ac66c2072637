// The cube field and the credits: the field's set-up, the star points, the credit table,
// and the portrait and caption of a frame; one offline run on the generated data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "images/imagesetup.h"
#include "images/textures.h"
#include "scenefixture.h"
#include "scenes/cubecredits.h"
#include "scenes/cubefield.h"
#include "scenes/scenes.h"
#include "scenes/stars.h"
#include "sharedshots.h"
#include "testmesh.h"
#include "testsupport.h"
#include "toolkit2d/buffers.h"

namespace {

// Checks the cube field and the credits at three levels: set-up data, single routines on hand-made
// input, and complete frames. The random generator is replayed from a fixed seed to predict which
// cubes are additive, and the star test borrows the shared star mesh and gives back its count and
// normals. The last test stands outside the fixture and compares rendered image files with the
// generated picture data, skipping itself when that data is absent.
class CubeCreditsTest : public testing::Test {
  protected:
    void SetUp() override { StartObjectScenes(); }
};

// Compares the texture coordinates of all three corners exactly, in corner order, so the same
// triangle listed from another corner counts as different.
bool SameUV(const Face& a, const Face& b) {
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 2; ++c)
            if (a.CornerUV[k][c] != b.CornerUV[k][c]) return false;
    return true;
}

TEST_F(CubeCreditsTest, FieldDrawsOncePerCubeForItsAdditiveCubes) {
    TestMesh field{};
    Random.RandomSeed = 4242;
    SetUpCubeField(field, "data\\3d\\kocak.ase");
    // Counts the generator steps from the seed before to the seed after. More than 100 steps would
    // give -1 and fail too.
    EXPECT_EQ(DrawsBetween(4242, Random.RandomSeed, 100), CubeFieldCubes);
    ASSERT_EQ(field.FaceCount, CubeFieldCubes * CubeFieldFacesPerCube);
    EXPECT_EQ(field.ShadingMode, 2);
    ASSERT_EQ(field.LightCount, 7);
    EXPECT_EQ(field.Lights[6].Kind, 1);
    EXPECT_EQ(field.Texture, Textures.TextureSlots[20]);
    // Rewinding the seed replays the same numbers. This works only while set-up makes one
    // RandomBelow(3) draw per cube, in cube order, and nothing else draws in between.
    Random.RandomSeed = 4242;
    int additive = 0;
    for (int c = 0; c < CubeFieldCubes; ++c) {
        const std::uint8_t expected = RandomBelow(3) == 0;
        additive += expected;
        for (int f = 12 * c; f < 12 * c + 12; ++f) {
            ASSERT_EQ(field.Faces[f].Additive, expected) << f;
            ASSERT_EQ(field.Faces[f].Texture, Textures.TextureSlots[20]) << f;
            // Even faces share the coordinates of the cube's first face and odd faces those of its
            // second: face 17 belongs to cube 1 and is compared with face 12 + 1 = 13.
            ASSERT_TRUE(SameUV(field.Faces[f], field.Faces[12 * c + f % 2])) << f;
        }
    }
    // Without at least one additive cube, a field whose flags were all zero would pass the
    // comparison above.
    EXPECT_GT(additive, 0);
    // The two triangles are the halves of one full texture square, cut along the diagonal from (0,
    // 0) to (255, 255).
    const std::uint8_t face0[3][2] = {{0, 0}, {255, 0}, {255, 255}};
    const std::uint8_t face1[3][2] = {{0, 0}, {255, 255}, {0, 255}};
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(field.Faces[0].CornerUV[k][c], face0[k][c]);
            EXPECT_EQ(field.Faces[1].CornerUV[k][c], face1[k][c]);
        }
}

TEST_F(CubeCreditsTest, CreditTable) {
    struct Case {
        int E;
        int Portrait; // -1: none
        const char* Caption;
    };
    // Both ends of each range are tried. The first credit covers 0 to 270, which is 271 values;
    // the next three cover 270 values each, and outside 0 to 1080 there is no entry.
    const Case cases[] = {
        {-1, -1, nullptr},
        {0, 2, "code,     gfx"},
        {270, 2, "code,     gfx"},
        {271, 0, "music,     gfx"},
        {540, 0, "music,     gfx"},
        {541, 3, "gfx"},
        {810, 3, "gfx"},
        {811, 1, "code"},
        {1080, 1, "code"},
        {1081, -1, nullptr},
    };
    for (const Case& c : cases) {
        const CreditEntry* credit = CreditAt(c.E);
        if (c.Portrait < 0) {
            EXPECT_EQ(credit, nullptr) << c.E;
            continue;
        }
        // Has to be an ASSERT: the next lines read through the pointer.
        ASSERT_NE(credit, nullptr) << c.E;
        EXPECT_EQ(credit->Portrait, c.Portrait) << c.E;
        EXPECT_STREQ(credit->Caption, c.Caption) << c.E;
    }
}

TEST_F(CubeCreditsTest, StarPointsInFrontOf30AreRed) {
    Mesh& stars = StarSphereB;
    struct Case {
        float Z;
        int X, Y, B;
        Pixel After; // at (X, Y) when inside the picture, which starts at 0
    };
    // Red is 255 minus the brightness held in the normal's x, so 100 gives 155 = 0x9B. Depth must
    // be strictly greater than 30.
    const Case cases[] = {
        {30.0f, 5, 5, 0, 0},             // exactly 30: not drawn
        {30.5f, 6, 5, 0, 0xFFFF0000u},   // brightness 0 saturates red
        {31.0f, 7, 5, 255, 0xFF000000u}, // brightness 255 adds nothing, alpha 255
        {40.0f, 8, 5, 100, 0xFF9B0000u}, // 155
        {40.0f, 320, 5, 0, 0},           // outside
        {40.0f, 9, 200, 0, 0},           // outside
    };
    // The mesh is shared with the scenes, so its count and the six overwritten normals are saved
    // here and restored right after drawing.
    const int kept = stars.VertexCount;
    const std::vector<Vector3> keptNormals(stars.VertexNormals, stars.VertexNormals + 6);
    stars.VertexCount = 6;
    for (int v = 0; v < 6; ++v) {
        stars.ViewVertices[v].z = cases[v].Z;
        stars.ScreenPoints[v] = {cases[v].X, cases[v].Y};
        stars.VertexNormals[v].x = static_cast<float>(cases[v].B);
    }
    // Filled with 0 rather than BlackEmpty, so that a star with red 0, stored as 0xFF000000, still
    // counts as touched.
    FillBuffer(Buffers.WorkBuffer, 0x00000000u);
    DrawCubeFieldStars();
    stars.VertexCount = static_cast<std::int16_t>(kept);
    std::copy(keptNormals.begin(), keptNormals.end(), stars.VertexNormals);
    for (const Case& c : cases) {
        // Column 320 of row 5 would index the first pixel of row 6, and row 200 would read past
        // the buffer. A stray write inside the picture is caught by the count below instead.
        if (c.X >= WorkWidth || c.Y >= WorkHeight) continue;
        EXPECT_EQ(Buffers.WorkBuffer[c.Y * WorkWidth + c.X], c.After) << c.X;
    }
    int touched = 0;
    for (int i = 0; i < WorkPixels; ++i)
        touched += Buffers.WorkBuffer[i] != 0;
    EXPECT_EQ(touched, 3);
}

TEST_F(CubeCreditsTest, PortraitFillsTheGreenChannelAndCaptionTheBand) {
    // Offset 300 falls in the range 271 to 540, whose table entry is portrait 0.
    SetSceneTime(14500 + 300); // vextrim
    SceneCubeCredits();
    // The camera looks from one point of the sphere of radius 40 at another.
    const SceneSettingsRecord& s = SceneSettings;
    EXPECT_NEAR(std::hypot(s.CameraPosition.x, s.CameraPosition.y, s.CameraPosition.z), 40, 1e-4);
    EXPECT_NEAR(std::hypot(s.CameraTarget.x, s.CameraTarget.y, s.CameraTarget.z), 40, 1e-4);
    EXPECT_EQ(s.EyeOffset.x, 1.5f);
    const std::uint8_t* portrait = ImageSetup.PortraitPictures[0];
    // Exact equality shows that the portrait replaces green and is not added to the cubes. The
    // picture is stored bottom row first, hence 199 - y.
    for (int y = 0; y < WorkHeight; ++y)
        for (int x = 0; x < WorkWidth; ++x)
            ASSERT_EQ((Buffers.WorkBuffer[y * WorkWidth + x] >> 8) & 0xFF,
                      portrait[(199 - y) * WorkWidth + x])
                << x << "," << y;
    for (int i = 0; i < WorkPixels; ++i)
        ASSERT_EQ(Buffers.ScratchBuffer[i], BlackEmpty);
    int ink = 0;
    // The caption goes to the screen buffer, not the work buffer. Dividing the index by the width
    // gives the row, and any ink above row 435 fails.
    for (int i = 0; i < ScreenPixels; ++i) {
        if (Buffers.ScreenBuffer[i] == 0) continue;
        ++ink;
        ASSERT_GE(i / ScreenWidth, 435);
    }
    EXPECT_GT(ink, 0);
}

// The generated data: the frame at DemoTime 14800 shows vextrim's portrait in the green
// channel of the doubled picture (rows 40..439), nothing green at 8800 (the streaks and
// the star object are red and blue only).
TEST(CubeCreditsPicture, PortraitGreenAndStarSceneWithoutGreen) {
    const std::string data = VANTOREL_BUILD_DIR "/data";
    std::ifstream file(data + "/images/vextrim.tga", std::ios::binary);
    if (!file) GTEST_SKIP() << "no generated data in " << data;
    const std::vector<char> tga{std::istreambuf_iterator<char>(file), {}};
    // An 18-byte header precedes the pixels; checking the size first keeps the indexing below in
    // range.
    ASSERT_GE(tga.size(), 18u + PictureBytes);
    const RenderedShots& run = SharedShots(GeneratedShots);
    ASSERT_TRUE(run.Made) << run.Errors;
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    const std::string& shots = run.Folder;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(ReadPngRgb(shots + "/14800.png", width, height, rgb));
    ASSERT_EQ(width, ScreenWidth);
    ASSERT_EQ(height, ScreenHeight);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) {
            // Each source pixel fills a 2 x 2 block, so y = 0 and 1 both read stored row 199. The
            // cast matters because char may be signed, which would turn byte 200 into -56.
            const std::uint8_t expected =
                static_cast<std::uint8_t>(tga[18 + (199 - y / 2) * 320 + x / 2]);
            ASSERT_EQ(rgb[((40 + y) * 640 + x) * 3 + 1], expected) << x << "," << y;
        }
    ASSERT_TRUE(ReadPngRgb(shots + "/8800.png", width, height, rgb));
    int coloured = 0;
    for (int i = 0; i < width * height; ++i) {
        ASSERT_EQ(rgb[3 * i + 1], 0) << i;
        coloured += rgb[3 * i] != 0 || rgb[3 * i + 2] != 0;
    }
    // Guards against a black frame, which would also have no green.
    EXPECT_GT(coloured, 1000);
}

} // namespace
