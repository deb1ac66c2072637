// starstreaks.cpp - stereo star streaks and star object.
#include "scenes/scenes.h"

// Draws nothing until the scene is built.
void SceneStarStreaks() {}

// Draws nothing until the scene is built.
void SceneStarObject() {}
