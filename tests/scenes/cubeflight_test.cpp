// The second cube field's flight: stars under the cubes in both passes, the scratch buffer
// left empty.
#include <gtest/gtest.h>

#include <vector>

#include "scenefixture.h"
#include "scenes/cubefield.h"
#include "scenes/cubeflight.h"
#include "scenes/scenes.h"
#include "scenes/stars.h"
#include "scenes/stereo.h"
#include "toolkit2d/buffers.h"

namespace {

class CubeFlightTest : public testing::Test {
  protected:
    void SetUp() override {
        StartObjectScenes();
        if (CubeFieldMesh2.Faces == nullptr) {
            // Its 55 draws must not move the generator for the tests that follow.
            const auto seed = Random.RandomSeed;
            SetUpCubeField(CubeFieldMesh2, "data\\3d\\kocak2.ase");
            Random.RandomSeed = seed;
        }
    }
    // The finished frame of the cube flight at DemoTime t, with or without the stars.
    std::vector<Pixel> Frame(std::int32_t t, bool stars) {
        StartObjectScenes();
        const std::int16_t count = StarSphereB.VertexCount;
        if (!stars) StarSphereB.VertexCount = 0;
        SetSceneTime(t);
        SceneCubeFlight();
        StarSphereB.VertexCount = count;
        return std::vector<Pixel>(Buffers.WorkBuffer, Buffers.WorkBuffer + WorkPixels);
    }
};

// Where pass A drew a cube (depth below 255) its red and green are those of the frame
// without stars: star pixels keep depth 255, so every cube drawn after them covers them.
// Elsewhere the stars show.
TEST_F(CubeFlightTest, CubesCoverTheStarsBehindThem) {
    for (std::int32_t t : {23101, 24000, 25500}) {
        const std::vector<Pixel> with = Frame(t, true);
        const std::vector<Pixel> without = Frame(t, false);
        int cube = 0, star = 0;
        for (int p = 0; p < WorkPixels; ++p) {
            if (with[p] >> 24 != 0xFF) {
                ++cube;
                ASSERT_EQ(with[p] & 0xFFFF00u, without[p] & 0xFFFF00u) << t << " pixel " << p;
            } else {
                star += (with[p] & 0xFF0000u) != (without[p] & 0xFF0000u);
            }
        }
        EXPECT_GT(cube, 0) << t;
        EXPECT_GT(star, 0) << t;
        for (int p = 0; p < WorkPixels; ++p)
            ASSERT_EQ(Buffers.ScratchBuffer[p], BlackEmpty) << t << " pixel " << p;
    }
}

} // namespace
