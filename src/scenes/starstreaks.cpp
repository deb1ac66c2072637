// starstreaks.cpp - stereo star streaks and star object.
//
// Streaks fly towards +z at 7 units per DemoTime unit and turn about the view axis at one
// degree per unit; a streak's red level is round((z + 1000) / 4), 0..242, so far streaks
// are dark. The star object spins one degree per DemoTime unit about its own centre.
#include "scenes/starstreaks.h"

#include <algorithm>

#include "engine3d/asereader.h"
#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "engine3d/normals.h"
#include "engine3d/projection.h"
#include "engine3d/renderer.h"
#include "engine3d/rotations.h"
#include "images/textures.h"
#include "scenes/scenes.h"
#include "scenes/stereo.h"
#include "toolkit2d/anaglyph.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/democlock.h"
#include "toolkit2d/rounding.h"

Mesh StarStreakMesh;
Mesh StarMesh;

namespace {

constexpr int StreakTimeBase = 8340;   // t = DemoTime - 8340
constexpr float StreakSpeed = 7;       // z units per DemoTime unit
constexpr float StreakWrap = 1000;     // the depth of the field
constexpr float StreakNearestZ = -30;  // ends nearer than this are not drawn
constexpr float StarObjectDepth = 300; // the object's centre is at z = -300

// One eye's streaks, from the current screen points.
void DrawStreaks() {
    const Vector3* work = StarStreakMesh.WorkVertices;
    const ScreenPoint* points = StarStreakMesh.ScreenPoints;
    for (int i = 0; i < StarStreakCount; ++i) {
        const float z = work[2 * i].z;
        if (!(z < StreakNearestZ)) continue;
        const Pixel c = static_cast<Pixel>(RoundToInt32((z + 1000.0) / 4.0));
        // Streaks in front of z = -30 project within about +-10300 pixels, inside 16 bits.
        DrawLine(static_cast<std::int16_t>(points[2 * i].x),
                 static_cast<std::int16_t>(points[2 * i].y),
                 static_cast<std::int16_t>(points[2 * i + 1].x),
                 static_cast<std::int16_t>(points[2 * i + 1].y), c << 16, Buffers.WorkBuffer);
    }
}

// ProjectMesh, then the screen points (clip vertices included) moved to the lower left.
void ProjectStarObject() {
    ProjectMesh(StarMesh);
    const int count = StarMesh.VertexCount + StarMesh.ClipVertexCount;
    for (int v = 0; v < count; ++v) {
        StarMesh.ScreenPoints[v].x += StarObjectShiftX;
        StarMesh.ScreenPoints[v].y += StarObjectShiftY;
    }
}

} // namespace

float StreakDepth(float baseZ, int t) {
    float z = static_cast<float>(baseZ + static_cast<double>(StreakSpeed) * t);
    while (z > 0)
        z -= StreakWrap;
    return z;
}

void SetUpStarStreaks() {
    CreateMesh(StarStreakMesh, ShadingNone, 1);
    for (int i = 0; i < StarStreakCount; ++i) {
        const int x = static_cast<int>(RandomBelow(1001)) - 500;
        const int y = static_cast<int>(RandomBelow(1001)) - 500;
        const int z = -static_cast<int>(RandomBelow(1001));
        AddVertex(StarStreakMesh, x, y, z);
        if (RandomBelow(2) == 0)
            AddVertex(StarStreakMesh, x + static_cast<int>(RandomBelow(500)), y, z);
        else
            AddVertex(StarStreakMesh, x, y + static_cast<int>(RandomBelow(500)), z);
    }
}

void SceneStarStreaks() {
    SceneSettingsRecord& s = SceneSettings;
    const int t = DemoClock.DemoTime - StreakTimeBase;
    s.EyeSeparation = 6;
    Camera.ViewScaleX = 0.02;
    Camera.ViewScaleY = 0.02;
    AimSceneCamera({0, 0, 10, 0}, {0, 0, 0, 0}, {0, -1, 0, 0},
                   {static_cast<float>(-s.EyeSeparation), 0, -0.3f, 0});

    ResetMeshVertices(StarStreakMesh);
    Vector3* work = StarStreakMesh.WorkVertices;
    const int count = StarStreakMesh.VertexCount;
    for (int v = 0; v < count; ++v)
        work[v].z = StreakDepth(StarStreakMesh.BaseVertices[v].z, t);
    RotateZToArray(work, work, count, CachedSineCosine(t));
    DrawAnaglyphFrame([&](AnaglyphPass pass) {
        if (pass == AnaglyphPassB) {
            s.EyeOffset.x = -s.EyeOffset.x;
            SetSceneCamera();
        }
        ProjectMesh(StarStreakMesh);
        DrawStreaks();
    });
}

void SetUpStarObject() {
    ReadAseGeometry("data\\3d\\csillag.ase", StarMesh);
    StarMesh.ShadingMode = ShadingSmooth;
    MapTexturePlanar(StarMesh, Textures.TextureSlots[LogotexTextureSlot], 1, 1, 1);
    ComputeMeshNormals(StarMesh);
    for (int v = 0; v < StarMesh.VertexCount; ++v)
        StarMesh.BaseVertexNormals[v] = StarMesh.VertexNormals[v];
    AddLight(StarMesh, 1, -1, -1, 255, 255, 255, LightDirectional, 1);
    LightMesh(StarMesh);
}

void SceneStarObject() {
    SceneSettingsRecord& s = SceneSettings;
    const double angle = DemoClock.DemoTime; // degrees: T itself
    ResetMeshVertices(StarMesh);
    // RotateX 20, RotateY angle, RotateZ 50 of the normals and of the vertices about the
    // object's centre.
    const int count = std::max<int>(StarMesh.VertexCount, 0);
    Vector3* normals = StarMesh.VertexNormals;
    Vector3* work = StarMesh.WorkVertices;
    std::copy(StarMesh.BaseVertexNormals, StarMesh.BaseVertexNormals + count, normals);
    for (int v = 0; v < count; ++v)
        work[v].z += StarObjectDepth;
    for (Vector3* turned : {normals, work}) {
        RotateXToArray(turned, turned, count, CachedSineCosine(20));
        RotateYToArray(turned, turned, count, CachedSineCosine(angle));
        RotateZToArray(turned, turned, count, CachedSineCosine(50));
    }
    for (int v = 0; v < count; ++v)
        work[v].z -= StarObjectDepth;
    LightMesh(StarMesh);

    Camera.ViewScaleX = 0.1;
    Camera.ViewScaleY = 0.1;
    AimSceneCamera({0, 0, 1, 0}, {0, 0, 0, 0}, {0, -1, 0, 0}, {-3, 0, -2, 0});
    DrawAnaglyphFrame(
        [&](AnaglyphPass pass) { // pass A over the streaks
            if (pass == AnaglyphPassB) {
                s.EyeOffset.x = 3;
                SetSceneCamera();
            }
            ProjectStarObject();
            RenderMesh(StarMesh);
        },
        ComposeMaskedRedIntoBlue);
    ResetDepth();
}
