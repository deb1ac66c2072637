// globe.cpp - star sphere and globe.
#include "scenes/scenes.h"

// Draws nothing until the scene is built.
void SceneStarfield() {}

// Draws nothing until the scene is built.
void SceneGlobe() {}
