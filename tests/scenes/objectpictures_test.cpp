// Frames of the stone circle, the room flight, the cube flight and the logo rendered
// offline from the generated data.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "sharedshots.h"
#include "testsupport.h"

namespace {

struct Counts {
    int Red = 0, Green = 0, Blue = 0; // pixels of the picture (rows 40..439) with that colour
};

Counts CountColours(const std::vector<std::uint8_t>& rgb) {
    Counts c;
    for (int y = 40; y < 440; ++y)
        for (int x = 0; x < 640; ++x) {
            const std::uint8_t* p = &rgb[3 * (y * 640 + x)];
            c.Red += p[0] != 0;
            c.Green += p[1] != 0;
            c.Blue += p[2] != 0;
        }
    return c;
}

constexpr int Picture = 640 * 400;

// The landscape, the room and the logo are grey textures under white light: pass A gives
// red only, pass B reaches the frame as blue, so nothing is green. The landscape and the
// room fill most of the picture with both eyes; the logo stands small in the middle of
// black; the cube flight shows cubes of both eyes between single red star pixels.
TEST(ObjectPictures, StoneCircleRoomFlightCubeFlightAndLogo) {
    const std::string data = VANTOREL_BUILD_DIR "/data";
    if (!std::ifstream(data + "/3d/naptar.3sb")) GTEST_SKIP() << "no generated data in " << data;
    const RenderedShots& run = SharedShots(GeneratedShots);
    ASSERT_TRUE(run.Made) << run.Errors;
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    const std::string& shots = run.Folder;
    struct Frame {
        const char* Name;
        int MinRed, MinBlue, MaxLit; // counts of pixels
        bool Grey;                   // nothing green
    };
    const Frame frames[] = {{"17000", Picture / 3, Picture / 3, Picture, true},
                            {"21000", Picture * 3 / 4, Picture * 3 / 4, Picture, true},
                            {"24000", Picture / 20, Picture / 20, Picture, false},
                            {"25560", Picture / 50, Picture / 50, Picture / 2, true}};
    for (const Frame& f : frames) {
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgb;
        ASSERT_TRUE(ReadPngRgb(shots + "/" + f.Name + ".png", width, height, rgb)) << f.Name;
        ASSERT_EQ(width, 640);
        ASSERT_EQ(height, 480);
        const Counts c = CountColours(rgb);
        EXPECT_GT(c.Red, f.MinRed) << f.Name;
        EXPECT_GT(c.Blue, f.MinBlue) << f.Name;
        EXPECT_LE(std::max(c.Red, c.Blue), f.MaxLit) << f.Name;
        if (f.Grey) {
            EXPECT_EQ(c.Green, 0) << f.Name;
        }
    }
}

} // namespace
