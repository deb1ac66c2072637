// checkercube.cpp - cube over turning checkerboards, with greetings scroll.
//
// Angles in degrees. The cube tumbles by T / 3 about Z, Y and X of its own centre; board A
// turns by -T / 5 and board B by T / 8 about the view axis. Pixel bytes: blue 0, green 1,
// red 2, alpha 3 of a little-endian 0xAARRGGBB word.
#include "scenes/checkercube.h"

#include <cmath>

#include "engine3d/asereader.h"
#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "engine3d/normals.h"
#include "engine3d/projection.h"
#include "engine3d/renderer.h"
#include "engine3d/rotations.h"
#include "images/imagesetup.h"
#include "images/textures.h"
#include "scenes/scenes.h"
#include "scenes/stereo.h"
#include "toolkit2d/anaglyph.h"
#include "toolkit2d/angles.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/democlock.h"
#include "toolkit2d/rounding.h"

Mesh HoleCubeMesh;
Mesh CheckerMeshA;
Mesh CheckerMeshB;

namespace {

constexpr float CubeDepth = 300; // the cube's centre is at z = -300
constexpr int CubeShiftX = -35;  // pixels: the cube stands left of the centre

constexpr int GreetingsLeft = 249;    // first column of the greetings
constexpr int GreetingsStartT = 9300; // s = (9300 - T) / 3 + 320
constexpr int DotWaves = 10;
constexpr int DotBlueOffset = 5; // the blue dot stands this far left of the red one

constexpr Pixel RedMask = 0x00FF0000u;
constexpr Pixel BlueMask = 0x000000FFu;

inline Pixel Red(Pixel p) {
    return (p >> 16) & 0xFF;
}
inline Pixel Blue(Pixel p) {
    return p & 0xFF;
}

// The 220 cells, four vertices and two faces each, as the board is laid out row by row.
void BuildCheckerboard(Mesh& mesh) {
    int c = 0;
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) {
            ++c;
            if (c % 2 != 0) continue;
            AddVertex(mesh, i - 10, j - 10, CheckerPlaneZ);
            AddVertex(mesh, i - 9, j - 10, CheckerPlaneZ);
            AddVertex(mesh, i - 9, j - 9, CheckerPlaneZ);
            AddVertex(mesh, i - 10, j - 9, CheckerPlaneZ);
            const std::int16_t n = mesh.VertexCount;
            AddFace(mesh, n - 4, n - 3, n - 1);
            AddFace(mesh, n - 3, n - 1, n - 2);
        }
}

void FinishCheckerboard(Mesh& mesh) {
    MapTexturePlanar(mesh, Textures.TextureSlots[VenusmapTextureSlot], 1, 1, 1);
    ComputeMeshNormals(mesh);
    LightMesh(mesh);
}

void TurnAboutViewAxis(Mesh& mesh, double angle) {
    RotateZToArray(mesh.WorkVertices, mesh.WorkVertices, mesh.VertexCount, CachedSineCosine(angle));
}

void DrawMesh(Mesh& mesh) {
    ProjectMesh(mesh);
    RenderMesh(mesh);
}

// One eye: board B, board A, then the cube, each with its own eye x (pass B negates all
// three).
void DrawEye(float boardBEye, float boardAEye, float cubeEye) {
    SceneSettingsRecord& s = SceneSettings;
    Camera.ViewScaleX = 0.001;
    Camera.ViewScaleY = 0.001;
    AimSceneCamera({0, 0, 1, 0}, {0, 0, 0, 0}, {0, -1, 0, 0}, {boardBEye, 0, -0.2f, 0});
    DrawMesh(CheckerMeshB);
    ResetDepth();

    s.EyeOffset.x = boardAEye;
    SetSceneCamera();
    DrawMesh(CheckerMeshA);
    ResetDepth();

    Camera.ViewScaleX = 0.1;
    Camera.ViewScaleY = 0.1;
    s.EyeOffset = {cubeEye, 0, -2, 0};
    SetSceneCamera();
    ProjectMesh(HoleCubeMesh);
    const int count = HoleCubeMesh.VertexCount + HoleCubeMesh.ClipVertexCount;
    for (int v = 0; v < count; ++v)
        HoleCubeMesh.ScreenPoints[v].x += CubeShiftX;
    RenderMesh(HoleCubeMesh);
}

} // namespace

