// scenedata_test.cpp - the scene data that the set-ups build besides meshes: the rocks and
// the tile delays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "scenes/rockfield.h"
#include "scenes/tileburst.h"
#include "toolkit2d/buffers.h"

namespace {

TEST(RockData, SameSeedSameRocksAndEveryOffsetOutsideTheAxisBand) {
    Random.RandomSeed = 0;
    SetUpRockField();
    RockStateEntry first[RockStateCount];
    std::memcpy(first, RockField.RockState, sizeof first);
    Random.RandomSeed = 0;
    SetUpRockField();
    EXPECT_EQ(std::memcmp(first, RockField.RockState, sizeof first), 0);
    for (int k = 0; k < RockStateCount; ++k) {
        const RockStateEntry& r = RockField.RockState[k];
        if (k == 5) {
            EXPECT_EQ(r.OffsetX, 0.0f);
            EXPECT_EQ(r.OffsetY, 0.0f);
        } else {
            for (float v : {r.OffsetX, r.OffsetY}) {
                EXPECT_TRUE(v > 16 || v < -16) << "rock " << k << ": " << v;
                EXPECT_LE(std::fabs(v), 20.0f);
                EXPECT_NEAR(v * 10, std::nearbyint(v * 10), 1e-3) << "steps of 0.1";
            }
        }
        for (float v : {r.SpinX, r.SpinY, r.SpinZ}) {
            EXPECT_LE(std::fabs(v), 1.0f);
            EXPECT_NEAR(v * 100, std::nearbyint(v * 100), 1e-3) << "steps of 0.01";
        }
    }
}

// The first draw of seed 0 is 1: RandomBelow(401) = 0, offset -20 lies outside the band and
// is kept; the draws after it follow in the fixed order x, y, three spins.
TEST(RockData, FirstOffsetFromSeedZero) {
    Random.RandomSeed = 0;
    SetUpRockField();
    EXPECT_EQ(RockField.RockState[0].OffsetX, -20.0f);
}

TEST(TileDelay, DistancesFromTheWallCentre) {
    BuildTileDelay();
    // sqrt(7.5^2 + 4.5^2) = sqrt(76.5) = 8.7464278...
    EXPECT_NEAR(TileBurst.TileDelay[0][0], 8.74642784, 1e-8);
    EXPECT_NEAR(TileBurst.TileDelay[9][15], 8.74642784, 1e-8);
    for (int j : {4, 5})
        for (int i : {7, 8})
            EXPECT_NEAR(TileBurst.TileDelay[j][i], 0.70710678, 1e-8);
}

} // namespace
