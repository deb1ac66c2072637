// cubecredits.cpp - cube field in the star sphere, with credits.
#include "scenes/scenes.h"

// Draws nothing until the scene is built.
void SceneCubeCredits() {}
