// Frames of the stone circle, the room flight, the cube flight and the logo rendered
// offline from the generated data.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "sharedshots.h"
#include "testsupport.h"

namespace {

struct Counts {
    int Red = 0, Green = 0, Blue = 0; // pixels of the picture (rows 40..439) with that colour
    int Lit = 0;                      // with any colour
    int Unequal = 0;                  // whose red and blue differ: the two eyes disagree there
};

Counts CountColours(const std::vector<std::uint8_t>& rgb) {
    Counts c;
    for (int y = 40; y < 440; ++y)
        for (int x = 0; x < 640; ++x) {
            const std::uint8_t* p = &rgb[3 * (y * 640 + x)];
            c.Red += p[0] != 0;
            c.Green += p[1] != 0;
            c.Blue += p[2] != 0;
            c.Lit += (p[0] | p[1] | p[2]) != 0;
            c.Unequal += p[0] != p[2];
        }
    return c;
}

constexpr int Picture = 640 * 400;

// The landscape, the room and the logo are grey textures under white light: pass A gives
// red only, pass B reaches the frame as blue, so nothing is green, and red and blue differ
// where the two eyes see differently, over most of what is lit. The landscape fills most of
// the picture under a black sky; the room fills all of it; the cube flight shows cubes of
// both eyes between star pixels, on black; the logo stands small in the middle of black.
TEST(ObjectPictures, StoneCircleRoomFlightCubeFlightAndLogo) {
    const std::string data = VANTOREL_BUILD_DIR "/data";
    if (!std::ifstream(data + "/3d/naptar.3sb")) GTEST_SKIP() << "no generated data in " << data;
    const RenderedShots& run = SharedShots(GeneratedShots);
    ASSERT_TRUE(run.Made) << run.Errors;
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    const std::string& shots = run.Folder;
    struct Frame {
        const char* Name;
        int MinRed, MinBlue, MinLit, MaxLit, MinUnequal; // counts of pixels
        bool Grey;                                       // nothing green
    };
    const Frame frames[] = {
        {"17000", Picture / 3, Picture / 3, Picture * 3 / 4, Picture * 19 / 20, Picture / 2, true},
        {"21000", Picture * 3 / 4, Picture * 3 / 4, Picture, Picture, Picture / 2, true},
        {"24000", Picture / 20, Picture / 20, Picture / 10, Picture / 2, Picture / 10, false},
        {"25560", Picture / 50, Picture / 50, Picture / 50, Picture / 4, Picture / 20, true}};
    for (const Frame& f : frames) {
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgb;
        ASSERT_TRUE(ReadPngRgb(shots + "/" + f.Name + ".png", width, height, rgb)) << f.Name;
        ASSERT_EQ(width, 640);
        ASSERT_EQ(height, 480);
        const Counts c = CountColours(rgb);
        EXPECT_GT(c.Red, f.MinRed) << f.Name;
        EXPECT_GT(c.Blue, f.MinBlue) << f.Name;
        EXPECT_GE(c.Lit, f.MinLit) << f.Name;
        EXPECT_LE(c.Lit, f.MaxLit) << f.Name;
        EXPECT_GT(c.Unequal, f.MinUnequal) << f.Name;
        if (f.Grey) {
            EXPECT_EQ(c.Green, 0) << f.Name;
        }
    }
}

} // namespace
