// roomorbit.cpp - camera orbit through the first room.
#include "scenes/roomorbit.h"

#include "engine3d/asereader.h"
#include "engine3d/camera.h"
#include "engine3d/lighting.h"
#include "engine3d/normals.h"
#include "engine3d/rotations.h"
#include "images/textures.h"
#include "scenes/scenelights.h"
#include "scenes/scenes.h"
#include "scenes/stereo.h"
#include "toolkit2d/democlock.h"

// Set-up builds a room that stays still about the origin and lights it once. Each frame then only
// moves the camera, whose position depends on DemoTime alone, and draws the mesh for both eyes.
Mesh RoomMeshA;

namespace {
constexpr float RoomEye = 1.5f; // eye x, -1.5 in pass A and +1.5 in pass B
} // namespace

void SetUpRoomOrbit() {
    ReadAseMesh("data\\3d\\belso2.ase", RoomMeshA, 1, 1);
    // The camera's target and the point light are at the origin, so the room must be brought back
    // there.
    CentreMesh(RoomMeshA);
    ResetMeshVertices(RoomMeshA);
    RoomMeshA.ShadingMode = ShadingSmooth;
    AddRoomLights(RoomMeshA);
    MapTexturePlanar(RoomMeshA, Textures.TextureSlots[TunnelTextureSlot], 1, 1, 1);
    const int venusFaces =
        RoomMeshA.FaceCount < RoomVenusFaces ? RoomMeshA.FaceCount : RoomVenusFaces;
    // Only the texture changes; the corner coordinates stay those of the planar mapping, which
    // must therefore come first.
    for (int f = 0; f < venusFaces; ++f)
        RoomMeshA.Faces[f].Texture = Textures.TextureSlots[VenusmapTextureSlot];
    LightMesh(RoomMeshA);
}

Vector3 RoomOrbitCamera(std::int32_t t) {
    Vector3 p = {-40, -40, -40, 0};
    // Dividing by 10.0 keeps the fraction: t = 905 gives 90.5 degrees, and the path repeats every
    // 3600 units.
    TurnZYX(p, t / 10.0, t / 10.0, t / 10.0);
    return p;
}

void SceneRoomOrbit() {
    SceneSettingsRecord& s = SceneSettings;
    // The view scales persist between scenes, so they are set again each frame.
    Camera.ViewScaleX = 0.1;
    Camera.ViewScaleY = 0.1;
    s.CameraUp = {0, -1, 0, 0};
    s.CameraTarget = {0, 0, 0, 0};
    s.EyeOffset = {-RoomEye, 0, -1, 0};
    s.CameraPosition = RoomOrbitCamera(DemoClock.DemoTime);
    RenderStereoMesh(RoomMeshA, RoomEye);
}
