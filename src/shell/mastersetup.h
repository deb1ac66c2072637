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
//    7 the rock data (RockState)      17 SetUpRoomOrbit
//    8 SetUpTiles                     18 SetUpRoomFlight
//    9 TileDelay                      19 SetUpCubeField(CubeFieldMesh2, "data\3d\kocak2.ase")
//   10 SetUpTitle
// Called once by the Timeline after OpenDisplay, with RenderTarget 320x200.
#pragma once

void MasterSetup();

// Step 7: RockState from the random generator (offsets outside -16..16 except rock 5, at the
// origin; spin rates in -1..1 in steps of 0.01), and the depth bases 300 + 100 k of rocks
// 0..5 in RockMesh.
void BuildRockData();
// Step 9: TileDelay[j][i] = sqrt((i - 7.5)^2 + (j - 4.5)^2).
void BuildTileDelay();
