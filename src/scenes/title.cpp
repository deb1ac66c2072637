// title.cpp - 3D title over the backdrop.
#include "scenes/scenes.h"

// Draws nothing until the scene is built.
void SceneTitle() {}
