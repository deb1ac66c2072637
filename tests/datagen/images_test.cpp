// The picture group of the data generator: sizes and layouts as the demo's readers take
// them, the orientation each reader gives, the font image's cut, and reproducible bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "datagen.h"
#include "generatedgroup.h"
#include "images.h"
#include "images/imagefiles.h"
#include "platform/files.h"
#include "testsupport.h"

namespace {

// One generation shared by the tests of the suite (it takes well under a second).
class GeneratedImages : public GeneratedGroup<GenerateImages> {
  protected:
    static std::vector<std::uint8_t> File(const std::string& name) {
        return ReadTestFileBytes(*folder + "/images/" + name);
    }
};

struct FileSize {
    const char* Name;
    std::size_t Bytes; // the whole file
    int HeaderType;    // TGA image type, 0 for PPM and RAW
    int Width, Height; // TGA picture size
};
const FileSize Files[] = {
    {"open.tga", 18 + 1228800, 2, 640, 480},  {"close.tga", 18 + 1228800, 2, 640, 480},
    {"alakul.tga", 18 + 256000, 2, 320, 200}, {"text.tga", 18 + 393600, 2, 984, 100},
    {"greetz.tga", 18 + 24080, 3, 70, 344},   {"szakad.tga", 18 + 64000, 3, 320, 200},
    {"vextrim.tga", 18 + 64000, 3, 320, 200}, {"quadel.tga", 18 + 64000, 3, 320, 200},
    {"tarn.tga", 18 + 64000, 3, 320, 200},    {"fesk.tga", 18 + 64000, 3, 320, 200},
    {"earth.tga", 18 + 65536, 3, 256, 256},   {"venusmap.tga", 18 + 65536, 3, 256, 256},
    {"logotex.tga", 18 + 65536, 3, 256, 256}, {"tunnel.tga", 18 + 65536, 3, 256, 256},
    {"stone2.tga", 18 + 65536, 3, 256, 256},  {"fu.tga", 18 + 65536, 3, 256, 256},
    {"stone.tga", 18 + 65536, 3, 256, 256},   {"runa.tga", 18 + 65536, 3, 256, 256},
    {"new1.tga", 18 + 65536, 3, 256, 256},    {"new2.tga", 18 + 65536, 3, 256, 256},
    {"new3.tga", 18 + 65536, 3, 256, 256},    {"tac01.ppm", 15 + 196608, 0, 0, 0},
    {"tac02.ppm", 15 + 196608, 0, 0, 0},      {"ashc.ppm", 15 + 196608, 0, 0, 0},
    {"volcrck.ppm", 15 + 196608, 0, 0, 0},    {"target.raw", 900, 0, 0, 0},
    {"swscroll.raw", 262144, 0, 0, 0},
};

TEST_F(GeneratedImages, EveryFileHasTheSizeAndHeaderItsReaderExpects) {
    for (const FileSize& f : Files) {
        SCOPED_TRACE(f.Name);
        const std::vector<std::uint8_t> bytes = File(f.Name);
        ASSERT_EQ(bytes.size(), f.Bytes);
        if (f.HeaderType != 0) {
            EXPECT_EQ(bytes[0], 0) << "no image identification field";
            EXPECT_EQ(bytes[1], 0) << "no colour map";
            EXPECT_EQ(bytes[2], f.HeaderType);
            EXPECT_EQ(bytes[12] | bytes[13] << 8, f.Width);
            EXPECT_EQ(bytes[14] | bytes[15] << 8, f.Height);
            EXPECT_EQ(bytes[16], f.HeaderType == 2 ? 32 : 8);
            EXPECT_EQ(bytes[17], f.HeaderType == 2 ? 8 : 0) << "bottom-left origin";
        } else if (std::strstr(f.Name, ".ppm")) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 15), "P6\n256 256\n255\n");
        }
    }
}

TEST_F(GeneratedImages, TheDemosReadersLoadEveryFile) {
    static std::uint8_t buffer[1228800];
    for (const FileSize& f : Files) {
        SCOPED_TRACE(f.Name);
        const std::string path = std::string("data\\images\\") + f.Name;
        if (std::strstr(f.Name, ".ppm")) {
            std::vector<Pixel> texture(TexturePixels, 0xFFFFFFFFu);
            ReadPpmTexture(path.c_str(), texture.data());
            const std::vector<std::uint8_t> bytes = File(f.Name);
            for (int i = 0; i < TexturePixels; i += 257) {
                const std::uint8_t* rgb = &bytes[15 + 3 * std::size_t(i)];
                EXPECT_EQ(texture[std::size_t(i)],
                          0xFF00FFFFu | Pixel((rgb[0] + rgb[1] + rgb[2]) / 3) << 16);
            }
        } else {
            const bool raw = std::strstr(f.Name, ".raw") != nullptr;
            const bool earth = std::strcmp(f.Name, "earth.tga") == 0;
            // The globe's picture is read from byte 0, header included, 65536 bytes.
            const std::size_t count = earth ? 65536 : raw ? f.Bytes : f.Bytes - TgaHeaderSize;
            ReadRawFile(path.c_str(), raw || earth ? 0 : TgaHeaderSize, count, buffer);
        }
    }
}

