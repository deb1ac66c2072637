// mastersetup.h - every scene's set-up, once, in one fixed order, before the first frame.
//
// The order matters beyond dependencies: all set-ups draw from the one random generator
// (seed 0 at program start), so moving a set-up, or drawing a different number of values
// in one, changes the random pictures of every set-up after it. The order:
//    1 SetUpFont                      11 SetUpStoneCircle
//    2 SetUpScroll                    12 SetUpStarStreaks
//    3 SetUpImages, SetUpGlobe        13 SetUpStarObject
//    4 SetUpStarSpheres               14 SetUpCheckerCube
//    5 SetUpStarBox                   15 SetUpCubeField(CubeFieldMesh, "data\3d\kocak.ase")
//    6 SetUpTunnel                    16 SetUpLogo
//    7 SetUpRockField (RockState)     17 SetUpRoomOrbit
//    8 SetUpTiles, the tile wall      18 SetUpRoomFlight
//    9 SetUpTiles, the TileDelay      19 SetUpCubeField(CubeFieldMesh2, "data\3d\kocak2.ase")
//   10 SetUpTitle
// Called once by the Timeline after OpenDisplay, with RenderTarget 320x200. MasterSetup calls
// only the set-ups: every scene builds its own data.
#pragma once

void MasterSetup();
