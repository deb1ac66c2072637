// The star streaks and the star object: the streak field, the streaks' depth wrap, one
// streak drawn exactly in both eyes, and where the object lands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "scenefixture.h"
#include "scenes/scenes.h"
#include "scenes/starstreaks.h"
#include "toolkit2d/buffers.h"

namespace {

class StarStreaksTest : public testing::Test {
  protected:
    void SetUp() override { StartObjectScenes(); }
    // Rebuilds the streak field from seed 77 for the tests that change it.
    void TearDown() override {
        Random.RandomSeed = 77;
        SetUpStarStreaks();
    }
};

TEST_F(StarStreaksTest, FieldOf501StreaksFrom2505Draws) {
    Random.RandomSeed = 12345;
    SetUpStarStreaks();
    EXPECT_EQ(DrawsBetween(12345, Random.RandomSeed, 3000), 2505);
    ASSERT_EQ(StarStreakMesh.VertexCount, 2 * StarStreakCount);
    EXPECT_EQ(StarStreakMesh.FaceCount, 0);
    // The first streak, from the first three draws after the seed.
    Random.RandomSeed = 12345;
    const int x = static_cast<int>(RandomBelow(1001)) - 500;
    const int y = static_cast<int>(RandomBelow(1001)) - 500;
    const int z = -static_cast<int>(RandomBelow(1001));
    EXPECT_EQ(StarStreakMesh.BaseVertices[0].x, x);
    EXPECT_EQ(StarStreakMesh.BaseVertices[0].y, y);
    EXPECT_EQ(StarStreakMesh.BaseVertices[0].z, z);
    int alongX = 0;
    for (int i = 0; i < StarStreakCount; ++i) {
        const Vector3& a = StarStreakMesh.BaseVertices[2 * i];
        const Vector3& b = StarStreakMesh.BaseVertices[2 * i + 1];
        EXPECT_EQ(a.z, b.z) << i;
        EXPECT_TRUE(a.z <= 0 && a.z >= -1000) << i;
        EXPECT_TRUE(std::abs(a.x) <= 500 && std::abs(a.y) <= 500) << i;
        const float dx = b.x - a.x, dy = b.y - a.y;
        EXPECT_TRUE((dy == 0 && dx >= 0 && dx <= 499) || (dx == 0 && dy >= 0 && dy <= 499)) << i;
        alongX += dy == 0 && dx > 0;
    }
    EXPECT_GT(alongX, 150); // both directions occur
    EXPECT_LT(alongX, 350);
}

TEST_F(StarStreaksTest, DepthWrapsIntoMinus1000To0) {
    struct Case {
        float BaseZ;
        int T;
        float Z;
    };
    const Case cases[] = {
        {-1000, 143, -999}, // 1 -> -999
        {0, 143, -999},     // 1001 -> 1 -> -999
        {-400, 200, 0},     // exactly 1000 above zero wraps to 0, never to -1000
        {0, 0, 0},          {-1000, 0, -1000}, {-300, 100, -600}, {-5, 960, -285},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StreakDepth(c.BaseZ, c.T), c.Z) << c.BaseZ << " at " << c.T;
}

// All 501 streaks on one line from (0, 0, z) to (100, 0, z).
void OneStreakEverywhere(float z) {
    for (int i = 0; i < StarStreakCount; ++i) {
        StarStreakMesh.BaseVertices[2 * i] = {0, 0, z, 0};
        StarStreakMesh.BaseVertices[2 * i + 1] = {100, 0, z, 0};
    }
}

TEST_F(StarStreaksTest, StreakInRedForPassAAndBlueForPassB) {
    OneStreakEverywhere(-500);
    SetSceneTime(8340); // t = 0: no flight, no turn
    SceneStarStreaks();
    // View x = -(world x) - eye x, view z + 1 = 511.3, column 160 + 300 vx / 511.3:
    // pass A (eye -6) spans columns 105..164, pass B (eye +6) 98..156; row 100; level
    // round(500 / 4) = 125.
    const Pixel* w = Buffers.WorkBuffer;
    for (int y = 0; y < WorkHeight; ++y)
        for (int x = 0; x < WorkWidth; ++x) {
            const Pixel p = w[y * WorkWidth + x];
            const Pixel red = y == 100 && x >= 105 && x <= 164 ? 125 : 0;
            const Pixel blue = y == 100 && x >= 98 && x <= 156 ? 125 : 0;
            const Pixel alpha = red ? 0 : 0xFF; // pass A's line pixels keep alpha 0
            ASSERT_EQ(p, (alpha << 24) | (red << 16) | blue) << x << "," << y;
        }
    for (int i = 0; i < WorkPixels; ++i)
        ASSERT_EQ(Buffers.ScratchBuffer[i], BlackEmpty);
    EXPECT_EQ(SceneSettings.EyeSeparation, 6);
}

TEST_F(StarStreaksTest, StreaksNearerThanMinus30AreNotDrawn) {
    for (float z : {-30.0f, -10.0f, 0.0f}) {
        OneStreakEverywhere(z);
        FillBuffer(Buffers.WorkBuffer, BlackEmpty);
        SetSceneTime(8340);
        SceneStarStreaks();
        for (int i = 0; i < WorkPixels; ++i)
            ASSERT_EQ(Buffers.WorkBuffer[i], BlackEmpty) << z;
    }
}

TEST_F(StarStreaksTest, ObjectInTheLowerLeftOverTheStreaksWithAllDepthEmpty) {
    constexpr Pixel Marker = 0xFF204060u; // stands for the streak picture after ResetDepth
    long sumX = 0, sumY = 0, changed = 0;
    for (int T : {8400, 8800, 9200}) {
        FillBuffer(Buffers.WorkBuffer, Marker);
        SetSceneTime(T);
        SceneStarObject();
        for (int i = 0; i < WorkPixels; ++i) {
            const Pixel p = Buffers.WorkBuffer[i];
            ASSERT_EQ(p >> 24, 0xFFu);
            ASSERT_EQ(Buffers.ScratchBuffer[i], BlackEmpty);
            if (p == Marker) continue;
            ASSERT_EQ((p >> 8) & 0xFF, 0u) << i; // drawn: no green (pass B masks it out)
            sumX += i % WorkWidth;
            sumY += i / WorkWidth;
            ++changed;
        }
    }
    ASSERT_GT(changed, 100);
    EXPECT_LT(sumX / changed, 120); // shifted by (-133, +73) from the centre
    EXPECT_GT(sumY / changed, 130);
}

} // namespace
