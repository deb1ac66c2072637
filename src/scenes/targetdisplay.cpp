// targetdisplay.cpp - target display over the star box.
#include "scenes/scenes.h"

// Draws nothing until the scene is built.
void SceneTargetDisplay() {}
