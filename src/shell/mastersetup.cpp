// mastersetup.cpp - the scene set-ups in their fixed order (see mastersetup.h), each call
// marked with its step number.
#include "shell/mastersetup.h"

#include <cmath>

#include "images/imagesetup.h"
#include "scenes/checkercube.h"
#include "scenes/cubefield.h"
#include "scenes/globe.h"
#include "scenes/logo.h"
#include "scenes/roomflight.h"
#include "scenes/rockfield.h"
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

void BuildRockData() {
    for (RockStateEntry& rock : RockState)
        DrawRockMotion(rock);
    RockState[5].OffsetX = 0;
    RockState[5].OffsetY = 0;
    if (RockMesh.WorkVertices)
        for (int k = 0; k <= 5; ++k)
            RockMesh.WorkVertices[RockDepthBaseVertex + k].z = static_cast<float>(300 + 100 * k);
}

void BuildTileDelay() {
    for (int j = 0; j < TileRows; ++j)
        for (int i = 0; i < TileColumns; ++i)
            TileDelay[j][i] = std::sqrt((i - 7.5) * (i - 7.5) + (j - 4.5) * (j - 4.5));
}

void MasterSetup() {
    SetUpFont(); // 1
    SetUpScroll(); // 2
    SetUpImages(); // 3
    SetUpGlobe(); // 3, the globe from the earth texture
    SetUpStarSpheres(); // 4
    SetUpStarBox(); // 5
    SetUpTunnel(); // 6
    BuildRockData(); // 7
    SetUpTiles(); // 8
    BuildTileDelay(); // 9
    SetUpTitle(); // 10
    SetUpStoneCircle(); // 11
    SetUpStarStreaks(); // 12
    SetUpStarObject(); // 13
    SetUpCheckerCube(); // 14
    SetUpCubeField(CubeFieldMesh, "data\\3d\\kocak.ase"); // 15
    SetUpLogo(); // 16
    SetUpRoomOrbit(); // 17
    SetUpRoomFlight(); // 18
    SetUpCubeField(CubeFieldMesh2, "data\\3d\\kocak2.ase"); // 19
}
