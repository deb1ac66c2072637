// globe.cpp - star sphere and globe: the two star-sphere meshes, the additive star point,
// and the spinning, tilted earth in red/blue stereo.
//
// Units: positions in model units (the sphere's radius is 256), angles in degrees,
// DemoTimeFine at 1600 units per second (the globe turns one degree per 100 units).
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "engine3d/renderer.h"
#include "images/imagesetup.h"
#include "images/textures.h"
#include "scenes/globe.h"
#include "scenes/scenes.h"
#include "scenes/stars.h"
#include "scenes/stereo.h"
#include "toolkit2d/anaglyph.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/democlock.h"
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
    DrawStereoPass(mesh, shift);
    CopyWorkToScratch();
    SceneSettings.EyeOffset.x = static_cast<float>(separation);
    SetSceneCamera();
    DrawStereoPass(mesh, shift);
    ComposeRedIntoBlue();
    FinishAnaglyphFrame();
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

Mesh GlobeMesh;

namespace {

struct GlobeLight {
    double X, Y, Z;
    std::uint8_t Level; // red = green = blue
    std::uint8_t Enabled;
};

constexpr GlobeLight GlobeLights[] = {
    {-1, -1, 1, 255, 0}, {1, 1, 0, 255, 1}, {1, 0, 0, 64, 1},
    {-1, 0, 0, 64, 1},   {0, 1, 0, 64, 1},  {0, -1, 0, 64, 1},
};

void SetCornerUV(Face& face, int corner, int u, int v) {
    face.CornerUV[corner][0] = static_cast<std::uint8_t>(u);
    face.CornerUV[corner][1] = static_cast<std::uint8_t>(v);
}

} // namespace

void SetUpGlobe() {
    Mesh& globe = GlobeMesh;
    CreateMesh(globe, ShadingSmooth, 1);
    for (int i = 0; i < GlobeRings; ++i) {
        for (int j = 0; j < GlobeColumns; ++j) {
            const double r = std::sqrt(7.5 * 7.5 - (i - 7.5) * (i - 7.5));
            const double a = j * RadiansPerDegree * 360 / 15;
            AddVertex(globe, std::sin(a) * r, i - 7.5, std::cos(a) * r);
            Vector3& base = globe.BaseVertices[globe.VertexCount - 1];
            base.x = static_cast<float>(base.x / 7.5 * GlobeRadius);
            base.y = static_cast<float>(base.y / 7.5 * GlobeRadius);
            base.z = static_cast<float>(base.z / 7.5 * GlobeRadius);
        }
    }
    for (int b = 0; b < GlobeRings - 1; ++b) {
        for (int c = 0; c < GlobeColumns - 1; ++c) {
            const int low = GlobeColumns * b + c;
            const int high = GlobeColumns * (b + 1) + c;
            AddFace(globe, static_cast<std::int16_t>(low), static_cast<std::int16_t>(high),
                    static_cast<std::int16_t>(high + 1));
            AddFace(globe, static_cast<std::int16_t>(low), static_cast<std::int16_t>(low + 1),
                    static_cast<std::int16_t>(high + 1));
        }
    }
    MapTexturePlanar(globe, Textures.TextureSlots[GlobeEarthSlot], 1, 1.0, 1.0);
    for (int b = 0; b < GlobeRings - 1; ++b) {
        for (int c = 0; c < GlobeColumns - 1; ++c) {
            Face& first = globe.Faces[30 * b + 2 * c];
            SetCornerUV(first, 0, 17 * c, 17 * b);
            SetCornerUV(first, 1, 17 * c, 17 * (b + 1));
            SetCornerUV(first, 2, 17 * (c + 1), 17 * (b + 1));
            Face& second = globe.Faces[30 * b + 2 * c + 1];
            SetCornerUV(second, 0, 17 * c, 17 * b);
            SetCornerUV(second, 1, 17 * (c + 1), 17 * b);
            SetCornerUV(second, 2, 17 * (c + 1), 17 * (b + 1));
        }
    }
    for (const GlobeLight& light : GlobeLights)
        AddLight(globe, light.X, light.Y, light.Z, light.Level, light.Level, light.Level,
                 LightDirectional, light.Enabled);
    for (int v = 0; v < globe.VertexCount; ++v) {
        Vector3 normal = globe.BaseVertices[v];
        NormalizeVector(normal);
        globe.VertexNormals[v] = normal;
    }
    LightMesh(globe);
}
