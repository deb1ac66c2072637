// mastersetup.cpp - the scene set-ups in their fixed order (see mastersetup.h), each call
// marked with its step number.
#include "shell/mastersetup.h"

#include "images/imagesetup.h"
#include "scenes/checkercube.h"
#include "scenes/cubefield.h"
#include "scenes/globemesh.h"
#include "scenes/logo.h"
#include "scenes/rockfield.h"
#include "scenes/roomflight.h"
#include "scenes/roomorbit.h"
#include "scenes/scenes.h"
#include "scenes/scroll.h"
#include "scenes/stars.h"
#include "scenes/starstreaks.h"
#include "scenes/stonecircle.h"
#include "scenes/tileburst.h"
#include "scenes/title.h"
#include "scenes/tunnel.h"
#include "toolkit2d/buffers.h"
#include "toolkit2d/text.h"

// Runs every scene's preparation in sequence, with no result to check: a set-up that cannot read
// its model file ends the program itself. SetUpImages has to precede the globe, which is made from
// the earth texture, and the tunnel, tiles, title and stone circle, which pass entries of
// Textures.TextureSlots to their meshes while being built. The cube field set-up runs twice, with
// a different mesh and model each time. The tunnel, tile, title and stone circle scenes test their
// mesh's Faces pointer and draw nothing if their step here has not run.
void MasterSetup() {
    SetUpFont();                                            // 1
    SetUpScroll();                                          // 2
    SetUpImages();                                          // 3
    SetUpGlobe();                                           // 3, the globe from the earth texture
    SetUpStarSpheres();                                     // 4
    SetUpStarBox();                                         // 5
    SetUpTunnel();                                          // 6
    SetUpRockField();                                       // 7
    SetUpTiles();                                           // 8 and 9: the tiles, then their delays
    SetUpTitle();                                           // 10
    SetUpStoneCircle();                                     // 11
    SetUpStarStreaks();                                     // 12
    SetUpStarObject();                                      // 13
    SetUpCheckerCube();                                     // 14
    SetUpCubeField(CubeFieldMesh, "data\\3d\\kocak.ase");   // 15
    SetUpLogo();                                            // 16
    SetUpRoomOrbit();                                       // 17
    SetUpRoomFlight();                                      // 18
    SetUpCubeField(CubeFieldMesh2, "data\\3d\\kocak2.ase"); // 19
}
