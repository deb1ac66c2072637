// fighter.cpp - fighter fly-by: the lit craft tumbles across the picture in red/blue stereo,
// drawn over everything already in the frame.
//
// t = DemoTime - 3060 (0..640 in the window). Angles in degrees: the craft turns about X
// from 70 down to 6 degrees while its centre moves from (-18, -18, 0) to (46, 46, -32).
#include <algorithm>

#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "engine3d/rotations.h"
#include "scenes/scenes.h"
#include "scenes/stereo.h"
#include "toolkit2d/anaglyph.h"
#include "toolkit2d/democlock.h"

Mesh FighterMesh;

namespace {

constexpr double FighterEyeSeparation = 0.5;
constexpr double FighterEyeZ = -7;

// out[0 .. count - 1] := in turned: the fixed part of the craft's turn, then its tumble about
// X by a degrees (RotateZ 180, RotateX a, RotateZ 20, RotateY 20 about the origin).
void TurnFighter(Vector3* out, const Vector3* in, int count, double a) {
    RotateZToArray(out, in, count, CachedSineCosine(180));
    RotateXToArray(out, out, count, CachedSineCosine(a));
    RotateZToArray(out, out, count, CachedSineCosine(20));
    RotateYToArray(out, out, count, CachedSineCosine(20));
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
    const int count = std::max<int>(craft.VertexCount, 0);
    std::copy(craft.BaseVertexNormals, craft.BaseVertexNormals + count, craft.VertexNormals);
    TurnFighter(craft.VertexNormals, craft.VertexNormals, count, a);
    TurnFighter(craft.WorkVertices, craft.BaseVertices, count, a);
    for (int v = 0; v < count; ++v) {
        // The offsets are reals: the sums are made in double, then stored as floats.
        Vector3& work = craft.WorkVertices[v];
        work.x = static_cast<float>(double(work.x) - 18 + t / 10);
        work.y = static_cast<float>(double(work.y) - 18 + t / 10);
        work.z = static_cast<float>(double(work.z) - t / 20);
    }
    LightMesh(craft);
    RenderOpeningStereo(craft, FighterEyeZ, nullptr);
}
