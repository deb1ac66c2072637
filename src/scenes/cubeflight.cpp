// cubeflight.cpp - flight through the second cube field.
#include "scenes/scenes.h"

// Draws nothing until the scene is built.
void SceneCubeFlight() {}
