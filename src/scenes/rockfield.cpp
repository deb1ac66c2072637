// rockfield.cpp - rock field.
#include "scenes/scenes.h"

Mesh RockMesh;
RockStateEntry RockState[RockStateCount];

// Draws nothing until the scene is built.
void SceneRockField() {}
