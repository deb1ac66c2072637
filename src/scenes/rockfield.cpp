// rockfield.cpp - rock field.
#include "scenes/scenes.h"

// Draws nothing until the scene is built.
void SceneRockField() {}
