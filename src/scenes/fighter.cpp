// fighter.cpp - fighter fly-by.
#include "scenes/scenes.h"

// Draws nothing until the scene is built.
void SceneFighter() {}
