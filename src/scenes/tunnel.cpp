// tunnel.cpp - stereo tunnel.
#include "scenes/scenes.h"

// Draws nothing until the scene is built.
void SceneTunnel() {}
