// The group logo: turned about its own centre at set-up, spun and tilted every frame, and
// relit under a light that stays fixed in space.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine3d/asereader.h"
#include "scenefixture.h"
#include "scenes/logo.h"
#include "testmesh.h"

namespace {

class LogoSetUp : public ObjectSceneTest {
  protected:
    void SetUp() override {
        ObjectSceneTest::SetUp();
        SetUpLogo();
        ReadAseMesh("data\\3d\\kb.ase", read, 1, 1);
    }
    TestMesh read{}; // the logo as the reader leaves it
};

// RotateX 90 then RotateY 45 about the centre: (x, y, z) -> ((x + y) / sqrt 2, z,
// (x - y) / sqrt 2), relative to (0, 0, -300).
TEST_F(LogoSetUp, TurnedAboutItsOwnCentre) {
    const Mesh& mesh = LogoMesh;
    ASSERT_EQ(mesh.VertexCount, read.VertexCount);
    ASSERT_GT(mesh.VertexCount, 0);
    const double r = std::sqrt(0.5);
    for (int i = 0; i < mesh.VertexCount; ++i) {
        const Vector3& a = read.BaseVertices[i];
        const double z = a.z - LogoCentreZ;
        const Vector3& p = mesh.BaseVertices[i];
        ASSERT_NEAR(p.x, (a.x + a.y) * r, 1e-4) << i;
        ASSERT_NEAR(p.y, z, 1e-4) << i;
        ASSERT_NEAR(p.z - LogoCentreZ, (a.x - a.y) * r, 1e-4) << i;
        ASSERT_EQ(p.flag, a.flag) << "the used flags stay";
    }
}

TEST_F(LogoSetUp, VenusMappedSmoothAndOneWhiteLight) {
    const Mesh& mesh = LogoMesh;
    EXPECT_EQ(mesh.ShadingMode, ShadingSmooth);
    EXPECT_EQ(mesh.Texture, textures[5].data());
    for (int f = 0; f < mesh.FaceCount; ++f)
        ASSERT_EQ(mesh.Faces[f].Texture, textures[5].data());
    ASSERT_EQ(mesh.LightCount, 1);
    const Light& light = mesh.Lights[0];
    EXPECT_EQ(light.Kind, LightDirectional);
    EXPECT_EQ(light.Red, 255);
    const double n = std::sqrt(110.0);
    EXPECT_NEAR(light.Vector.x, 10 / n, 1e-6);
    EXPECT_NEAR(light.Vector.y, 3 / n, 1e-6);
    EXPECT_NEAR(light.Vector.z, -1 / n, 1e-6);
}

TEST_F(LogoSetUp, SpinsAboutItsCentreAndTiltsWithoutAccumulating) {
    Mesh& mesh = LogoMesh;
    // At t = 90: RotateY 90 gives (-z, y, x); RotateX -30 then gives
    // (-z, y cos 30 - x sin 30, y sin 30 + x cos 30), relative to the centre.
    PoseLogo(90);
    const double c = std::sqrt(0.75), s = 0.5;
    for (int i = 0; i < mesh.VertexCount; ++i) {
        const Vector3& b = mesh.BaseVertices[i];
        const double x = b.x, y = b.y, z = b.z - LogoCentreZ;
        const Vector3& p = mesh.WorkVertices[i];
        ASSERT_NEAR(p.x, -z, 1e-4) << i;
        ASSERT_NEAR(p.y, y * c - x * s, 1e-4) << i;
        ASSERT_NEAR(p.z - LogoCentreZ, y * s + x * c, 1e-4) << i;
    }
    // Rebuilt from the base vertices every frame: the same t gives the same bits, and a
    // whole number of turns (25560 = 71 x 360) the pose of t = 0.
    PoseLogo(25560);
    std::vector<Vector3> spun(mesh.WorkVertices, mesh.WorkVertices + mesh.VertexCount);
    PoseLogo(0);
    std::vector<Vector3> still(mesh.WorkVertices, mesh.WorkVertices + mesh.VertexCount);
    PoseLogo(25560);
    for (int i = 0; i < mesh.VertexCount; ++i) {
        ASSERT_EQ(std::memcmp(&mesh.WorkVertices[i], &spun[i], 12), 0) << i;
        ASSERT_NEAR(spun[i].x, still[i].x, 1e-3) << i;
        ASSERT_NEAR(spun[i].y, still[i].y, 1e-3) << i;
        ASSERT_NEAR(spun[i].z, still[i].z, 1e-3) << i;
    }
}

// The light stays where it is while the logo turns: half a turn later the corners face
// elsewhere and take other colours, and the same pose gives the same colours again.
TEST_F(LogoSetUp, RelitAfterEveryTurn) {
    Mesh& mesh = LogoMesh;
    auto colours = [&mesh] {
        std::vector<std::uint8_t> c;
        for (int f = 0; f < mesh.FaceCount; ++f)
            c.insert(c.end(), &mesh.Faces[f].CornerColours[0][0],
                     &mesh.Faces[f].CornerColours[0][0] + 9);
        return c;
    };
    PoseLogo(0);
    const std::vector<std::uint8_t> front = colours();
    PoseLogo(180);
    EXPECT_NE(colours(), front);
    PoseLogo(0);
    EXPECT_EQ(colours(), front);
}

} // namespace
