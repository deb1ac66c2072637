// Frames of the tunnel, rock field, title and tile burst rendered offline from the
// generated data.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "sharedshots.h"
#include "testsupport.h"

namespace {

struct Shot {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgb;
    const std::uint8_t* At(int x, int y) const { return &Rgb[3 * (y * Width + x)]; }
};

// 7100: the tunnel with the rocks over it: red and blue only, both eyes across most of the
// picture. 8100: the title at rest (sin 8100 deg = 0); the last column is black. 7311: the tile
// wall shows the captured frame of 7310 with only the middle tiles moved, so almost nothing green
// comes through from the title behind it.
TEST(OpeningPictures, TunnelRocksTitleAndTiles) {
    const std::string data = VANTOREL_BUILD_DIR "/data";
    if (!std::ifstream(data + "/3d/3d.ase")) GTEST_SKIP() << "no generated data in " << data;
    const RenderedShots& run = SharedShots(GeneratedShots);
    ASSERT_TRUE(run.Made) << run.Errors;
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    const std::string& shots = run.Folder;
    Shot tunnel, tiles, title;
    ASSERT_TRUE(ReadPngRgb(shots + "/7100.png", tunnel.Width, tunnel.Height, tunnel.Rgb));
    ASSERT_TRUE(ReadPngRgb(shots + "/7311.png", tiles.Width, tiles.Height, tiles.Rgb));
    ASSERT_TRUE(ReadPngRgb(shots + "/8100.png", title.Width, title.Height, title.Rgb));
    ASSERT_EQ(tunnel.Width, 640);
    ASSERT_EQ(tunnel.Height, 480);

    int red = 0, blue = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const std::uint8_t* p = tunnel.At(x, y);
            ASSERT_EQ(p[1], 0) << x << "," << y;
            red += p[0] != 0;
            blue += p[2] != 0;
        }
    EXPECT_GT(red, 640 * 400 / 2);
    EXPECT_GT(blue, 640 * 400 / 2);

    for (int y = 40; y < 440; ++y)
        for (int x : {638, 639})
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(title.At(x, y)[c], 0) << x << "," << y;
    int titleGreen = 0;
    for (int y = 40; y < 440; ++y)
        for (int x = 0; x < 640; ++x)
            titleGreen += title.At(x, y)[1] != 0;
    EXPECT_GT(titleGreen, 640 * 400 / 4); // the backdrop shows around the title

    int tilesGreen = 0;
    for (int y = 40; y < 440; ++y)
        for (int x = 0; x < 640; ++x)
            tilesGreen += tiles.At(x, y)[1] != 0;
    EXPECT_LT(tilesGreen, 640 * 400 / 20);
}

} // namespace
