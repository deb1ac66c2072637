// roomorbit.h - the camera's orbit through the first room.
//
// RoomMeshA: data\3d\belso2.ase centred twice (about the origin), smooth, lit once by six
// grey directional lights and a white point light at the centre, the tunnel texture
// (TunnelTextureSlot) planar except the first 192 faces, which show the venus texture
// (VenusmapTextureSlot). SceneRoomOrbit turns the camera position (-40, -40, -40) by T / 10 degrees
// about Z, Y and X, always looking at the centre; the room itself never moves.
#pragma once

#include <cstdint>

#include "engine3d/mesh.h"

constexpr int RoomVenusFaces = 192;

extern Mesh RoomMeshA;

void SetUpRoomOrbit();

// The camera position at DemoTime t (length 40 sqrt(3)).
Vector3 RoomOrbitCamera(std::int32_t t);
