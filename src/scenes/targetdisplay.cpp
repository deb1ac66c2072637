// targetdisplay.cpp - target display over the star box: a green target marker in the
// middle of the picture, a bar and a diagonal, pointer lines that slide in from the lower
// right with the spinning venus globe in red/blue stereo, then slide out while the marker
// fades; the green channel is blurred at the end of every frame.
//
// t = DemoTime - 4700 (1..800 in the window; 0 is accepted). Green levels are bytes; the
// slide d runs 0..100 pixels along the diagonal, d = 100 sin(u x 0.9 degrees).
#include <cmath>
#include <limits>

#include "engine3d/camera.h"
#include "engine3d/fixedmath.h"
#include "engine3d/lighting.h"
#include "engine3d/normals.h"
#include "engine3d/projection.h"
#include "engine3d/rotations.h"
#include "images/imagesetup.h"
#include "images/textures.h"
#include "scenes/globemesh.h"
#include "scenes/scenes.h"
#include "scenes/stars.h"
#include "scenes/stereo.h"
#include "toolkit2d/angles.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/democlock.h"
#include "toolkit2d/rounding.h"

namespace {

constexpr int TargetSide = 30;  // TargetImage is 30x30
constexpr int MarkerLeft = 145; // marker columns 145..174
constexpr int MarkerTop = 85;   // marker rows 85..114
constexpr int BarLeft = 168;
constexpr int BarRow = 100;
constexpr int DiagonalLeft = 201;
constexpr int DiagonalTop = 100;
constexpr Pixel PointerColour = 0x0000FF00u; // green 255, alpha 0 (nearest depth)
constexpr double TargetEyeSeparation = 0.3;
constexpr double TargetViewScale = 1.1;
constexpr double GlobeEyeZ = -3;

void SetGreen(int x, int y, int g) {
    Pixel& p = Buffers.WorkBuffer[y * WorkWidth + x];
    p = (p & 0xFFFF00FFu) | (static_cast<Pixel>(g & 0xFF) << 8);
}

// Green of the marker's pixels := round(image byte x f / 100).
void Marker(double f) {
    for (int y = 0; y < TargetSide; ++y)
        for (int x = 0; x < TargetSide; ++x)
            SetGreen(MarkerLeft + x, MarkerTop + y,
                     FastRoundToInt32(Textures.TargetImage[y * TargetSide + x] * f / 100));
}

void Bar(int n, int g) {
    for (int x = BarLeft; x <= BarLeft + n; ++x)
        SetGreen(x, BarRow, g);
}

// Each pixel of the diagonal is written four times: m = 100 gives 26 pixels.
void Diagonal(int m, int g) {
    for (int i = 0; i <= m; ++i)
        SetGreen(DiagonalLeft + i / 4, DiagonalTop + i / 4, g);
}

std::int16_t At(double base, double d) {
    return static_cast<std::int16_t>(RoundToInt32(base - d));
}

void Pointers(double d) {
    Pixel* work = Buffers.WorkBuffer;
    DrawLine(At(296, d), At(255, d), At(356, d), At(195, d), PointerColour, work);
    DrawLine(At(296, d), At(255, d), At(296, d), At(299, d), PointerColour, work);
    DrawLine(At(356, d), At(195, d), At(419, d), At(195, d), PointerColour, work);
}

void GlobeStereo(double d) {
    const ScreenShift shift{210, 160, d};
    RenderOpeningStereo(GlobeMesh, GlobeEyeZ, &shift);
}

// d = 100 sin(u x K x 90 / 100).
double Slide(int u) {
    return 100 * std::sin(u * RadiansPerDegree16Digits * 90 / 100);
}

} // namespace

void SceneTargetDisplay() {
    const int time = DemoClock.DemoTime;
    const int t = time - 4700;
    for (int v = 0; v < StarCount; ++v)
        StarSphereA.BaseVertices[v] = StarBox.BaseVertices[v];
    GlobeMesh.Lights[0].Enabled = 1;
    SceneSettings.EyeSeparation = TargetEyeSeparation;
    Camera.ViewScaleX = TargetViewScale;
    Camera.ViewScaleY = TargetViewScale;
    const int count = GlobeMesh.VertexCount;
    RotateYToArray(GlobeMesh.WorkVertices, GlobeMesh.BaseVertices, count, CachedSineCosine(time));
    for (int v = 0; v < count; ++v) {
        Vector3 normal = GlobeMesh.WorkVertices[v];
        NormalizeVectorExtended(normal);
        GlobeMesh.VertexNormals[v] = normal;
    }
    LightMesh(GlobeMesh);
    AimOpeningCamera(-SceneSettings.EyeSeparation, -1.5);
    ResetMeshVertices(StarBox);
    ProjectMesh(StarBox);
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    DrawStarBox(StarRedBlue, -Infinity, Infinity);

    if (t >= 0 && t <= 100) {
        Marker(t);
    } else if (t > 100 && t <= 200) {
        Bar((t - 100) / 3, 255);
    } else if (t > 200 && t <= 300) {
        const int u = t - 200;
        const double d = Slide(u);
        Diagonal(u, 255);
        Pointers(d);
        GlobeStereo(d);
    } else if (t >= 600 && t <= 699) {
        const double d = Slide(300 - t);
        Diagonal(100, 255);
        Pointers(d);
        GlobeStereo(d);
    } else if (t >= 700 && t <= 800) {
        const int f = 800 - t;
        const int g = RoundToInt32(255.0 * f / 100);
        Marker(f);
        Bar(33, g);
        Diagonal(100, g);
    }
    if (t > 100 && t < 700) Marker(100);
    if (t > 200 && t < 700) Bar(33, 255);
    if (t > 300 && t < 600) {
        Diagonal(100, 255);
        Pointers(100);
        GlobeStereo(100);
    }
    BlurGreen(Buffers.WorkBuffer);
}
