// The checker cube: the two boards, the red-cyan composition, the 2D layers over the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "images/imagesetup.h"
#include "scenefixture.h"
#include "scenes/checkercube.h"
#include "scenes/scenes.h"
#include "toolkit2d/anaglyph.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/rounding.h"

namespace {

// Checks the checker cube scene in layers: board geometry first, then the two-pass composition,
// the scrolling picture, the overlay and the dots, and last a whole frame at one scene time. Small
// hand-made inputs go into the shared WorkBuffer and ScratchBuffer, and the exact pixels that come
// out are compared. StartObjectScenes runs before each fixture test because they all draw into
// those same buffers. Tests that replace a picture in ImageSetup must put it back themselves, or
// later tests would draw the substitute.
class CheckerCubeTest : public testing::Test {
  protected:
    void SetUp() override { StartObjectScenes(); }
};

TEST_F(CheckerCubeTest, BoardsHoldTheSame220CellsWithIPlusJOdd) {
    for (const Mesh* board : {&CheckerMeshA, &CheckerMeshB}) {
        // Four vertices and two triangles for each of the 220 cells; no vertex is shared between
        // neighbouring cells.
        ASSERT_EQ(board->VertexCount, 880);
        ASSERT_EQ(board->FaceCount, 440);
        EXPECT_EQ(board->ShadingMode, 0);
        std::set<std::pair<int, int>> cells;
        for (int q = 0; q < CheckerCells; ++q) {
            const Vector3* v = board->BaseVertices + 4 * q;
            const int i = static_cast<int>(v[0].x) + 10, j = static_cast<int>(v[0].y) + 10;
            // The remainder of a negative odd sum is -1 in C++, so a cell lying too far to the
            // negative side fails here as well.
            EXPECT_EQ((i + j) % 2, 1) << q;
            cells.insert({i, j});
            const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(v[k].x, v[0].x + corners[k][0]);
                EXPECT_EQ(v[k].y, v[0].y + corners[k][1]);
                EXPECT_EQ(v[k].z, CheckerPlaneZ);
            }
            // The corners run round the square, so the triangles (0, 1, 3) and (1, 3, 2) share the
            // diagonal 1-3 and together cover the cell.
            const Face& a = board->Faces[2 * q];
            const Face& b = board->Faces[2 * q + 1];
            EXPECT_EQ(a.A, 4 * q);
            EXPECT_EQ(a.B, 4 * q + 1);
            EXPECT_EQ(a.C, 4 * q + 3);
            EXPECT_EQ(b.A, 4 * q + 1);
            EXPECT_EQ(b.B, 4 * q + 3);
            EXPECT_EQ(b.C, 4 * q + 2);
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(a.CornerColours[k][c], 255);
        }
        // The set drops duplicates, so a size of 220 proves that no cell is stored twice.
        EXPECT_EQ(cells.size(), 220u);
    }
    for (int v = 0; v < 880; ++v) {
        EXPECT_EQ(CheckerMeshA.BaseVertices[v].x, CheckerMeshB.BaseVertices[v].x);
        EXPECT_EQ(CheckerMeshA.BaseVertices[v].y, CheckerMeshB.BaseVertices[v].y);
    }
}

TEST_F(CheckerCubeTest, ComposeRedCyanTakesBlueAndGreenFromPassB) {
    Pixel* w = Buffers.WorkBuffer;
    Pixel* s = Buffers.ScratchBuffer;
    // In the first case the result keeps 0x11 and red 0x22 of the work pixel, takes green 0x77
    // from scratch, and its blue 0x66 is the red of scratch, not its blue 0x88.
    const Pixel cases[][3] = {// work (pass A), scratch (pass B), result
                              {0x11223344u, 0x55667788u, 0x11227766u},
                              {0xFF000000u, 0x00FF00FFu, 0xFF0000FFu},
                              {0x80FFFFFFu, 0x0000FF00u, 0x80FFFF00u},
                              {0x00AB0000u, 0xFFCD0000u, 0x00AB00CDu}};
    for (int k = 0; k < 4; ++k) {
        w[k] = cases[k][0];
        s[k] = cases[k][1];
    }
    ComposeRedCyan();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(w[k], cases[k][2]) << k; // the frame in W
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(s[k], BlackEmpty) << k; // S emptied
}

