// lighting_test.cpp - lights and the corner colours of flat and smooth shading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine3d/lighting.h"
#include "enginetest.h"
#include "testmesh.h"
#include "toolkit2d/rounding.h"

namespace {

// A mesh of one triangle (0,0,0), (1,0,0), (0,1,0) with the given face normal.
void MakeTriangle(Mesh& mesh, std::uint8_t shadingMode, Vector3 normal) {
    MakeMesh(mesh, shadingMode, 1, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    AddFace(mesh, 0, 1, 2);
    // Set after AddFace so that the test's own normal stands. It is stored as given, not
    // normalised, because several tests rely on lengths other than 1.
    mesh.Faces[0].Normal = normal;
}

void ExpectCorner(const Face& face, int k, int red, int green, int blue) {
    EXPECT_EQ(face.CornerColours[k][0], red) << "corner " << k;
    EXPECT_EQ(face.CornerColours[k][1], green) << "corner " << k;
    EXPECT_EQ(face.CornerColours[k][2], blue) << "corner " << k;
}

} // namespace

using LightingTest = EngineTest;

TEST_F(LightingTest, ShadingModeZeroIsWhiteWhateverTheLights) {
    TestMesh mesh;
    // The normal points along the light's direction, so a shaded mode would give 10, 20, 30 here;
    // 255 shows that the light is ignored.
    MakeTriangle(mesh, 0, {1, 0, 0, 0});
    AddLight(mesh, 1, 0, 0, 10, 20, 30, LightDirectional, 1);
    LightMesh(mesh);
    for (int k = 0; k < 3; ++k) {
        ExpectCorner(mesh.Faces[0], k, 255, 255, 255);
    }
}

TEST_F(LightingTest, FlatDirectionalLightByTheNormal) {
    struct Case {
        Vector3 Normal;
        int Expected;
    };
    // The expected byte is 64 times the dot product of normal and light direction. Negative
    // products give 0, but there is no upper limit at 1: the normal of length 2 gives 128.
    const Case cases[] = {
        {{1, 0, 0, 0}, 64},  {{-1, 0, 0, 0}, 0},         {{0.5f, 0, 0, 0}, 32}, {{0, 1, 0, 0}, 0},
        {{2, 0, 0, 0}, 128}, {{0.5078125f, 0, 0, 0}, 32}}; // 32.5 rounds to even
    for (const Case& c : cases) {
        TestMesh mesh;
        MakeTriangle(mesh, ShadingFlat, c.Normal);
        AddLight(mesh, 1, 0, 0, 64, 64, 64, LightDirectional, 1);
        LightMesh(mesh);
        for (int k = 0; k < 3; ++k) {
            ExpectCorner(mesh.Faces[0], k, c.Expected, c.Expected, c.Expected);
        }
    }
}

TEST_F(LightingTest, NoEnabledLightLeavesBlack) {
    TestMesh mesh;
    MakeTriangle(mesh, ShadingFlat, {1, 0, 0, 0});
    AddLight(mesh, 1, 0, 0, 64, 64, 64, LightDirectional, 0);
    AddLight(mesh, 1, 0, 0, 64, 64, 64, 3, 1); // unknown kind
    // A leftover colour, so the test passes only if LightMesh writes black itself and does not
    // merely leave the corners alone.
    mesh.Faces[0].CornerColours[1][1] = 99;
    LightMesh(mesh);
    for (int k = 0; k < 3; ++k) {
        ExpectCorner(mesh.Faces[0], k, 0, 0, 0);
    }
}

TEST_F(LightingTest, LightsAddWithSaturation) {
    TestMesh mesh;
    MakeTriangle(mesh, ShadingFlat, {1, 0, 0, 0});
    // Four times 64 is 256, one more than a byte holds, so the sum must stop at 255 and not wrap
    // to 0.
    for (int i = 0; i < 4; ++i) {
        AddLight(mesh, 1, 0, 0, 64, 64, 64, LightDirectional, 1);
    }
    LightMesh(mesh);
    ExpectCorner(mesh.Faces[0], 0, 255, 255, 255);
    // Three make 192: no saturation.
    mesh.Lights[3].Enabled = 0;
    // The second call works on corners that already hold 255; getting 192 shows that each call
    // starts again from black and does not add to the last result.
    LightMesh(mesh);
    ExpectCorner(mesh.Faces[0], 2, 192, 192, 192);
}

TEST_F(LightingTest, AnIntensityAboveOneWrapsBeforeTheAdd) {
    TestMesh mesh;
    MakeTriangle(mesh, ShadingFlat, {2, 0, 0, 0});
    // The normal of length 2 gives intensity 2. Each product is cut to its low byte before it is
    // added, so saturation limits only the sum of the lights, not the contribution of one light.
    AddLight(mesh, 1, 0, 0, 255, 0, 128, LightDirectional, 1);
    LightMesh(mesh);
    ExpectCorner(mesh.Faces[0], 0, 254, 0, 0); // 510 -> 254, 256 -> 0
}

TEST_F(LightingTest, AddLightNormalisesDirectionsAndStopsAtTen) {
    TestMesh mesh;
    CreateMesh(mesh, ShadingFlat, 1);
    AddLight(mesh, 0, 0, 5, 1, 2, 3, LightDirectional, 1);
    EXPECT_EQ(mesh.Lights[0].Vector.x, 0);
    EXPECT_EQ(mesh.Lights[0].Vector.z, 1);
    AddLight(mesh, 0, 0, 5, 1, 2, 3, LightPoint, 1);
    EXPECT_EQ(mesh.Lights[1].Vector.z, 5); // a point light keeps its position
    // Two lights are in place, so this fills the remaining slots with black ones. The light added
    // afterwards has red 9; a red of 0 in the last slot shows that it was dropped and did not
    // overwrite that slot.
    for (int i = 2; i < MaxMeshLights; ++i) {
        AddLight(mesh, 1, 0, 0, 0, 0, 0, LightDirectional, 1);
    }
    AddLight(mesh, 7, 7, 7, 9, 9, 9, LightPoint, 1);
    EXPECT_EQ(mesh.LightCount, MaxMeshLights);
    EXPECT_EQ(mesh.Lights[MaxMeshLights - 1].Red, 0);
}

TEST_F(LightingTest, FlatPointLightShinesFromTheLightToTheFace) {
    struct Case {
        Vector3 Normal;
        int Expected;
    };
    // Face centre (1/3, 1/3, 0), light at (1/3, 1/3, -1): direction to the face is +z.
    const Case cases[] = {
        {{0, 0, 1, 0}, 100}, {{0, 0, -1, 0}, 0}, {{0, 0, 3, 0}, 100}, {{0, 0, 0, 0}, 0}};
    for (const Case& c : cases) {
        TestMesh mesh;
        // A point light normalises the face normal first: length 3 still gives 100, where the
        // directional light scales with the length. A zero normal has no direction and gives 0.
        MakeTriangle(mesh, ShadingFlat, c.Normal);
        AddLight(mesh, 1.0f / 3, 1.0f / 3, -1, 100, 100, 100, LightPoint, 1);
        LightMesh(mesh);
        ExpectCorner(mesh.Faces[0], 1, c.Expected, c.Expected, c.Expected);
    }
}

TEST_F(LightingTest, SmoothLightingGivesEachCornerItsVertexColour) {
    TestMesh mesh;
    // The face normal is zero, so the colours can come only from the vertex normals set below.
    MakeTriangle(mesh, ShadingSmooth, {0, 0, 0, 0});
    mesh.VertexNormals[0] = {1, 0, 0, 0};
    mesh.VertexNormals[1] = {0.5f, 0, 0, 0};
    mesh.VertexNormals[2] = {-1, 0, 0, 0};
    AddLight(mesh, 1, 0, 0, 200, 100, 0, LightDirectional, 1);
    LightMesh(mesh);
    ExpectCorner(mesh.Faces[0], 0, 200, 100, 0);
    ExpectCorner(mesh.Faces[0], 1, 100, 50, 0);
    ExpectCorner(mesh.Faces[0], 2, 0, 0, 0);
}

TEST_F(LightingTest, SmoothPointLightUsesTheVertexPositions) {
    TestMesh mesh;
    MakeTriangle(mesh, ShadingSmooth, {0, 0, 0, 0});
    for (int v = 0; v < 3; ++v) {
        mesh.VertexNormals[v] = {0, 0, 2, 0}; // normalised before use
    }
    mesh.VertexNormals[2] = {0, 0, 0, 0}; // zero length: intensity 0
    // Vertices 1 and 2 both lie at 45 degrees from this light, so corner 2 would also be 64 if its
    // normal were not zero.
    AddLight(mesh, 0, 0, -1, 90, 90, 90, LightPoint, 1);
    LightMesh(mesh);
    ExpectCorner(mesh.Faces[0], 0, 90, 90, 90); // straight along the normal
    ExpectCorner(mesh.Faces[0], 1, 64, 64, 64); // 45 degrees: 90 * 0.7071 = 63.6
    ExpectCorner(mesh.Faces[0], 2, 0, 0, 0);
}

namespace {

// Smooth shading as the rule reads, corner by corner: black, then per enabled light the
// vertex's intensity (a directional light skips unflagged vertices, which keep the
// intensity they hold), its bytes rounded (LowByte) and added with saturation. intensity
// holds what the mesh held and ends as the mesh's should.
std::vector<std::uint8_t> SmoothCornersOneByOne(const Mesh& mesh, std::vector<double>& intensity) {
    std::vector<std::uint8_t> corners(static_cast<std::size_t>(mesh.FaceCount) * 9, 0);
    for (int l = 0; l < mesh.LightCount; ++l) {
        const Light& light = mesh.Lights[l];
        if (light.Enabled == 0 || (light.Kind != LightDirectional && light.Kind != LightPoint))
            continue;
        for (int v = 0; v < mesh.VertexCount; ++v) {
            if (light.Kind == LightDirectional) {
                if (mesh.BaseVertices[v].flag != 0)
                    intensity[v] =
                        std::max<double>(DotVector3(light.Vector, mesh.VertexNormals[v]), 0);
                continue;
            }
            Vector3 n, d;
            const Vector3 toSurface = SubtractVectorsFloat(mesh.WorkVertices[v], light.Vector);
            const bool both = NormalizeVectorDouble(mesh.VertexNormals[v], n) &&
                              NormalizeVectorDouble(toSurface, d);
            intensity[v] = std::max<double>(both ? DotVector3(n, d) : 0, 0);
        }
        for (int f = 0; f < mesh.FaceCount; ++f) {
            const Face& face = mesh.Faces[f];
            if (!FaceInCapacity(face)) continue;
            const std::int32_t index[3] = {face.A, face.B, face.C};
            const std::uint8_t bytes[3] = {light.Red, light.Green, light.Blue};
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 3; ++c) {
                    std::uint8_t& corner = corners[static_cast<std::size_t>(f) * 9 + k * 3 + c];
                    const std::uint8_t add = LowByte(intensity[index[k]] * bytes[c]);
                    corner = static_cast<std::uint8_t>(std::min(corner + add, 255));
                }
        }
    }
    return corners;
}

// LightMesh of a smooth mesh gives every corner colour and every intensity (bit for bit,
// the held ones of vertices at and past VertexCount included) as the rule does.
void ExpectSmoothCornersByTheRule(Mesh& mesh) {
    std::vector<double> intensity(mesh.LightIntensities, mesh.LightIntensities + MaxMeshVertices);
    const std::vector<std::uint8_t> expected = SmoothCornersOneByOne(mesh, intensity);
    LightMesh(mesh);
    for (int f = 0; f < mesh.FaceCount; ++f)
        EXPECT_EQ(
            std::memcmp(mesh.Faces[f].CornerColours, &expected[static_cast<std::size_t>(f) * 9], 9),
            0)
            << "face " << f;
    for (int v = 0; v < MaxMeshVertices; ++v)
        ASSERT_EQ(std::memcmp(&mesh.LightIntensities[v], &intensity[v], sizeof(double)), 0)
            << "vertex " << v << ": " << mesh.LightIntensities[v] << " for " << intensity[v];
}

} // namespace

