// fighter.cpp - fighter fly-by: the lit craft tumbles across the picture in red/blue stereo,
// drawn over everything already in the frame.
//
// t = DemoTime - 3060 (0..640 in the window). Angles in degrees: the craft turns about X
// from 70 down to 6 degrees while its centre moves from (-18, -18, 0) to (46, 46, -32).
#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "scenes/scenes.h"
#include "scenes/stereo.h"
#include "toolkit2d/anaglyph.h"
#include "toolkit2d/democlock.h"

Mesh FighterMesh;

namespace {

constexpr double FighterEyeSeparation = 0.5;
constexpr double FighterEyeZ = -7;

// The fixed part of the craft's turn, then its tumble about X by a degrees.
void TurnFighter(Vector3& v, double a) {
    const Vector3& o = Camera.OriginVector;
    RotateZ(v, v, o, 180);
    RotateX(v, v, o, a);
    RotateZ(v, v, o, 20);
    RotateY(v, v, o, 20);
}

} // namespace

void SceneFighter() {
    const double t = DemoClock.DemoTime - 3060;
    ResetDepth();
    SceneSettings.EyeSeparation = FighterEyeSeparation;
    Camera.ViewScaleX = 1;
    Camera.ViewScaleY = 1;
    const double a = 70 - t / 10;
    Mesh& craft = FighterMesh;
    for (int v = 0; v < craft.VertexCount; ++v) {
        Vector3 p = craft.BaseVertices[v];
        TurnFighter(p, a);
        Vector3 n = craft.BaseVertexNormals[v];
        TurnFighter(n, a);
        craft.VertexNormals[v] = n;
        // The offsets are reals: the sums are made in double, then stored as floats.
        Vector3& work = craft.WorkVertices[v];
        work.x = static_cast<float>(double(p.x) - 18 + t / 10);
        work.y = static_cast<float>(double(p.y) - 18 + t / 10);
        work.z = static_cast<float>(double(p.z) - t / 20);
    }
    LightMesh(craft);
    RenderOpeningStereo(craft, FighterEyeZ, nullptr);
}