void SetUpCheckerCube() {
    ReadAseMesh("data\\3d\\kockaluk.ase", HoleCubeMesh, 1, 1);
    CreateMesh(CheckerMeshA, ShadingNone, 1);
    CreateMesh(CheckerMeshB, ShadingNone, 1);
    BuildCheckerboard(CheckerMeshA);
    BuildCheckerboard(CheckerMeshB);

    HoleCubeMesh.ShadingMode = ShadingSmooth;
    MapTexturePlanar(HoleCubeMesh, Textures.TextureSlots[VolcrckTextureSlot], 1, 0.25, 0.25);
    AddLight(HoleCubeMesh, 0, 0, 1, 255, 255, 255, LightDirectional, 1);
    AddLight(HoleCubeMesh, 0, 0, -1, 255, 255, 255, LightDirectional, 1);
    LightMesh(HoleCubeMesh);

    FinishCheckerboard(CheckerMeshA);
    FinishCheckerboard(CheckerMeshB);
}

// One row of the overlay, without branches (a byte 0 keeps every channel and adds
// nothing) on rows that do not overlap, so that the compiler may take several pixels at a
// time.
static void LayOverlayRow(Pixel* __restrict pixels, const std::uint8_t* __restrict bytes) {
    for (int x = 0; x < WorkWidth; ++x) {
        const Pixel m = bytes[x];
        const Pixel kept = m == 0 ? 0xFFFFFFFFu : ~(RedMask | BlueMask);
        pixels[x] = (pixels[x] & kept) | (m << 16) | m;
    }
}

void DrawSzakadOverlay() {
    Pixel* w = Buffers.WorkBuffer;
    for (int y = 0; y < WorkHeight; ++y)
        LayOverlayRow(w + y * WorkWidth,
                      ImageSetup.SzakadPicture + (WorkHeight - 1 - y) * WorkWidth);
}

std::int32_t GreetingsTop(std::int32_t t) {
    return RoundToInt32((GreetingsStartT - t) / 3.0 + 320);
}

std::uint32_t GreetingShade(std::uint32_t c, std::uint32_t g) {
    // n = c (255 - g) is an integer: n / 255 lies k / 255 (k = n mod 255) above an integer,
    // never at a half, and rounds up exactly when k >= 128, which adding 127 before the
    // integer division gives.
    return (c * (255 - g) + 127) / 255;
}

void DrawGreetings(std::int32_t t) {
    const std::int32_t s = GreetingsTop(t);
    const std::uint8_t* picture = ImageSetup.GreetzPicture;
    Pixel* w = Buffers.WorkBuffer;
    for (int j = 0; j < GreetzRows; ++j) {
        const std::int32_t r = s + j;
        if (r < 0 || r >= WorkHeight) continue;
        const std::uint8_t* row = picture + (GreetzRows - 1 - j) * GreetzColumns;
        for (int i = 0; i < GreetzColumns; ++i) {
            const Pixel g = row[i];
            Pixel& p = w[r * WorkWidth + GreetingsLeft + i];
            const Pixel red = GreetingShade(Red(p), g);
            const Pixel blue = GreetingShade(Blue(p), g);
            p = (p & 0xFF000000u) | (red << 16) | (g << 8) | blue;
        }
    }
}

std::int32_t DotWaveColumn(std::int32_t t, int y, int k) {
    const double a = (t + 1.3 * y) * RadiansPerDegreePi10 / 1.5;
    return 10 * k + RoundToInt32(230 + 30 * std::sin(a));
}

void DrawDotWaves(std::int32_t t) {
    Pixel* w = Buffers.WorkBuffer;
    for (int y = 0; y < WorkHeight; ++y)
        for (int k = 0; k < DotWaves; ++k) {
            const std::int32_t x = DotWaveColumn(t, y, k);
            if (x >= WorkWidth) continue;
            w[y * WorkWidth + x] |= RedMask;
            w[y * WorkWidth + x - DotBlueOffset] |= BlueMask;
        }
}

void SceneCheckerCube() {
    const std::int32_t t = DemoClock.DemoTime;
    ResetMeshVertices(HoleCubeMesh);
    ResetMeshVertices(CheckerMeshA);
    ResetMeshVertices(CheckerMeshB);
    const TurnZYXRecord tumble = MakeTurnZYX(t / 3.0, t / 3.0, t / 3.0);
    Vector3* cube = HoleCubeMesh.WorkVertices;
    for (int v = 0; v < HoleCubeMesh.VertexCount; ++v)
        cube[v].z += CubeDepth;
    ApplyTurnZYXToArray(cube, cube, HoleCubeMesh.VertexCount, tumble);
    for (int v = 0; v < HoleCubeMesh.VertexCount; ++v)
        cube[v].z -= CubeDepth;
    TurnAboutViewAxis(CheckerMeshA, -t / 5.0);
    TurnAboutViewAxis(CheckerMeshB, t / 8.0);

    DrawAnaglyphFrame(
        [](AnaglyphPass pass) {
            if (pass == AnaglyphPassA)
                DrawEye(0.3f, 0.2f, -3); // over the picture at entry
            else
                DrawEye(-0.3f, -0.2f, 3);
        },
        ComposeRedCyan);

    DrawSzakadOverlay();
    DrawGreetings(t);
    DrawDotWaves(t);
}
