// starbox.cpp - star wipe and star stream over the star box (stars.h): a flat box of random
// points in front of the camera, wiped in from the star sphere behind a green cross, then streaming
// towards the viewer with one eye in blue and the other in red.
//
// Units: box positions in model units (x, y in -500..500, z 30..285 when built); the wipe
// position w in WorkBuffer columns, a real number; t in DemoTime units from the window's
// start (4500 for the wipe, 5500 for the stream).
#include <limits>

#include "engine3d/camera.h"
#include "engine3d/normals.h"
#include "engine3d/projection.h"
#include "images/imagesetup.h"
#include "images/textures.h"
#include "scenes/globemesh.h"
#include "scenes/scenes.h"
#include "scenes/stars.h"
#include "scenes/stereo.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/democlock.h"
#include "toolkit2d/rounding.h"

namespace {

constexpr float StarStreamNearZ = 30;      // drawn only beyond it; below it a point restarts
constexpr float StarStreamRestart = 255;   // added to the drawn point's z
constexpr float StarStreamReference = 256; // added to its reference depth (StarSphereA)
constexpr int WipeSteps = 200;             // t = 1..200 moves the cross across the picture
constexpr double WipeViewScale = 1.1;
constexpr double WipeSphereViewScale = 0.3;
constexpr double StarBoxEyeZ = -1.5;
constexpr Pixel GreenByte = 0x0000FF00u;

constexpr double Infinity = std::numeric_limits<double>::infinity();

} // namespace

// The star sphere stays right of the wipe position w, the box appears left of it; a green
// cross marks the wipe's column and row.
void SceneStarWipe() {
    const int t = DemoClock.DemoTime - 4500;
    const double w = static_cast<double>(t) / WipeSteps * 319;
    Pixel* venus = Textures.TextureSlots[VenusmapTextureSlot];
    for (int f = 0; f < GlobeMesh.FaceCount; ++f)
        GlobeMesh.Faces[f].Texture = venus;

    SceneSettings.EyeSeparation = 0.3;
    Camera.ViewScaleX = WipeSphereViewScale;
    Camera.ViewScaleY = WipeSphereViewScale;
    AimOpeningCamera(0, -3);
    SpinAndProjectStarSphereA();
    DrawStarSphereA(w);

    Camera.ViewScaleX = WipeViewScale;
    Camera.ViewScaleY = WipeViewScale;
    AimOpeningCamera(0, StarBoxEyeZ);
    ResetMeshVertices(StarBox);
    ProjectMesh(StarBox);
    DrawStarBox(StarRedBlue, -Infinity, w);

    const int crossX = RoundToInt32(static_cast<double>(t) * 319 / WipeSteps);
    const int crossY = RoundToInt32(static_cast<double>(t) * 199 / WipeSteps);
    Pixel* work = Buffers.WorkBuffer;
    if (crossX >= 0 && crossX < WorkWidth)
        for (int y = 0; y < WorkHeight; ++y)
            work[y * WorkWidth + crossX] |= GreenByte;
    if (crossY >= 0 && crossY < WorkHeight)
        for (int x = 0; x < WorkWidth; ++x)
            work[crossY * WorkWidth + x] |= GreenByte;
}

// Each point approaches by t x MotionRate from its reference depth (StarSphereA's base z)
// and starts again 255 units further away when it reaches z = 30; the reference moves by
// 256, one unit more. The eye at -EyeSeparation is drawn in blue, the one at + in red,
// straight into WorkBuffer; the view scales and EyeSeparation are those left standing.
void SceneStarStream() {
    const double t = DemoClock.DemoTime - 5500;
    const double advance = t * SceneSettings.MotionRate;
    for (int v = 0; v < StarBox.VertexCount; ++v) {
        float& z = StarBox.BaseVertices[v].z;
        float& reference = StarSphereA.BaseVertices[v].z;
        z = static_cast<float>(reference - advance);
        if (z < StarStreamNearZ) {
            z += StarStreamRestart;
            reference += StarStreamReference;
        }
    }
    const double separation = SceneSettings.EyeSeparation;
    AimOpeningCamera(-separation, StarBoxEyeZ);
    ResetMeshVertices(StarBox);
    ProjectMesh(StarBox);
    DrawStarBox(StarBlue, StarStreamNearZ, Infinity);
    AimOpeningCamera(separation, StarBoxEyeZ);
    ProjectMesh(StarBox);
    DrawStarBox(StarRed, StarStreamNearZ, Infinity);
}
