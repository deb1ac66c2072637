// tileburst.cpp - tile burst.
#include "scenes/scenes.h"

double TileDelay[TileRows][TileColumns];

// Draws nothing until the scene is built.
void SceneTileBurst() {}