TEST_F(GeneratedImages, TwoGenerationsGiveTheSameBytes) {
    const std::string second = MakeTemporaryFolder("datagen-images-again");
    ASSERT_TRUE(GenerateImages(second));
    // The build's own data folder, when the data target has made it, must be current too.
    const std::string built = std::string(VANTOREL_BUILD_DIR) + "/data/images";
    const bool haveBuilt = std::filesystem::exists(built + "/text.tga");
    for (const FileSize& f : Files) {
        SCOPED_TRACE(f.Name);
        const std::vector<std::uint8_t> first = File(f.Name);
        EXPECT_TRUE(first == ReadTestFileBytes(second + "/images/" + f.Name));
        if (haveBuilt) {
            EXPECT_TRUE(first == ReadTestFileBytes(built + "/" + f.Name)) << "data folder is stale";
        }
    }
    RemoveFolder(second);
}

// The text writer's cut of the font image (stored row r is glyph row 99 - r).
struct FontCut {
    int Widths[42]; // each with its terminating empty column
    int Starts[42];
    int Cursor; // the column the cut ends on
};

TEST_F(GeneratedImages, FontImageCutsIntoFortyTwoGlyphsOfFullBoxes) {
    const std::vector<std::uint8_t> bytes = File("text.tga");
    auto pixel = [&](int x, int glyphRow) {
        const std::uint8_t* p =
            &bytes[18 + 4 * (std::size_t(99 - glyphRow) * 984 + std::size_t(x))];
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
               std::uint32_t(p[3]) << 24;
    };
    auto empty = [&](int x) {
        for (int r = 0; r < 100; ++r)
            if (pixel(x, r) != 0) return false;
        return true;
    };
    FontCut cut{};
    int x = 0;
    for (int g = 0; g < 42; ++g) {
        cut.Starts[g] = x;
        int w = 0;
        bool wasEmpty = false;
        do {
            ASSERT_LT(x, 984) << "glyph " << g << " runs past the image";
            wasEmpty = empty(x);
            ++x;
            ++w;
        } while (!wasEmpty);
        cut.Widths[g] = w;
        do {
            ASSERT_LT(x, 984) << "no glyph after glyph " << g << " inside the image";
            wasEmpty = empty(x);
            ++x;
        } while (wasEmpty);
        --x;
    }
    cut.Cursor = x;
    for (int g = 0; g < 42; ++g) {
        SCOPED_TRACE(g);
        EXPECT_GE(cut.Widths[g], 2);
        EXPECT_LE(cut.Widths[g], 51);
        for (int c = 0; c < cut.Widths[g] - 1; ++c)
            for (int r = 0; r < 100; ++r) {
                const std::uint32_t p = pixel(cut.Starts[g] + c, r);
                ASSERT_EQ(p >> 24, 0xFFu) << "every box pixel is opaque, so non-zero";
                if (r < 5 || r > 44) {
                    ASSERT_EQ(p, 0xFF000000u) << "ink outside rows 5..44";
                }
                if (g == 41) {
                    ASSERT_EQ(p, 0xFF000000u) << "the space is a black box";
                }
            }
    }
    EXPECT_LT(cut.Cursor, 984);
    // Every glyph but the space has ink, and each of the 41 is a different picture.
    std::vector<std::vector<std::uint32_t>> boxes(41);
    for (int g = 0; g < 41; ++g) {
        int ink = 0;
        for (int c = 0; c < cut.Widths[g] - 1; ++c)
            for (int r = 5; r <= 44; ++r) {
                boxes[std::size_t(g)].push_back(pixel(cut.Starts[g] + c, r));
                ink += (pixel(cut.Starts[g] + c, r) & 0xFFFFFFu) != 0;
            }
        EXPECT_GT(ink, 6) << "glyph " << g;
        for (int h = 0; h < g; ++h)
            EXPECT_NE(boxes[std::size_t(g)], boxes[std::size_t(h)]) << "glyphs " << h << ", " << g;
    }
    // The order of the text writer's set: glyph 1 + k is character k of the set, so the
    // wide letters and the narrow marks stand where the set puts them.
    const std::string set = FontGlyphOrder;
    auto width = [&](char c) { return cut.Widths[1 + set.find(c)]; };
    EXPECT_GT(width('m'), width('n'));
    EXPECT_GT(width('w'), width('v'));
    EXPECT_GT(width('n'), width('i'));
    EXPECT_LT(width('.'), width('o'));
    EXPECT_LT(width(':'), width('8'));
    EXPECT_GT(cut.Widths[0], width('i')) << "the sign for unknown characters is a wide glyph";
}

