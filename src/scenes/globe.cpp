// globe.cpp - star sphere and globe: the star sphere alone, then the spinning, tilted earth
// in red/blue stereo in front of it.
//
// Units: positions in model units (the sphere's radius is 256), angles in degrees,
// DemoTimeFine at 1600 units per second (the globe turns one degree per 100 units).
#include <limits>

#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "engine3d/renderer.h"
#include "engine3d/rotations.h"
#include "images/imagesetup.h"
#include "images/textures.h"
#include "scenes/globemesh.h"
#include "scenes/scenes.h"
#include "scenes/stars.h"
#include "scenes/stereo.h"
#include "toolkit2d/democlock.h"

namespace {

constexpr double GlobeTilt = -23.5; // degrees about Z, like the earth's axis
constexpr double GlobeOffset = 18;  // moved by (-18, -18) off the centre of the view
constexpr double StarfieldViewScale = 0.3;
constexpr double StarfieldEyeSeparation = 0.3;

} // namespace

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
    const TurnZYXRecord spinTurn = SpinAnglesTurn();
    const int count = globe.VertexCount;
    Vector3* work = globe.WorkVertices;
    RotateYToArray(work, globe.BaseVertices, count, CachedSineCosine(spin));
    RotateZToArray(work, work, count, CachedSineCosine(GlobeTilt));
    for (int v = 0; v < count; ++v) {
        Vector3 normal = work[v];
        normal.flag = globe.BaseVertices[v].flag;
        NormalizeVectorExtended(normal);
        globe.VertexNormals[v] = normal;
        work[v].x = static_cast<float>(work[v].x - GlobeOffset);
        work[v].y = static_cast<float>(work[v].y - GlobeOffset);
    }
    ApplyTurnZYXToArray(work, work, count, spinTurn);
    LightMesh(globe);
    RenderOpeningStereo(globe, -3, nullptr);
}