// Many lights on shared vertices: directional, point, disabled and of no kind, intensities
// above 1, unflagged vertices holding old intensities, corners naming vertices at and past
// VertexCount and a face outside the arrays: every corner as the rule gives it.
TEST_F(LightingTest, SmoothCornersMatchTheRuleCornerByCorner) {
    std::uint32_t seed = 99;
    const auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    TestMesh mesh;
    CreateMesh(mesh, ShadingSmooth, 1);
    constexpr int Vertices = 40;
    for (int v = 0; v < Vertices; ++v) {
        AddVertex(mesh, next(21) - 10, next(21) - 10, next(21) - 10);
        mesh.VertexNormals[v] = {(next(41) - 20) / 8.0f, (next(41) - 20) / 8.0f,
                                 (next(41) - 20) / 8.0f, 0};
    }
    for (int f = 0; f < 60; ++f)
        AddFace(mesh, static_cast<std::int16_t>(next(Vertices - 4)),
                static_cast<std::int16_t>(next(Vertices - 4)),
                static_cast<std::int16_t>(next(Vertices - 4)));
    mesh.VertexCount = Vertices - 2; // vertices 38, 39 (and 41) lie past the count
    mesh.Faces[3].C = Vertices - 1;
    mesh.Faces[7].A = Vertices + 1;
    mesh.Faces[9].B = MaxMeshVertices; // outside the arrays: left black
    for (int v = 0; v < MaxMeshVertices; ++v)
        mesh.LightIntensities[v] = (v % 7) / 5.0; // what earlier frames left
    AddLight(mesh, 1, 2, -1, 200, 100, 30, LightDirectional, 1);
    AddLight(mesh, 0, 0, -20, 90, 250, 60, LightPoint, 1);
    AddLight(mesh, 0, 1, 0, 255, 255, 255, LightDirectional, 0);
    AddLight(mesh, 0, 1, 0, 255, 255, 255, 7, 1);
    AddLight(mesh, 3, 3, 3, 40, 40, 40, LightPoint, 1);
    mesh.Lights[0].Vector = {1.5f, 0, 0, 0}; // unnormalised: intensities above 1 wrap
    for (int v = 0; v < Vertices; v += 3)
        mesh.BaseVertices[v].flag = 0; // the directional lights skip these
    ExpectSmoothCornersByTheRule(mesh);
}

