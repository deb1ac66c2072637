// mastersetup.cpp - the scene set-ups in their fixed order (see mastersetup.h). A step whose
// scene is not built yet is left as a numbered comment at its place; the scene adds its
// call there.
#include "shell/mastersetup.h"

#include "toolkit2d/text.h"

void MasterSetup() {
    SetUpFont(); // 1
    // 2 SetUpScroll
    // 3 the image set-up, ending with GlobeMesh
    // 4 SetUpStarSpheres
    // 5 SetUpStarBox
    // 6 SetUpTunnel
    // 7 the rock data: RockState offsets and spin rates, RockMesh vertices 1006..1011
    // 8 SetUpTiles
    // 9 TileDelay
    // 10 SetUpTitle
    // 11 SetUpStoneCircle
    // 12 SetUpStarStreaks
    // 13 SetUpStarObject
    // 14 SetUpCheckerCube
    // 15 SetUpCubeField(CubeFieldMesh, "data\3d\kocak.ase")
    // 16 SetUpLogo
    // 17 SetUpRoomOrbit
    // 18 SetUpRoomFlight
    // 19 SetUpCubeField(CubeFieldMesh2, "data\3d\kocak2.ase")
}
