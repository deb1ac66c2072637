// scenelights.h - the lights that the landscape, room and cube-field meshes share.
//
// AddAxisLights: six grey directional lights, colour 64, 64, 64, enabled, from +x, -x, +y,
// -y, +z, -z in this order: the ambient of the stone circle, the rooms and the cube fields
// (each mesh then adds its own white light).
// AddRoomLights: the six axis lights, then a white point light at the origin (the rooms'
// and the cube fields' centre).
#pragma once

#include "engine3d/mesh.h"

void AddAxisLights(Mesh& mesh);
void AddRoomLights(Mesh& mesh);