TEST(ImageEncoders, EachReaderTurnsItsFileBackIntoTheCanvas) {
    // A canvas whose every pixel differs from its neighbours in both directions.
    Canvas c = MakeCanvas(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            At(c, x, y) = float((x * 7 + y * 13) % 256) / 255.0f;
    const std::vector<std::uint8_t> texture = EncodeTextureTga(c);
    const std::vector<std::uint8_t> earth = EncodeEarthTga(c);
    const std::vector<std::uint8_t> grey = EncodeTga8(c);
    ASSERT_EQ(texture.size(), 18u + 65536);
    ASSERT_EQ(earth.size(), 18u + 65536);
    for (int r = 0; r < 256; ++r)
        for (int col = 0; col < 256; ++col) {
            // Image set-up: the texel (255 - c, 255 - r) of a texture gets stored byte (r, c).
            ASSERT_EQ(texture[18 + std::size_t(r) * 256 + col], ToByte(At(c, 255 - col, 255 - r)));
            // 8-bit pictures are used with stored row 199 - y (here 255 - y) for screen row y.
            ASSERT_EQ(grey[18 + std::size_t(r) * 256 + col], ToByte(At(c, col, 255 - r)));
            // The globe: texel (255 - c, r) from byte r * 256 + c (read from byte 0), where
            // texel row v = 0 is the south pole and u grows to the left on screen.
            if (r * 256 + col >= 18) {
                ASSERT_EQ(earth[std::size_t(r) * 256 + col], ToByte(At(c, col, 255 - r)));
            }
        }
    EXPECT_EQ(earth[2], 3); // the header still opens it as a grey TGA
}

TEST(ImageEncoders, Tga32StoresTheBottomRowFirstInBlueGreenRedAlphaOrder) {
    ColourCanvas c = MakeColourCanvas(2, 2);
    At(c.Red, 0, 0) = 1;      // top left: red
    At(c.Blue, 1, 1) = 1;     // bottom right: blue
    At(c.Green, 0, 1) = 0.5f; // bottom left: half green
    const std::vector<std::uint8_t> bytes = EncodeTga32(c);
    ASSERT_EQ(bytes.size(), 18u + 16);
    const std::uint8_t expected[16] = {0, 128, 0,   255, 255, 0, 0, 255,  // bottom row
                                       0, 0,   255, 255, 0,   0, 0, 255}; // top row
    EXPECT_EQ(std::memcmp(&bytes[18], expected, 16), 0);
}

TEST_F(GeneratedImages, ScrollPagesKeepTheFloorTexelBlackAndTheirTextInsideTheMappedWindow) {
    const std::vector<std::uint8_t> pages = File("swscroll.raw");
    // The floor faces show texel (1, 1) of page 0: it must stay black.
    EXPECT_EQ(pages[256 * 1 + 1], 0);
    int ink[4] = {0, 0, 0, 0}, lastInkRow = -1;
    for (int k = 0; k < 4; ++k)
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const std::uint8_t v =
                    pages[std::size_t(k) * 65536 + std::size_t(y) * 256 + std::size_t(x)];
                // Planar mapping shows texture rows and columns 0..250 only: file columns
                // 5..255 (the page is mirrored into the texture) and rows 0..250.
                if (y > 250 || x < 5) {
                    ASSERT_EQ(v, 0) << "page " << k << " row " << y << " column " << x;
                }
                ink[k] += v > 128;
                if (v != 0) lastInkRow = k * 256 + y;
            }
    // The scroll carries only page 0 and the top of page 1 past the camera, one file row
    // about every 6 hundredths: the whole story stands there, its last line whole in the
    // picture well before the fade (row 396 by T = 2300).
    EXPECT_GT(ink[0], 2000) << "page 0 carries the story";
    EXPECT_GT(ink[1], 500) << "page 1 carries its end";
    EXPECT_EQ(ink[2] + ink[3], 0) << "pages 2 and 3 never reach the camera";
    EXPECT_LE(lastInkRow, 256 + 140 + 4) << "the glow of the last line";
}

} // namespace
