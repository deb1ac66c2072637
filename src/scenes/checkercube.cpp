// checkercube.cpp - cube over turning checkerboards, with greetings scroll.
#include "scenes/scenes.h"

// Draws nothing until the scene is built.
void SceneCheckerCube() {}
