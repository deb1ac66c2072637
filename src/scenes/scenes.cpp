// scenes.cpp - the scene settings shared by the timeline and the scenes.
#include "scenes/scenes.h"

#include "engine3d/camera.h"
#include "toolkit2d/comfort.h"

SceneSettingsRecord SceneSettings;

void SetSceneCamera() {
    Vector3 eye = SceneSettings.EyeOffset;
    // Every scene's eyes reach the camera here: the comfort strength moves both towards the
    // middle without changing what the scenes keep (they negate and copy EyeOffset.x).
    if (Comfort.On) eye.x *= Comfort.Strength;
    SetCamera(SceneSettings.CameraPosition, SceneSettings.CameraTarget, SceneSettings.CameraUp,
              eye);
}
