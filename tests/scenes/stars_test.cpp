// The star meshes and the additive star point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine3d/camera.h"
#include "engine3d/projection.h"
#include "engine3d/rotations.h"
#include "scenes/scenes.h"
#include "scenes/stars.h"
#include "toolkit2d/buffers.h"

namespace {

// Checks how single star points add into a picture, how the star meshes are filled from random
// numbers, and how the first sphere is spun and projected. Every test starts with a black picture
// held in the fixture's own vector, to which the global buffer pointer is set, so that vector must
// keep its storage while a test runs. The random seed, spin angles, camera and meshes are globals
// that carry over, so tests that depend on the seed set it before a set-up call.
class StarsTest : public testing::Test {
  protected:
    void SetUp() override {
        BuildSaturatingAddTable();
        work.assign(WorkPixels, BlackEmpty);
        Buffers.WorkBuffer = work.data();
    }
    std::vector<Pixel> work;
};

TEST_F(StarsTest, AddStarPointTable) {
    struct Case {
        Pixel Before;
        int K;
        std::uint8_t Colours;
        Pixel After;
    };
    const Case cases[] = {
        {0x00102030u, 5, StarRedBlue, 0xFF152035u}, // red and blue, alpha 255, green kept
        {0x00102030u, 5, StarRed, 0xFF152030u},       {0x00102030u, 5, StarBlue, 0xFF102035u},
        {0x00F000FEu, 20, StarRedBlue, 0xFFFF00FFu},  // saturates at 255
        {0x12345678u, 0, StarRedBlue, 0xFF345678u},   // b = 255: only the alpha changes
        {0x00000000u, -7, StarRedBlue, 0xFF000000u},  // k below 0 is clamped to 0
        {0x00010001u, 400, StarRedBlue, 0xFFFF00FFu}, // k above 255 is clamped to 255
    };
    for (const Case& c : cases) {
        work[1] = c.Before;
        AddStarPoint(1, 0, c.K, c.Colours);
        EXPECT_EQ(work[1], c.After) << std::hex << c.Before << " " << c.K;
    }
    // Red goes 100, 200, then 300 held at 255; blue stays 0 because only red is asked for.
    AddStarPoint(7, 9, 100, StarRed);
    AddStarPoint(7, 9, 100, StarRed);
    AddStarPoint(7, 9, 100, StarRed);
    EXPECT_EQ(work[9 * WorkWidth + 7], 0xFFFF0000u); // two stars add, the third saturates
}

TEST_F(StarsTest, AddStarPointSkipsPointsOutside) {
    const std::vector<Pixel> before = work;
    // Both coordinates need their own check: (320, 0) taken as a plain index would be 320, the
    // first pixel of row 1, and would pass a test on the index alone.
    for (const auto& [x, y] : {std::pair{-1, 0}, {320, 0}, {0, -1}, {0, 200}, {5000, 5000}})
        AddStarPoint(x, y, 255, StarRedBlue);
    EXPECT_EQ(work, before);
    AddStarPoint(319, 199, 255, StarRedBlue);
    EXPECT_EQ(work[WorkPixels - 1], 0xFFFF00FFu);
}

// The cuts are strict: a star exactly at depth 30 (the sphere's view z, the box's base z)
// or on the edge column is not drawn; the next float nearer the far side is.
TEST_F(StarsTest, StarsOnTheirCutsAreNotDrawn) {
    struct Case {
        float Z;
        int X;
        bool Sphere;   // drawn by DrawStarSphereA(12): view z > 30, x > 12
        Pixel BoxBlue; // added by DrawStarBox(blue, 30, 60): base z > 30, x < 60; 0 not drawn
    };
    const float justIn = std::nextafter(30.0f, 100.0f), justOut = std::nextafter(30.0f, 0.0f);
    const Case cases[] = {
        {30, 50, false, 0},      {justIn, 51, true, 255}, // round(285 - just above 30)
        {justOut, 52, false, 0}, {100, 53, true, 185},    {100, 12, false, 185},
        {100, 13, true, 185},    {100, 60, true, 0},      {100, 59, true, 185},
    };
    constexpr int n = sizeof cases / sizeof cases[0];
    Random.RandomSeed = 1;
    SetUpStarSpheres();
    SetUpStarBox();
    StarSphereA.VertexCount = StarBox.VertexCount = n;
    for (int v = 0; v < n; ++v) {
        const Case& c = cases[v];
        StarSphereA.ViewVertices[v] = {0, 0, c.Z, 0};
        StarSphereA.VertexNormals[v] = {0, 0, 0, 0}; // brightness 0: adds 255
        StarSphereA.ScreenPoints[v] = {c.X, 7 + v};
        StarBox.BaseVertices[v] = {0, 0, c.Z, 0};
        StarBox.ScreenPoints[v] = {c.X, 7 + v};
    }
    DrawStarSphereA(12);
    for (int v = 0; v < n; ++v)
        EXPECT_EQ(work[(7 + v) * WorkWidth + cases[v].X],
                  cases[v].Sphere ? 0xFFFF00FFu : BlackEmpty)
            << "sphere star " << v << " at z " << cases[v].Z;
    work.assign(WorkPixels, BlackEmpty);
    DrawStarBox(StarBlue, 30, 60);
    for (int v = 0; v < n; ++v)
        EXPECT_EQ(work[(7 + v) * WorkWidth + cases[v].X],
                  cases[v].BoxBlue ? 0xFF000000u | cases[v].BoxBlue : BlackEmpty)
            << "box star " << v << " at z " << cases[v].Z;
    Random.RandomSeed = 1;
    SetUpStarSpheres(); // whole again for the tests after
    SetUpStarBox();
}

TEST_F(StarsTest, StarSetUpsDrawTheirCountsAndStayInTheirShapes) {
    Random.RandomSeed = 0;
    SetUpStarSpheres();
    std::uint32_t seed = 0;
    // Each draw steps the seed once, modulo 2^32. Two spheres of 3001 stars with four draws each,
    // three angles and a brightness, make 24008 steps.
    for (int i = 0; i < 24008; ++i)
        seed = seed * 134775813u + 1;
    EXPECT_EQ(Random.RandomSeed, seed);
    for (const Mesh* sphere : {&StarSphereA, &StarSphereB}) {
        ASSERT_EQ(sphere->VertexCount, StarCount);
        EXPECT_EQ(sphere->FaceCount, 0);
        for (int v = 0; v < StarCount; ++v) {
            const Vector3& p = sphere->BaseVertices[v];
            EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 256, 1e-3);
            const Vector3& n = sphere->VertexNormals[v];
            // The normal's x holds a whole brightness in 0..255, not part of a direction.
            EXPECT_EQ(n.x, std::floor(n.x));
            EXPECT_GE(n.x, 0);
            EXPECT_LE(n.x, 255);
            EXPECT_EQ(sphere->WorkVertices[v].x, 256); // until a scene recomputes it
        }
    }
    // The spin angles hold the last star's random angles, whole degrees in 0..360.
    EXPECT_EQ(SceneSettings.SpinAngleX, std::floor(SceneSettings.SpinAngleX));
    EXPECT_LE(SceneSettings.SpinAngleZ, 360);

