// The image set-up: pictures as stored, texture slot orientation, the globe mesh.
#include <gtest/gtest.h>

#include <cmath>

#include "images/imagesetup.h"
#include "images/textures.h"
#include "platform/files.h"
#include "testsupport.h"

namespace {

// Writes the pictures and textures of the set-up; every byte of each file is `fill` except
// those the test sets.
class ImageSetupTest : public testing::Test {
  protected:
    void SetUp() override {
        BuildSaturatingAddTable();
        folder = MakeTemporaryFolder("imagesetup");
        SetDataFolder(folder.c_str());
        Textures = TexturesRecord{};
    }
    void TearDown() override { RemoveFolder(folder); }

    // An 8-bit TGA: header, then pixels, pixel i = bytes[i] where given, else 0.
    void WriteImage(const char* name, int width, int height,
                    const std::vector<std::pair<int, std::uint8_t>>& bytes) {
        std::vector<std::uint8_t> file = TgaHeader(width, height, 8);
        std::vector<std::uint8_t> pixels(std::size_t(width) * height, 0);
        for (const auto& [index, value] : bytes)
            pixels[std::size_t(index)] = value;
        file.insert(file.end(), pixels.begin(), pixels.end());
        ASSERT_TRUE(WriteTestFile(folder + "/images/" + name, file));
    }
    void WriteAll() {
        WriteImage("greetz.tga", 70, 344, {{0, 1}, {24079, 2}});
        WriteImage("szakad.tga", 320, 200, {{0, 3}, {63999, 4}});
        const char* portraits[] = {"vextrim.tga", "quadel.tga", "tarn.tga", "fesk.tga"};
        for (int k = 0; k < 4; ++k)
            WriteImage(portraits[k], 320, 200, {{0, std::uint8_t(10 + k)}, {1, 99}});
        const char* textures[] = {"earth.tga", "logotex.tga", "tunnel.tga", "stone2.tga",
                                  "fu.tga",    "stone.tga",   "runa.tga",   "new1.tga",
                                  "new2.tga",  "new3.tga"};
        for (const char* name : textures)
            WriteImage(name, 256, 256, {});
        WriteImage("venusmap.tga", 256, 256, {{0, 200}, {256 + 2, 7}});
    }
    std::string folder;
};

TEST_F(ImageSetupTest, PicturesKeepTheStoredBytes) {
    WriteAll();
    SetUpImages();
    EXPECT_EQ(ImageSetup.GreetzPicture[0], 1);
    EXPECT_EQ(ImageSetup.GreetzPicture[GreetzPictureBytes - 1], 2);
    EXPECT_EQ(ImageSetup.SzakadPicture[0], 3);
    EXPECT_EQ(ImageSetup.SzakadPicture[PictureBytes - 1], 4);
    for (int k = 0; k < PortraitCount; ++k) {
        EXPECT_EQ(ImageSetup.PortraitPictures[k][0], 10 + k);
        EXPECT_EQ(ImageSetup.PortraitPictures[k][1], 99);
        EXPECT_EQ(ImageSetup.PortraitPictures[k][2], 0);
    }
}

TEST_F(ImageSetupTest, TexturesTurnHalfAndEarthMirrorsOnly) {
    WriteAll();
    SetUpImages();
    const Pixel* venus = Textures.TextureSlots[5];
    ASSERT_NE(venus, nullptr);
    int nonZero = 0;
    for (int i = 0; i < TexturePixels; ++i)
        nonZero += venus[i] != 0;
    EXPECT_EQ(nonZero, 2);
    EXPECT_EQ(venus[255 * 256 + 255], 0x00C80000u); // stored byte 0 -> texel (255, 255)
    EXPECT_EQ(venus[254 * 256 + 253], 0x00070000u); // row 1, column 2 -> texel (253, 254)

    // earth.tga is read from byte 0, so its header lands in the first row: the image type
    // byte (3) is byte 2.
    const Pixel* earth = Textures.TextureSlots[4];
    ASSERT_NE(earth, nullptr);
    EXPECT_EQ(earth[0 * 256 + 253], 0x00030000u); // byte 2 -> texel (253, 0)
    EXPECT_EQ(earth[0 * 256 + 242], 0x00010000u); // byte 13, width 256's high byte
}

TEST_F(ImageSetupTest, EarthFromTheFileStart) {
    WriteAll();
    // earth.tga whose very first byte is 200 and every other byte 0.
    std::vector<std::uint8_t> file(18 + 65536, 0);
    file[0] = 200;
    ASSERT_TRUE(WriteTestFile(folder + "/images/earth.tga", file));
    SetUpImages();
    const Pixel* earth = Textures.TextureSlots[4];
    ASSERT_NE(earth, nullptr);
    for (int i = 0; i < TexturePixels; ++i)
        ASSERT_EQ(earth[i], i == 255 ? 0x00C80000u : 0u) << i; // texel (255, 0)
}

TEST_F(ImageSetupTest, SlotsInUseAndEmptySlots) {
    WriteAll();
    SetUpImages();
    for (int slot : {4, 5, 6, 9, 11, 12, 13, 14, 15, 16, 17})
        EXPECT_NE(Textures.TextureSlots[slot], nullptr) << slot;
    for (int slot : {10, 18})
        EXPECT_EQ(Textures.TextureSlots[slot], nullptr) << slot;
    for (int slot = 4; slot <= 17; ++slot)
        for (int other = slot + 1; other <= 17; ++other)
            if (Textures.TextureSlots[slot]) {
                EXPECT_NE(Textures.TextureSlots[slot], Textures.TextureSlots[other]);
            }
}

TEST_F(ImageSetupTest, GlobeGeometry) {
    WriteAll();
    SetUpImages();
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

TEST_F(ImageSetupTest, GlobeFacesAndTextureCoordinates) {
    WriteAll();
    SetUpImages();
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

TEST_F(ImageSetupTest, GlobeLightsAndFirstLighting) {
    WriteAll();
    SetUpImages();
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
