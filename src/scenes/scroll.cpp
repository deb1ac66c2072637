// scroll.cpp - opening text scroll.
#include "scenes/scenes.h"

// Draws nothing until the scene is built.
void SceneScroll() {}
