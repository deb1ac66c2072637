// roomorbit.cpp - camera orbit through the first room.
#include "scenes/scenes.h"

// Draws nothing until the scene is built.
void SceneRoomOrbit() {}
