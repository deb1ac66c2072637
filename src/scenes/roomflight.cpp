// roomflight.cpp - camera flight inside the second room.
#include "scenes/scenes.h"

// Draws nothing until the scene is built.
void SceneRoomFlight() {}
