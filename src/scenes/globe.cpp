// globe.cpp - star sphere and globe: the star sphere alone, then the spinning, tilted earth
// in red/blue stereo in front of it.
//
// Units: positions in model units (the sphere's radius is 256), angles in degrees,
// DemoTimeFine at 1600 units per second (the globe turns one degree per 100 units).
#include <limits>

#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "engine3d/renderer.h"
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
    for (int v = 0; v < globe.VertexCount; ++v) {
        Vector3 p = globe.BaseVertices[v];
        RotateY(p, p, Camera.OriginVector, spin);
        RotateZ(p, p, Camera.OriginVector, GlobeTilt);
        Vector3& work = globe.WorkVertices[v];
        work.x = p.x;
        work.y = p.y;
        work.z = p.z;
        NormalizeVectorExtended(p);
        globe.VertexNormals[v] = p;
        work.x = static_cast<float>(work.x - GlobeOffset);
        work.y = static_cast<float>(work.y - GlobeOffset);
        ApplyTurnZYX(work, work, spinTurn);
    }
    LightMesh(globe);
    RenderOpeningStereo(globe, -3, nullptr);
}
