// renderer_test.cpp - RenderMesh's passes, span choice, textures and depth bytes, and one
// whole-pipeline frame.
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "engine3d/projection.h"
#include "engine3d/rasterizer.h"
#include "engine3d/renderer.h"
#include "enginetest.h"
#include "testmesh.h"
#include "toolkit2d/rounding.h"

namespace {

// A mesh with screen points and view depths written directly, as ProjectMesh would leave
// them; every face covers the square (10..30) x (10..30) of the picture.
void MakeScreenMesh(Mesh& mesh, std::uint8_t shading, std::uint8_t depthMode, int faces,
                    const std::vector<float>& depths) {
    CreateMesh(mesh, shading, depthMode);
    for (int f = 0; f < faces; ++f) {
        const int base = mesh.VertexCount;
        const int corners[3][2] = {{10, 10}, {40, 10}, {10, 40}};
        for (int k = 0; k < 3; ++k) {
            AddVertex(mesh, 0, 0, 0);
            mesh.ScreenPoints[base + k] = {corners[k][0], corners[k][1]};
            mesh.ViewVertices[base + k].z = depths[f];
        }
        AddFace(mesh, static_cast<std::int16_t>(base), static_cast<std::int16_t>(base + 1),
                static_cast<std::int16_t>(base + 2));
        for (auto& colour : mesh.Faces[f].CornerColours) {
            colour[0] = colour[1] = colour[2] = 255;
        }
    }
    mesh.ClipFaceCount = 0;
    Camera.DepthMin = 0;
    Camera.DepthMax = 10;
}

Pixel Centre(const TestPicture& picture) {
    return picture.Pixels[15 * WorkWidth + 15];
}

} // namespace

class RendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StartEngineForTests();
        MakeTestPicture(Picture);
        for (int i = 0; i < 3; ++i) {
            Plain[i].assign(TexturePixels, 0x00102030u * static_cast<Pixel>(i + 1));
        }
    }
    // The textures die with the test: a later test that sets none must not draw with them.
    void TearDown() override { Rasterizer.CurrentTexture = BlankTexture.data(); }
    TestPicture Picture;
    std::vector<Pixel> Plain[3];
};

TEST_F(RendererTest, DepthByteOfTheMiddleRoundsToEven) {
    TestMesh mesh;
    MakeScreenMesh(mesh, 2, 1, 1, {5}); // 127.5 -> 128
    mesh.HasTexture = 1;
    mesh.Texture = Plain[0].data();
    RenderMesh(mesh);
    EXPECT_EQ(Centre(Picture), 0x80102030u);
}

// Every vertex's depth byte, taken two at a time where the processor has it, is the rounded
// (z - min) / range * 255 of the rule, low 8 bits: halves to even, values far outside the
// byte (saturating at the int32 range), a NaN (0), odd counts.
TEST_F(RendererTest, DepthBytesOfEveryVertexFollowTheRule) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> depths = {5, 0, 10, 1e12f, -1e12f, nan, 4.5f, -inf, inf, 3};
    std::mt19937 random(12);
    std::uniform_real_distribution<float> any(-40, 50);
    for (int i = 0; i < 200; ++i)
        depths.push_back(any(random));
    for (const int count : {static_cast<int>(depths.size()), 7}) {
        TestMesh mesh;
        MakeScreenMesh(mesh, 2, 1, 1, {5});
        mesh.VertexCount = static_cast<std::int16_t>(count);
        mesh.ClipVertexCount = 0;
        for (int i = 0; i < count; ++i)
            mesh.ViewVertices[i].z = depths[i];
        Camera.DepthMin = -1.25;
        Camera.DepthMax = 11.5;
        RenderMesh(mesh);
        for (int i = 0; i < count; ++i) {
            const double x =
                (depths[i] - Camera.DepthMin) / (Camera.DepthMax - Camera.DepthMin) * 255;
            EXPECT_EQ(Renderer.DepthBytes[i], static_cast<std::uint8_t>(RoundToInt32(x)))
                << i << " z " << depths[i];
        }
    }
}

TEST_F(RendererTest, HiddenFacesDrawNothingAndTheMeshTextureStaysCurrent) {
    TestMesh mesh;
    MakeScreenMesh(mesh, 2, 1, 2, {5, 5});
    mesh.HasTexture = 1;
    mesh.Texture = Plain[1].data();
    mesh.Faces[0].Hidden = mesh.Faces[1].Hidden = 1;
    mesh.Faces[1].HasTexture = 1;
    mesh.Faces[1].Texture = Plain[2].data();
    RenderMesh(mesh);
    EXPECT_EQ(Centre(Picture), BlackEmpty);
    EXPECT_EQ(Rasterizer.CurrentTexture, Plain[1].data());
}

TEST_F(RendererTest, FaceTexturesCarryOverToFacesWithoutOne) {
    TestMesh mesh;
    MakeScreenMesh(mesh, 1, 0, 2, {5, 5}); // no depth: the later face overwrites
    mesh.HasTexture = 1;
    mesh.Texture = Plain[0].data();
    mesh.Faces[0].HasTexture = 1;
    mesh.Faces[0].Texture = Plain[2].data();
    RenderMesh(mesh);
    EXPECT_EQ(Centre(Picture), 0x00306090u); // face 1 drawn with face 0's texture, alpha 0
    EXPECT_EQ(Rasterizer.CurrentTexture, Plain[2].data());
}

TEST_F(RendererTest, AdditiveFacesComeAfterTheOpaqueOnes) {
    TestMesh mesh;
    MakeScreenMesh(mesh, 2, 1, 2, {2, 5});
    mesh.HasTexture = 1;
    mesh.Texture = Plain[0].data();
    mesh.Faces[0].Additive = 1; // listed first, nearer; blends over face 1
    RenderMesh(mesh);
    // Face 1 writes 0x102030 at depth round(127.5) = 128; face 0 adds 0x102030 (depth 51
    // passes, alpha kept).
    EXPECT_EQ(Centre(Picture), 0x80204060u);
}

