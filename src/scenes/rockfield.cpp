// rockfield.cpp - rock field.
#include "scenes/scenes.h"

Mesh RockMesh;

// Draws nothing until the scene is built.
void SceneRockField() {}