// The vertices lit two at a time where the processor has it: random normals among normals
// whose dot is 0, negative zero, a NaN, infinite, tiny or huge (products far outside the
// int32 range), on both sides of the size 2^23 at which pairs go the scalar way, or a half
// that rounds to even; a point light at a vertex; odd and even vertex counts.
TEST_F(LightingTest, SmoothVertexPairsMatchTheRuleBitForBit) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3 edges[] = {
        {0, 0, 0, 0},        {-0.0f, 0, 0, 0},    {nan, 0, 0, 0},        {0, inf, 0, 0},
        {-inf, 0, 0, 0},     {inf, -inf, 0, 0},   {1e-30f, 0, 0, 0},     {1e30f, 1, 0, 0},
        {-1e30f, 0, 0, 0},   {8388608, 0, 0, 0},  {8388607.5f, 0, 0, 0}, {-8388608, 0, 0, 0},
        {16777216, 0, 0, 0}, {12000000, 0, 0, 0}, {0.5f / 64, 0, 0, 0},  {2, 0, 0, 0}};
    constexpr int EdgeCount = sizeof edges / sizeof edges[0];
    std::mt19937 random(17);
    std::uniform_real_distribution<float> any(-1.5f, 1.5f);
    for (const int count : {1, 2, 7, 64, 501}) {
        TestMesh mesh;
        CreateMesh(mesh, ShadingSmooth, 1);
        for (int v = 0; v < count; ++v) {
            AddVertex(mesh, any(random) * 10, any(random) * 10, any(random) * 10);
            mesh.VertexNormals[v] = v % 3 == 1 ? edges[(v / 3) % EdgeCount]
                                               : Vector3{any(random), any(random), any(random), 0};
            mesh.LightIntensities[v] = any(random);
        }
        for (int f = 0; f + 2 < count; f += 2)
            AddFace(mesh, static_cast<std::int16_t>(f), static_cast<std::int16_t>(f + 1),
                    static_cast<std::int16_t>(count - 1 - f));
        AddFace(mesh, 0, static_cast<std::int16_t>(count - 1), 0);
        for (int v = 0; v < count; v += 5)
            mesh.BaseVertices[v].flag = 0;
        AddLight(mesh, 1, 0, 0, 64, 255, 1, LightDirectional, 1);
        AddLight(mesh, 0.3, -0.5, 0.8, 255, 0, 128, LightDirectional, 1);
        const Vector3 at = mesh.WorkVertices[count / 2];
        AddLight(mesh, at.x, at.y, at.z, 70, 80, 90, LightPoint, 1); // at a vertex
        AddLight(mesh, -1, 1, 1, 200, 200, 200, LightDirectional, 1);
        mesh.Lights[3].Vector = {-1, 1.25f, 1, 0}; // unnormalised
        ExpectSmoothCornersByTheRule(mesh);
    }
}

TEST(Vector3Operations, DotSubtractNormalise) {
    const Vector3 a = {1, 2, 3, 0}, b = {4, -5, 6, 0};
    // 1 * 4 + 2 * -5 + 3 * 6 = 12.
    EXPECT_EQ(DotVector3(a, b), 12.0f);
    // The order of the arguments matters: the reference above passes the vertex first and the
    // light second to get the direction from the light to the surface.
    const Vector3 d = SubtractVectorsFloat(b, a); // b - a
    EXPECT_EQ(d.x, 3);
    EXPECT_EQ(d.y, -7);
    Vector3 n;
    EXPECT_TRUE(NormalizeVectorDouble({0, 3, 4, 0}, n));
    // The length is 5, so y is 3 / 5.
    EXPECT_FLOAT_EQ(n.y, 0.6f);
    // A zero vector is reported by the return value, so callers must test it before they use n.
    EXPECT_FALSE(NormalizeVectorDouble({0, 0, 0, 0}, n));
}
