// Frames of the text scroll, star sphere, star wipe and target display rendered offline
// from the generated data.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "sharedshots.h"
#include "testsupport.h"

namespace {

// A 640x480 shot as RGB bytes; empty when it cannot be read or has another size.
std::vector<std::uint8_t> LoadShot(const std::string& path) {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    if (!ReadPngRgb(path, width, height, rgb) || width != 640 || height != 480) rgb.clear();
    return rgb;
}

const std::uint8_t* PixelAt(const std::vector<std::uint8_t>& rgb, int x, int y) {
    return &rgb[3 * (y * 640 + x)];
}

// 1000: the scroll, pass A in red and pass B in blue, both eyes visible on their own; no
// green. 2811: faded to black, then only the stars, drawn once for both eyes: red = blue
// everywhere. 4600: the wipe's cross at work column 160 and row 100 (screen columns 320,
// 321 and rows 240, 241), the only green. 5000: the target display with the venus globe at
// its end position, lower right, in both eyes.
TEST(OpeningShots, ScrollStarsWipeAndTarget) {
    const std::string data = VANTOREL_BUILD_DIR "/data";
    if (!std::ifstream(data + "/images/swscroll.raw")) GTEST_SKIP() << "no generated data";
    const RenderedShots& run = SharedShots(GeneratedShots);
    ASSERT_TRUE(run.Made) << run.Errors;
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    const std::string& shots = run.Folder;
    const std::vector<std::uint8_t> scroll = LoadShot(shots + "/1000.png");
    const std::vector<std::uint8_t> stars = LoadShot(shots + "/2811.png");
    const std::vector<std::uint8_t> wipe = LoadShot(shots + "/4600.png");
    const std::vector<std::uint8_t> target = LoadShot(shots + "/5000.png");
    ASSERT_FALSE(scroll.empty() || stars.empty() || wipe.empty() || target.empty());

    int redOnly = 0, blueOnly = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const std::uint8_t* p = PixelAt(scroll, x, y);
            ASSERT_EQ(p[1], 0) << x << "," << y;
            redOnly += p[0] > 64 && p[2] == 0;
            blueOnly += p[2] > 64 && p[0] == 0;
        }
    EXPECT_GT(redOnly, 40); // the eyes lie close together: only the edges differ
    EXPECT_GT(blueOnly, 40);

    int starPixels = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const std::uint8_t* p = PixelAt(stars, x, y);
            ASSERT_EQ(p[0], p[2]) << x << "," << y;
            ASSERT_EQ(p[1], 0) << x << "," << y;
            if (y < 40 || y >= 440) {
                ASSERT_EQ(p[0], 0) << x << "," << y;
            }
            starPixels += p[0] != 0;
        }
    EXPECT_GT(starPixels, 4 * 100);

    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool cross = y >= 40 && y < 440 && (x == 320 || x == 321 || y == 240 || y == 241);
            ASSERT_EQ(PixelAt(wipe, x, y)[1], cross ? 255 : 0) << x << "," << y;
        }

    int green = 0, globe = 0;
    for (int y = 40; y < 440; ++y)
        for (int x = 0; x < 640; ++x) {
            const std::uint8_t* p = PixelAt(target, x, y);
            green += p[1] != 0;
            globe += x > 400 && y > 240 && p[0] > 40 && p[2] > 40;
        }
    EXPECT_GT(green, 1000);
    EXPECT_GT(globe, 4 * 500);
}

} // namespace
