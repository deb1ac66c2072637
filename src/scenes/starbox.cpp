// starbox.cpp - star box, wipe and star stream.
#include "scenes/scenes.h"

// Draws nothing until the scene is built.
void SceneStarWipe() {}

// Draws nothing until the scene is built.
void SceneStarStream() {}
