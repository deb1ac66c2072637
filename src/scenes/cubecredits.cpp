// cubecredits.cpp - cube field in the star sphere, with credits.
//
// The camera moves over a sphere of radius 40 about the field's centre, looking across it
// at another point of that sphere; t = DemoTime - 9100, angles in degrees. The credits run
// from e = DemoTime - 14500 = 0 to 1080 in four turns of 270: a portrait in the green
// channel of the whole frame and its caption in the band under the picture.
#include "scenes/cubefield.h"

#include "engine3d/asereader.h"
#include "engine3d/lighting.h"
#include "engine3d/normals.h"
#include "images/imagesetup.h"
#include "images/textures.h"
#include "scenes/roomorbit.h"
#include "scenes/scenes.h"
#include "scenes/stars.h"
#include "scenes/stereoflight.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/democlock.h"
#include "toolkit2d/text.h"

Mesh CubeFieldMesh;
Mesh CubeFieldMesh2;

namespace {

constexpr int VolcanoTextureSlot = 20;  // volcrck
constexpr int CubeFieldTimeBase = 9100; // t = DemoTime - 9100
constexpr int CreditsTimeBase = 14500;  // e = DemoTime - 14500
// From (0, 0, -40), turned by t / 18, t / 12, t / 30; eyes at x -1.5 and +1.5.
constexpr SphereFlightPath CreditsFlight = {{0, 0, -40, 0}, 18, 12, 30, 1.5f};
constexpr float StarNearestZ = 30; // star points at view z <= 30 are not drawn

} // namespace

const CreditEntry Credits[CreditCount] = {
    {270, 2, "code,     gfx"},  // tarn
    {540, 0, "music,     gfx"}, // vextrim
    {810, 3, "gfx"},            // fesk
    {1080, 1, "code"},          // quadel
};

void SetUpCubeField(Mesh& mesh, const char* fileName) {
    ReadAseMesh(fileName, mesh, 1, 1);
    CentreMesh(mesh);
    ResetMeshVertices(mesh);
    mesh.ShadingMode = ShadingSmooth;
    AddRoomLights(mesh);
    MapTexturePlanar(mesh, Textures.TextureSlots[VolcanoTextureSlot], 1, 0.25, 0.25);
    Face* faces = mesh.Faces;
    static const std::uint8_t whole[2][3][2] = {{{0, 0}, {255, 0}, {255, 255}},
                                                {{0, 0}, {255, 255}, {0, 255}}};
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 2; ++c) {
            faces[0].CornerUV[k][c] = whole[0][k][c];
            faces[1].CornerUV[k][c] = whole[1][k][c];
        }
    for (int c = 0; c < CubeFieldCubes; ++c) {
        const int first = CubeFieldFacesPerCube * c;
        for (int f = first + 2; f < first + CubeFieldFacesPerCube; ++f)
            for (int k = 0; k < 3; ++k)
                for (int u = 0; u < 2; ++u)
                    faces[f].CornerUV[k][u] = faces[first + (f - first) % 2].CornerUV[k][u];
    }
    for (int c = 0; c < CubeFieldCubes; ++c) {
        if (RandomBelow(3) != 0) continue;
        const int first = CubeFieldFacesPerCube * c;
        for (int f = first; f < first + CubeFieldFacesPerCube; ++f)
            faces[f].Additive = 1;
    }
    LightMesh(mesh);
}

void DrawCubeFieldStars() {
    const Mesh& stars = StarSphereB;
    for (int v = 0; v < stars.VertexCount; ++v) {
        if (!(stars.ViewVertices[v].z > StarNearestZ)) continue;
        const int b = static_cast<int>(stars.VertexNormals[v].x);
        AddStarPoint(stars.ScreenPoints[v].x, stars.ScreenPoints[v].y, 255 - b, StarRed);
    }
}

const CreditEntry* CreditAt(std::int32_t e) {
    if (e < 0) return nullptr;
    for (const CreditEntry& credit : Credits)
        if (e <= credit.LastE) return &credit;
    return nullptr;
}

void DrawCredit(const CreditEntry& credit) {
    const std::uint8_t* portrait = ImageSetup.PortraitPictures[credit.Portrait];
    Pixel* w = Buffers.WorkBuffer;
    for (int y = 0; y < WorkHeight; ++y) {
        const std::uint8_t* row = portrait + (WorkHeight - 1 - y) * WorkWidth;
        for (int x = 0; x < WorkWidth; ++x) {
            Pixel& p = w[y * WorkWidth + x];
            p = (p & 0xFFFF00FFu) | (static_cast<Pixel>(row[x]) << 8);
        }
    }
    DrawText(credit.Caption, 320, 435, 5);
}

void SceneCubeCredits() {
    SphereFlightCamera(CreditsFlight, DemoClock.DemoTime - CubeFieldTimeBase);
    RenderCubeFieldStereo(CubeFieldMesh, CreditsFlight.EyeX);
    if (const CreditEntry* credit = CreditAt(DemoClock.DemoTime - CreditsTimeBase))
        DrawCredit(*credit);
}