    SetUpStarBox();
    // The seed runs on from the spheres without a reset; three draws for each of the 3001 stars
    // make 9003.
    for (int i = 0; i < 9003; ++i)
        seed = seed * 134775813u + 1;
    EXPECT_EQ(Random.RandomSeed, seed);
    ASSERT_EQ(StarBox.VertexCount, StarCount);
    float minZ = 1000, maxZ = -1000;
    for (int v = 0; v < StarCount; ++v) {
        const Vector3& p = StarBox.BaseVertices[v];
        EXPECT_LE(std::fabs(p.x), 500);
        EXPECT_LE(std::fabs(p.y), 500);
        EXPECT_EQ(p.x, std::floor(p.x));
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    EXPECT_GE(minZ, 30);
    EXPECT_LE(maxZ, 285);
    EXPECT_LT(minZ, 35); // 3001 draws cover the range
    EXPECT_GT(maxZ, 280);
}

TEST_F(StarsTest, FirstSphereStarFollowsItsDraws) {
    Random.RandomSeed = 0;
    // The order matters: the declarators are evaluated left to right, so the first draw is the X
    // angle and the fourth, below, the brightness.
    const double ax = RandomBelow(361), ay = RandomBelow(361), az = RandomBelow(361);
    const double b = RandomBelow(256);
    // Rewound so that the set-up repeats the same four draws for its first star.
    Random.RandomSeed = 0;
    SetUpStarSpheres();
    // (256, 0, 0) turned about Z, then Y, then X (camera.h sign conventions).
    const double k = 0.0174532925222222;
    double x = 256 * std::cos(az * k), y = -256 * std::sin(az * k), z = 0;
    // Kept apart from x because the next line still needs the old x to turn z.
    const double x2 = x * std::cos(ay * k) - z * std::sin(ay * k);
    z = x * std::sin(ay * k) + z * std::cos(ay * k);
    x = x2;
    const double y2 = y * std::cos(ax * k) + z * std::sin(ax * k);
    z = -y * std::sin(ax * k) + z * std::cos(ax * k);
    y = y2;
    EXPECT_NEAR(StarSphereA.BaseVertices[0].x, x, 1e-3);
    EXPECT_NEAR(StarSphereA.BaseVertices[0].y, y, 1e-3);
    EXPECT_NEAR(StarSphereA.BaseVertices[0].z, z, 1e-3);
    EXPECT_EQ(StarSphereA.VertexNormals[0].x, b);
}

// The sphere is turned again only when what the turn starts from changed: after each
// change below (none, the angles, a base vertex, a working vertex written by someone else)
// every working vertex is its base turned by the current angles.
TEST_F(StarsTest, SpunSphereIsTheTurnOfItsBasesByTheCurrentAngles) {
    Random.RandomSeed = 3;
    SetUpStarSpheres();
    // A failed ASSERT leaves only this lambda, so the later steps still run; the text passed in
    // tells which step failed.
    const auto expectTurned = [](const char* after) {
        // The projection as ProjectMesh gives it now.
        const int n = StarSphereA.VertexCount;
        // Copied first because ProjectMesh overwrites these arrays in place; the spin's results
        // must match a fresh projection byte for byte.
        const std::vector<Vector3> view(StarSphereA.ViewVertices, StarSphereA.ViewVertices + n);
        const std::vector<ScreenPoint> points(StarSphereA.ScreenPoints,
                                              StarSphereA.ScreenPoints + n);
        const double depthMin = Camera.DepthMin, depthMax = Camera.DepthMax;
        ProjectMesh(StarSphereA);
        ASSERT_EQ(std::memcmp(view.data(), StarSphereA.ViewVertices, n * sizeof(Vector3)), 0)
            << after;
        ASSERT_EQ(std::memcmp(points.data(), StarSphereA.ScreenPoints, n * sizeof(ScreenPoint)), 0)
            << after;
        ASSERT_EQ(depthMin, Camera.DepthMin) << after;
        ASSERT_EQ(depthMax, Camera.DepthMax) << after;
        const TurnZYXRecord turn = SpinAnglesTurn();
        for (int v = 0; v < StarSphereA.VertexCount; ++v) {
            // Starts as a copy of the working vertex, so a member the turn does not write cannot
            // make the byte comparison fail.
            Vector3 expected = StarSphereA.WorkVertices[v];
            ApplyTurnZYX(expected, StarSphereA.BaseVertices[v], turn);
            ASSERT_EQ(std::memcmp(&expected, &StarSphereA.WorkVertices[v], sizeof expected), 0)
                << after << " vertex " << v;
        }
    };
    // Only X is set here; Y and Z keep the angles of the last star from the set-up.
    SceneSettings.SpinAngleX = 10;
    SpinAndProjectStarSphereA();
    expectTurned("the first turn");
    SpinAndProjectStarSphereA();
    expectTurned("no change");
    SceneSettings.SpinAngleY = 33.5f;
    SpinAndProjectStarSphereA();
    expectTurned("new angles");
    StarSphereA.BaseVertices[17].z += 5;
    SpinAndProjectStarSphereA();
    expectTurned("a new base");
    // Index 2999 is next to last of 3001, so a check of just the first vertices would miss this
    // change.
    StarSphereA.WorkVertices[2999] = {1, 2, 3, 0};
    SpinAndProjectStarSphereA();
    expectTurned("a working vertex written elsewhere");
    SetCameraParameters(0, 0, -10, 0, 0.1, 1, 0, -1, 0, 0.3, 0, -15, 40, 25, 0.1, 300);
    SpinAndProjectStarSphereA();
    expectTurned("a new camera");
    // Differs from the call above in the first argument alone, 0 to 1.
    SetCameraParameters(1, 0, -10, 0, 0.1, 1, 0, -1, 0, 0.3, 0, -15, 40, 25, 0.1, 300);
    SpinAndProjectStarSphereA();
    expectTurned("the camera moved (the same projection)");
    // These are results, not inputs: angles, bases and camera are unchanged, yet the next call
    // must still restore them.
    StarSphereA.ScreenPoints[5] = {-7, -7};
    Camera.DepthMin = 12345;
    SpinAndProjectStarSphereA();
    expectTurned("a screen point and the depth range written elsewhere");
    SpinAndProjectStarSphereA();
    expectTurned("no change again");
}

} // namespace
