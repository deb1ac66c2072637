// stonecircle.cpp - flight through the stone circle.
#include "scenes/scenes.h"

// Draws nothing until the scene is built.
void SceneStoneCircle() {}
