// globe.cpp - star sphere and globe: the two star-sphere meshes, the additive star point,
// and the spinning, tilted earth in red/blue stereo.
//
// Units: positions in model units (the sphere's radius is 256), angles in degrees,
// DemoTimeFine at 1600 units per second (the globe turns one degree per 100 units).
#include <algorithm>
#include <limits>

#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "engine3d/renderer.h"
#include "images/imagesetup.h"
#include "scenes/scenes.h"
#include "scenes/stars.h"
#include "shell/music.h"
#include "toolkit2d/anaglyph.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/rounding.h"

Mesh StarSphereA;
Mesh StarSphereB;

namespace {

constexpr double GlobeTilt = -23.5;    // degrees about Z, like the earth's axis
constexpr double GlobeOffset = 18;     // moved by (-18, -18) off the centre of the view
constexpr float StarNearestViewZ = 30; // stars at view z <= 30 are not drawn
constexpr double StarfieldViewScale = 0.3;
constexpr double StarfieldEyeSeparation = 0.3;

void BuildStarSphere(Mesh& sphere) {
    CreateMesh(sphere, ShadingSmooth, 1);
    SceneSettingsRecord& s = SceneSettings;
    for (int i = 0; i < StarCount; ++i) {
        s.SpinAngleX = static_cast<float>(RandomBelow(361));
        s.SpinAngleY = static_cast<float>(RandomBelow(361));
        s.SpinAngleZ = static_cast<float>(RandomBelow(361));
        const std::uint32_t brightness = RandomBelow(256);
        AddVertex(sphere, StarSphereRadius, 0, 0);
        Vector3& base = sphere.BaseVertices[i];
        TurnBySpinAngles(base, base);
        sphere.VertexNormals[i] = Vector3{static_cast<float>(brightness), 0, 0, 0};
    }
}

void ShiftScreenPoints(Mesh& mesh, const ScreenShift& shift) {
    const int count = mesh.VertexCount + mesh.ClipVertexCount;
    for (int i = 0; i < count; ++i) {
        ScreenPoint& p = mesh.ScreenPoints[i];
        p.x = RoundToInt32((p.x + shift.BaseX) - shift.D);
        p.y = RoundToInt32((p.y + shift.BaseY) - shift.D);
    }
}

void DrawStereoPass(Mesh& mesh, const ScreenShift* shift) {
    ProjectMesh(mesh);
    if (shift) ShiftScreenPoints(mesh, *shift);
    RenderMesh(mesh);
}

} // namespace

void AddStarPoint(std::int32_t x, std::int32_t y, std::int32_t k, std::uint8_t colours) {
    if (x < 0 || x >= WorkWidth || y < 0 || y >= WorkHeight) return;
    const Pixel add = static_cast<Pixel>(std::clamp(k, 0, 255));
    Pixel& p = Buffers.WorkBuffer[y * WorkWidth + x];
    Pixel out = (p & 0x00FFFFFFu) | 0xFF000000u;
    if (colours & StarRed) {
        const Pixel red = SaturatingAddTable[((out >> 16) & 0xFF) * 256 + add];
        out = (out & 0xFF00FFFFu) | (red << 16);
    }
    if (colours & StarBlue) {
        const Pixel blue = SaturatingAddTable[(out & 0xFF) * 256 + add];
        out = (out & 0xFFFFFF00u) | blue;
    }
    p = out;
}

void TurnBySpinAngles(Vector3& out, const Vector3& in) {
    const SceneSettingsRecord& s = SceneSettings;
    RotateZ(out, in, Camera.OriginVector, s.SpinAngleZ);
    RotateY(out, out, Camera.OriginVector, s.SpinAngleY);
    RotateX(out, out, Camera.OriginVector, s.SpinAngleX);
}

void SpinAndProjectStarSphereA() {
    for (int v = 0; v < StarSphereA.VertexCount; ++v)
        TurnBySpinAngles(StarSphereA.WorkVertices[v], StarSphereA.BaseVertices[v]);
    ProjectMesh(StarSphereA);
}

void DrawStarSphereA(double leftEdge) {
    for (int v = 0; v < StarSphereA.VertexCount; ++v) {
        const ScreenPoint& p = StarSphereA.ScreenPoints[v];
        if (StarSphereA.ViewVertices[v].z <= StarNearestViewZ || !(p.x > leftEdge)) continue;
        AddStarPoint(p.x, p.y, 255 - static_cast<std::int32_t>(StarSphereA.VertexNormals[v].x),
                     StarRedBlue);
    }
}

void AimOpeningCamera(double eyeX, double eyeZ) {
    AimSceneCamera(Vector3{0, 0, 10, 0}, Vector3{0, 0, 0, 0}, Vector3{0, -1, 0, 0},
                   Vector3{static_cast<float>(eyeX), 0, static_cast<float>(eyeZ), 0});
}

void RenderOpeningStereo(Mesh& mesh, double eyeZ, const ScreenShift* shift) {
    const double separation = SceneSettings.EyeSeparation;
    AimOpeningCamera(-separation, eyeZ);
    DrawAnaglyphFrame([&](AnaglyphPass pass) {
        if (pass == AnaglyphPassB) {
            SceneSettings.EyeOffset.x = static_cast<float>(separation);
            SetSceneCamera();
        }
        DrawStereoPass(mesh, shift);
    });
}

void SetUpStarSpheres() {
    BuildStarSphere(StarSphereA);
    BuildStarSphere(StarSphereB);
}

// The star sphere, drawn once for both eyes (no eye offset in x) in red and blue.
void SceneStarfield() {
    SceneSettings.EyeSeparation = StarfieldEyeSeparation;
    Camera.ViewScaleX = StarfieldViewScale;
    Camera.ViewScaleY = StarfieldViewScale;
    AimOpeningCamera(0, -3);
    SpinAndProjectStarSphereA();
    DrawStarSphereA(-std::numeric_limits<double>::infinity());
}

// The globe spins on its tilted axis, set off the centre, and turns with the star sphere.
void SceneGlobe() {
    Camera.ViewScaleX = StarfieldViewScale;
    Camera.ViewScaleY = StarfieldViewScale;
    SceneSettings.EyeSeparation = StarfieldEyeSeparation;
    const double spin = DemoClock.DemoTimeFine / 100;
    Mesh& globe = GlobeMesh;
    for (int v = 0; v < globe.VertexCount; ++v) {
        Vector3 p = globe.BaseVertices[v];
        RotateY(p, p, Camera.OriginVector, spin);
        RotateZ(p, p, Camera.OriginVector, GlobeTilt);
        Vector3& work = globe.WorkVertices[v];
        work.x = p.x;
        work.y = p.y;
        work.z = p.z;
        NormalizeVector(p);
        globe.VertexNormals[v] = p;
        work.x = static_cast<float>(work.x - GlobeOffset);
        work.y = static_cast<float>(work.y - GlobeOffset);
        TurnBySpinAngles(work, work);
    }
    LightMesh(globe);
    RenderOpeningStereo(globe, -3, nullptr);
}
