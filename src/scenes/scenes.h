// scenes.h - the scene routines the timeline calls, and the scene settings it writes.
//
// A scene routine takes no arguments: it reads DemoTime and the settings below, sets the
// scene camera, and draws into WorkBuffer (stereo scenes through ScratchBuffer).
//
// The scene camera state persists from one scene and frame to the next: the view scales
// are the engine camera's (Camera.ViewScaleX, Camera.ViewScaleY); the four camera vectors
// are kept here, and SetSceneCamera hands them to SetCamera.
//
// Module state: each scene module keeps what persists between frames in one record
// (SceneSettings here; Scroll, Tunnel, RockField, TileBurst, StoneCircle in their headers),
// except its meshes. The 19 meshes (18 in the scene modules, GlobeMesh in the image set-up)
// stay loose `extern Mesh` globals on purpose: a Mesh already is a record that holds all of
// its state; each carries the name the scene routines, the start-up loader (FighterMesh,
// RockMesh, filled by the shell before any set-up) and the tests use for it; and a
// one-member record around each would add a prefix without showing the reader anything more.
#pragma once

#include "engine3d/mesh.h"

struct SceneSettingsRecord {
    Vector3 CameraPosition;
    Vector3 CameraTarget;
    Vector3 CameraUp;
    Vector3 EyeOffset;    // applied in view space; x is the eye's side, negated between passes
    double EyeSeparation; // eye distance some scenes copy into EyeOffset.x
    double MotionRate;    // per-scene speed factor written by the timeline
    float SpinAngleX;     // degrees: the star sphere's and globe's turn
    float SpinAngleY;
    float SpinAngleZ;
};
extern SceneSettingsRecord SceneSettings;

// Meshes read by the start-up loader, drawn by the fighter fly-by and the rock field.
extern Mesh FighterMesh;
extern Mesh RockMesh;

// SetCamera(CameraPosition, CameraTarget, CameraUp, EyeOffset) with their current values;
// while the comfort view is on (toolkit2d/comfort.h) EyeOffset.x is multiplied by its
// Strength on the way (SceneSettings keeps the value as set).
void SetSceneCamera();
// CameraPosition, CameraTarget, CameraUp, EyeOffset := the arguments, then SetSceneCamera.
inline void AimSceneCamera(const Vector3& position, const Vector3& target, const Vector3& up,
                           const Vector3& eyeOffset) {
    SceneSettings.CameraPosition = position;
    SceneSettings.CameraTarget = target;
    SceneSettings.CameraUp = up;
    SceneSettings.EyeOffset = eyeOffset;
    SetSceneCamera();
}

void SceneScroll();        // opening text scroll
void SceneStarfield();     // star sphere
void SceneGlobe();         // globe
void SceneFighter();       // fighter fly-by
void SceneStarWipe();      // star box wipe
void SceneStarStream();    // star stream
void SceneTargetDisplay(); // target display over the star box
void SceneTunnel();        // stereo tunnel
void SceneRockField();     // rock field
void SceneTitle();         // 3D title over the backdrop
void SceneTileBurst();     // tile burst
void SceneStarStreaks();   // stereo star streaks
void SceneStarObject();    // star object
void SceneCheckerCube();   // cube over turning checkerboards, greetings scroll
void SceneRoomOrbit();     // camera orbit through the first room
void SceneCubeCredits();   // cube field in the star sphere, credits
void SceneStoneCircle();   // flight through the stone circle
void SceneRoomFlight();    // camera flight inside the second room
void SceneCubeFlight();    // flight through the second cube field
void SceneLogo();          // turning group logo
