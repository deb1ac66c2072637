// scroll.cpp - opening text scroll: four pages of text on one plane slide in -y past a
// camera that looks almost straight down -y, in red/blue stereo.
//
// The page textures (ScrollPageSlot + 0..3) carry the grey level in red only, so that pass B
// can be moved into the blue channel as it is (ComposeRedAsBlue). Units: model units (a
// page is 8 x 8, the grid 9 x 9 vertices), DemoTimeFine at 1600 units per second; the
// pages slide 1 unit per 3000 units of DemoTimeFine and stand 11 units higher at 0.

#include <cstring>

#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "engine3d/normals.h"
#include "engine3d/projection.h"
#include "engine3d/renderer.h"
#include "images/imagefiles.h"
#include "images/imagesetup.h"
#include "images/textures.h"
#include "platform/runtime.h"
#include "scenes/scenes.h"
#include "scenes/scroll.h"
#include "scenes/stereo.h"
#include "toolkit2d/anaglyph.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/democlock.h"

namespace {

constexpr int ScrollPages = ScrollPageSlotCount;
constexpr int GridSide = 9;                            // vertices per row and column of a page
constexpr int GridVertices = GridSide * GridSide;      // 81
constexpr int GridCopies = 5;                          // the fifth grid belongs to no face
constexpr int PageFaces = 2 * 8 * 8;                   // 128
constexpr int FloorVertex = GridCopies * GridVertices; // 405
constexpr double PageOffsetY[ScrollPages] = {-6, 2, 10, 18};
constexpr double ScrollStartLift = 11;     // the pages' height above base at DemoTimeFine 0
constexpr double ScrollFinePerUnit = 3000; // DemoTimeFine units per model unit of slide
constexpr double ScrollEyeSeparation = 0.1;

} // namespace

ScrollRecord Scroll;

void SetUpScroll() {
    Pixel* pages[ScrollPages];
    for (int k = 0; k < ScrollPages; ++k) {
        pages[k] = static_cast<Pixel*>(AllocateMemory(TextureBytes));
        Textures.TextureSlots[ScrollPageSlot + k] = pages[k];
    }
    ImageSetup.LoadBuffer = static_cast<std::uint8_t*>(AllocateMemory(LoadBufferBytes));
    const std::uint8_t* load = ImageSetup.LoadBuffer;
    ReadRawFile("data\\images\\swscroll.raw", 0, LoadBufferBytes, ImageSetup.LoadBuffer);
    // Mirrored left to right: file column x lands in texture column 255 - x.
    for (int k = 0; k < ScrollPages; ++k)
        for (int y = 0; y < TextureSize; ++y)
            for (int x = 0; x < TextureSize; ++x)
                pages[k][y * TextureSize + 255 - x] =
                    Pixel(load[k * ImageBytes + y * TextureSize + x]) << 16;

    Mesh& mesh = Scroll.ScrollMesh;
    CreateMesh(mesh, ShadingNone, 1);
    for (int k = 0; k < GridCopies; ++k)
        for (int r = 0; r < GridSide; ++r)
            for (int c = 0; c < GridSide; ++c)
                AddVertex(mesh, c - 4, r - 4, 0);
    for (int c = 0; c < GridSide - 1; ++c)
        for (int r = 0; r < GridSide - 1; ++r) {
            const int a = r * GridSide + c;
            AddFace(mesh, std::int16_t(a), std::int16_t(a + 1), std::int16_t(a + 10));
            AddFace(mesh, std::int16_t(a), std::int16_t(a + 10), std::int16_t(a + 9));
        }
    MapTexturePlanar(mesh, pages[0], 1, 1, 1);
    for (int k = 1; k < ScrollPages; ++k)
        for (int f = 0; f < PageFaces; ++f) {
            Face& copy = mesh.Faces[PageFaces * k + f];
            copy = mesh.Faces[f];
            copy.A += GridVertices * k;
            copy.B += GridVertices * k;
            copy.C += GridVertices * k;
            copy.Texture = pages[k];
            // The copy's vertices are used by a face now (the flag's meaning, mesh.h).
            mesh.BaseVertices[copy.A].flag = 1;
            mesh.BaseVertices[copy.B].flag = 1;
            mesh.BaseVertices[copy.C].flag = 1;
        }
    mesh.FaceCount = ScrollPages * PageFaces;
    for (int k = 0; k < ScrollPages; ++k)
        for (int v = 0; v < GridVertices; ++v) {
            float& y = mesh.BaseVertices[k * GridVertices + v].y;
            y = static_cast<float>(y + PageOffsetY[k]);
        }
    for (int f = 0; f < mesh.FaceCount; ++f)
        mesh.Faces[f].Additive = 1;

    AddVertex(mesh, -10, -5, -10);
    AddVertex(mesh, 10, -5, -10);
    AddVertex(mesh, 10, -5, 10);
    AddVertex(mesh, -10, -5, 10);
    AddFace(mesh, FloorVertex, FloorVertex + 1, FloorVertex + 2);
    AddFace(mesh, FloorVertex, FloorVertex + 2, FloorVertex + 3);
    for (int f = mesh.FaceCount - 2; f < mesh.FaceCount; ++f) {
        Face& floor = mesh.Faces[f];
        floor.Texture = pages[0];
        floor.HasTexture = 1;
        std::memset(floor.CornerUV, 1, sizeof floor.CornerUV);
    }
    ResetMeshVertices(mesh);
    ComputeMeshNormals(mesh);
    LightMesh(mesh);
}

void SceneScroll() {
    SceneSettingsRecord& s = SceneSettings;
    Mesh& mesh = Scroll.ScrollMesh;
    s.EyeSeparation = ScrollEyeSeparation;
    const double slide = DemoClock.DemoTimeFine / ScrollFinePerUnit;
    for (int v = 0; v < FloorVertex; ++v)
        mesh.WorkVertices[v].y =
            static_cast<float>(mesh.BaseVertices[v].y - slide + ScrollStartLift);
    Camera.ViewScaleX = 0.1;
    Camera.ViewScaleY = 0.5;
    AimSceneCamera(Vector3{0, 0, -10, 0}, Vector3{0, -50, 0, 0}, Vector3{0, 1, 0, 0},
                   Vector3{static_cast<float>(-s.EyeSeparation), 0, -0.5f, 0});
    DrawAnaglyphFrame(
        [&](AnaglyphPass pass) {
            if (pass == AnaglyphPassB) {
                s.EyeOffset.x = static_cast<float>(s.EyeSeparation);
                SetSceneCamera();
            }
            ProjectMesh(mesh);
            RenderMesh(mesh);
        },
        ComposeRedAsBlue);
}
