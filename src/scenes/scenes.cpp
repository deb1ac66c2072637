// scenes.cpp - the scene settings shared by the timeline and the scenes.
#include "scenes/scenes.h"

#include "engine3d/camera.h"

SceneSettingsRecord SceneSettings;

void SetSceneCamera() {
    SetCamera(SceneSettings.CameraPosition, SceneSettings.CameraTarget, SceneSettings.CameraUp,
              SceneSettings.EyeOffset);
}