// The values follow 320 - (t - 9300) / 3, rounded to the nearest integer: t = 9661 gives 199.67,
// so 200, just below the last row 199; t = 9662 gives 199.33, so 199, the first visible row.
TEST_F(CheckerCubeTest, GreetingsRowsEnterAt9662AndAreGoneFrom11291) {
    EXPECT_EQ(GreetingsTop(9661), 200);
    EXPECT_EQ(GreetingsTop(9662), 199);
    EXPECT_EQ(GreetingsTop(9300), 320);
    EXPECT_EQ(GreetingsTop(11290), -343);
    EXPECT_EQ(GreetingsTop(11291), -344);
}

TEST_F(CheckerCubeTest, GreetingsAreGreenAndDarkenRedAndBlue) {
    // Picture row j (counted from the top) holds the byte 255 in column 0, 128 in column 1,
    // 0 elsewhere, for j = 0 only; stored bottom row first.
    std::vector<std::uint8_t> greetz(GreetzPictureBytes, 0);
    greetz[(GreetzRows - 1) * GreetzColumns + 0] = 255;
    greetz[(GreetzRows - 1) * GreetzColumns + 1] = 128;
    std::uint8_t* kept = ImageSetup.GreetzPicture;
    ImageSetup.GreetzPicture = greetz.data();
    FillBuffer(Buffers.WorkBuffer, 0x7FC850C8u);
    // t = 10110, a multiple of 3 past 9300, so the top is exactly 50 and no rounding is involved.
    const int t = 9300 + 3 * (320 - 50); // s = 50: row 0 of the picture lands on row 50
    DrawGreetings(t);
    // The local vector dies with this test, so the shared pointer must not keep pointing at it.
    ImageSetup.GreetzPicture = kept;
    const Pixel* w = Buffers.WorkBuffer;
    // Byte 255 removes red and blue completely and becomes the green; the top byte 0x7F stays.
    EXPECT_EQ(w[50 * WorkWidth + 249], 0x7F00FF00u);
    // round(200 * 127 / 255) = 100 = 0x64; green 128.
    EXPECT_EQ(w[50 * WorkWidth + 250], 0x7F648064u);
    EXPECT_EQ(w[50 * WorkWidth + 251], 0x7FC800C8u); // byte 0: only green := 0
    EXPECT_EQ(w[50 * WorkWidth + 248], 0x7FC850C8u); // left of the column: untouched
    EXPECT_EQ(w[51 * WorkWidth + 249], 0x7FC800C8u);
    EXPECT_EQ(w[49 * WorkWidth + 249], 0x7FC850C8u); // above the first row: untouched
}

// A tie cannot occur: c * (255 - g) / 255 = n + 1/2 would need an even number to equal an odd one.
// The expected value therefore does not depend on how halves are rounded.
TEST(GreetingShade, EveryPairRoundsTheRealQuotient) {
    for (std::uint32_t c = 0; c < 256; ++c)
        for (std::uint32_t g = 0; g < 256; ++g)
            ASSERT_EQ(GreetingShade(c, g),
                      static_cast<std::uint32_t>(RoundToInt32(c * (255.0 - g) / 255.0)))
                << c << " " << g;
}

TEST_F(CheckerCubeTest, OverlayWritesRedAndBlueWhereItsByteIsNotZero) {
    std::uint8_t kept[PictureBytes];
    std::copy(ImageSetup.SzakadPicture, ImageSetup.SzakadPicture + PictureBytes, kept);
    std::fill(ImageSetup.SzakadPicture, ImageSetup.SzakadPicture + PictureBytes, 0);
    ImageSetup.SzakadPicture[199 * WorkWidth + 3] = 0x90; // stored last row = top row
    ImageSetup.SzakadPicture[0] = 0x21;                   // stored first row = bottom row
    FillBuffer(Buffers.WorkBuffer, 0x12345678u);
    DrawSzakadOverlay();
    // Restored before the loop below, because a failing ASSERT leaves the test at once.
    std::copy(kept, kept + PictureBytes, ImageSetup.SzakadPicture);
    for (int i = 0; i < WorkPixels; ++i) {
        // Pixel 3 gets 0x90 in both red and blue, while the top byte 0x12 and green 0x56 stay.
        const Pixel expected = i == 3                 ? 0x12905690u
                               : i == 199 * WorkWidth ? 0x12215621u
                                                      : 0x12345678u;
        ASSERT_EQ(Buffers.WorkBuffer[i], expected) << i;
    }
}

