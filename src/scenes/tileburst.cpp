// tileburst.cpp - tile burst.
#include "scenes/scenes.h"

// Draws nothing until the scene is built.
void SceneTileBurst() {}