TEST_F(RendererTest, ClippedFacesAreDrawnAndNullTexturesUseTheBlank) {
    TestMesh mesh;
    MakeScreenMesh(mesh, 0, 0, 2, {5, 5});
    mesh.FaceCount = 1; // face 1 plays a face appended by clipping
    mesh.ClipFaceCount = 1;
    mesh.Faces[0].Hidden = 1;
    mesh.HasTexture = 1;
    mesh.Texture = nullptr;
    RenderMesh(mesh);
    EXPECT_EQ(Centre(Picture), 0xFFFFFFFFu);
}

TEST_F(RendererTest, WholePipelineDrawsALitTriangleInFront) {
    // The default camera, a triangle at view z 25 facing the light: lit, projected, drawn.
    TestMesh mesh;
    MakeMesh(mesh, 1, 1, {-10, -10, 0, 10, -10, 0, 0, 10, 0});
    AddFace(mesh, 0, 1, 2);
    mesh.Faces[0].Normal = {0, 0, -1, 0};
    AddLight(mesh, 0, 0, -1, 200, 100, 50, LightDirectional, 1);
    std::vector<Pixel> white(TexturePixels, 0xFFFFFFFFu);
    mesh.HasTexture = 1;
    mesh.Texture = white.data();
    SetDefaultCamera();
    LightMesh(mesh);
    ProjectMesh(mesh);
    RenderMesh(mesh);
    // View z 25 in the range -1 .. 26: depth round(26 / 27 * 255) = 246.
    EXPECT_EQ(Picture.Pixels[100 * WorkWidth + 160], 0xF6C86432u);
    EXPECT_EQ(Picture.Pixels[0], BlackEmpty);
}

TEST_F(RendererTest, FacesPastTheProjectedVerticesAndOutsideTheArrays) {
    TestMesh mesh;
    MakeScreenMesh(mesh, 2, 1, 1, {5});
    mesh.HasTexture = 1;
    mesh.Texture = Plain[0].data();
    // Corner C names vertex 10: inside the arrays, past VertexCount; its depth is taken
    // from its own (stale) view z like any other.
    mesh.ScreenPoints[10] = {10, 40};
    mesh.ViewVertices[10].z = 5;
    mesh.Faces[0].C = 10;
    RenderMesh(mesh);
    EXPECT_EQ(Centre(Picture), 0x80102030u);
    // An index outside the arrays, written directly: the face is skipped.
    MakeTestPicture(Picture);
    mesh.Faces[0].C = MaxMeshVertices;
    RenderMesh(mesh);
    EXPECT_EQ(Centre(Picture), BlackEmpty);
}

TEST_F(RendererTest, ShadingModesAboveTwoUseTheSmoothEntries) {
    SelectSpan(7, 0, 0, 0);
    EXPECT_EQ(Rasterizer.CurrentSpan, Rasterizer.Spans.TextureShade);
    SelectSpan(200, 1, 1, 0);
    EXPECT_EQ(Rasterizer.CurrentSpan, Rasterizer.Spans.TextureShadeDepth);
}

// RenderMesh leaves CurrentSpan as SelectSpan for the last face it visited left it, whether
// that face was drawn or lay off the target, and untouched when it visits none. The table
// gets a span of its own for each texture and additive choice of the mesh's shading and
// depth, so that every choice shows.
TEST_F(RendererTest, TheLastVisitedFaceLeavesItsSpanCurrent) {
    const SpanSet& spans = Rasterizer.Spans;
    const SpanFunction own[2][2] = {{spans.TextureShadeDepth, spans.Additive},
                                    {spans.TextureShade, spans.Texture}}; // [texture][additive]
    const auto fill = [&] {
        for (int t = 0; t < 2; ++t) {
            for (int a = 0; a < 2; ++a) {
                Rasterizer.SpanTable[2 * 8 + t * 4 + 2 + a] = own[t][a];
            }
        }
    };
    struct Case {
        const char* Name;
        bool LastTextured, LastAdditive, LastOffTarget, AllHidden;
    };
    const Case cases[] = {
        {"plain, drawn", false, false, false, false},
        {"textured, off the target", true, false, true, false},
        {"additive, drawn", false, true, false, false},
        {"additive textured, off the target", true, true, true, false},
        {"none visited", false, false, false, true},
    };
    for (const Case& c : cases) {
        TestMesh mesh;
        MakeScreenMesh(mesh, 2, 1, 3, {5, 5, 5});
        mesh.HasTexture = 1;
        mesh.Texture = Plain[0].data();
        Face& last = mesh.Faces[1];
        last.HasTexture = c.LastTextured ? 1 : 0;
        last.Texture = Plain[1].data();
        last.Additive = c.LastAdditive ? 1 : 0;
        mesh.Faces[2].Hidden = 1; // after the last visited face
        if (c.LastOffTarget) {
            mesh.ScreenPoints[last.A].y = mesh.ScreenPoints[last.B].y =
                mesh.ScreenPoints[last.C].y = -5;
        }
        if (c.AllHidden) {
            mesh.Faces[0].Hidden = mesh.Faces[1].Hidden = 1;
        }
        fill();
        Rasterizer.CurrentSpan = nullptr;
        RenderMesh(mesh);
        const SpanFunction expected =
            c.AllHidden ? nullptr : own[c.LastTextured ? 1 : 0][c.LastAdditive ? 1 : 0];
        EXPECT_EQ(Rasterizer.CurrentSpan, expected) << c.Name;
    }
    UseSpanSet(spans);
}
