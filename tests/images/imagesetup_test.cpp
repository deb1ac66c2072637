// The image set-up: pictures as stored, texture slot orientation.
#include <gtest/gtest.h>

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

} // namespace
