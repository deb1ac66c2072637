// roomflight.h - the second room and the camera flight inside it.
//
// RoomMeshB: "data\3d\belso3.ase", centred about the origin, smooth-shaded, lit once at
// set-up by the six grey axis lights and a white point light at the room's centre. Its
// walls are five blocks of RoomFlightBlockFaces faces: block 0 carries the venusmap
// texture with its planar mapping, blocks 1..4 stone, new1, new2, new3 with the corner
// coordinates of the same face of block 0 (slots: RoomFlightBlockSlots). The room never
// moves; the camera flies on a sphere of radius 40 sqrt(3) about its centre.
//
// SetUpRoomFlight runs once in MasterSetup (step 18); a missing file ends the program with
// a run-time error.
#pragma once

#include <cstdint>

#include "engine3d/mesh.h"
#include "images/textures.h"
#include "scenes/stereo.h"

constexpr int RoomFlightBlockFaces = 192;
constexpr int RoomFlightBlocks = 5;
// Texture slots of blocks 0..4.
constexpr int RoomFlightBlockSlots[RoomFlightBlocks] = {
    VenusmapTextureSlot, StoneTextureSlot, New1TextureSlot, New2TextureSlot, New3TextureSlot};

extern Mesh RoomMeshB;

// The camera's flight: from (-40, -40, -40), turns t / 10 degrees about all three axes,
// eyes 1.5 to the sides.
extern const SphereFlightPath RoomFlightPath;

void SetUpRoomFlight();