TEST_F(CheckerCubeTest, DotWavesStayRightOf200WithTheirBluePartner) {
    for (int t = 9000; t <= 11400; t += 37)
        for (int y = 0; y < WorkHeight; ++y)
            for (int k = 0; k < 10; ++k) {
                const int x = DotWaveColumn(t, y, k);
                // The columns are 230 + 10 k plus a swing of up to 30 either way: 200 at the least
                // for k = 0, 350 at the most for k = 9.
                ASSERT_GE(x, 200);
                ASSERT_LE(x, 350);
            }
    // a = (t + 1.3 y) degrees / 1.5: at t = 0, y = 0, sin 0 = 0 -> x = 230 + 10 k.
    EXPECT_EQ(DotWaveColumn(0, 0, 0), 230);
    EXPECT_EQ(DotWaveColumn(0, 0, 9), 320);
    // t = 135: a = 90 degrees -> 260 + 10 k.
    EXPECT_EQ(DotWaveColumn(135, 0, 3), 290);
    FillBuffer(Buffers.WorkBuffer, BlackEmpty);
    DrawDotWaves(0);
    const Pixel* row0 = Buffers.WorkBuffer;
    // Only nine dots: the tenth falls on column 320, outside the row, and is left out together
    // with its partner.
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(row0[230 + 10 * k], 0xFFFF0000u) << k;
        EXPECT_EQ(row0[225 + 10 * k], 0xFF0000FFu) << k;
    }
    EXPECT_EQ(row0[315], BlackEmpty); // the partner of the skipped dot at 320
}

TEST_F(CheckerCubeTest, SceneEndsWithTheDotsOnTopAndScratchEmpty) {
    SetSceneTime(10000);
    SceneCheckerCube();
    for (int i = 0; i < WorkPixels; ++i)
        ASSERT_EQ(Buffers.ScratchBuffer[i], BlackEmpty);
    int drawn = 0;
    for (int y = 0; y < WorkHeight; ++y)
        for (int k = 0; k < 10; ++k) {
            const int x = DotWaveColumn(10000, y, k);
            // A column past the right edge would index into the next row.
            if (x >= WorkWidth) continue;
            ++drawn;
            // Only the dot's own channel is compared, red here and blue five pixels to the left,
            // since the other channels are not what this check is about.
            EXPECT_EQ((Buffers.WorkBuffer[y * WorkWidth + x] >> 16) & 0xFF, 0xFFu);
            EXPECT_EQ(Buffers.WorkBuffer[y * WorkWidth + x - 5] & 0xFF, 0xFFu);
        }
    // Keeps the loop from passing with nearly all dots skipped.
    EXPECT_GT(drawn, 1000);
    // The boards are turned against each other by T / 5 + T / 8 = 13 T / 40 degrees.
    const double turn = 13.0 * 10000 / 40 * 0.0174532925222222;
    for (int v = 0; v < 880; v += 97) {
        const Vector3& a = CheckerMeshA.WorkVertices[v];
        const Vector3& b = CheckerMeshB.WorkVertices[v];
        const double angle = std::atan2(a.y, a.x) - std::atan2(b.y, b.x);
        // atan2 loses whole turns, so remainder brings the difference back to the nearest multiple
        // of a full turn before comparing.
        EXPECT_NEAR(std::remainder(angle - turn, 2 * M_PI), 0, 1e-5) << v;
        EXPECT_EQ(a.z, CheckerPlaneZ);
    }
}

} // namespace
