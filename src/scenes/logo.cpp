// logo.cpp - turning group logo.
#include "scenes/scenes.h"

// Draws nothing until the scene is built.
void SceneLogo() {}
