// fighter.cpp - fighter fly-by.
#include "scenes/scenes.h"

Mesh FighterMesh;

// Draws nothing until the scene is built.
void SceneFighter() {}
