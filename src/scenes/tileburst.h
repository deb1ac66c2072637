// tileburst.h - the tile burst: the last rock-field frame (CaptureTextureSlot) on a
// wall of 16 x 10 square tiles that burst apart from the centre outwards and towards the
// viewer, uncovering the title behind them. Not stereo: the captured picture already is.
//
// TileMesh, shading mode 0, depth mode 1: tile (i, j), i = 0..15 across, j = 0..9 down, has
// the vertices 4 (16 j + i) + 0..3 at (i - 7.5, j - 4.5, 0), (i - 6.5, j - 4.5, 0),
// (i - 6.5, j - 3.5, 0), (i - 7.5, j - 3.5, 0) and the faces (0, 1, 3), (1, 3, 2) of them;
// tiles share no vertices. Planar texture coordinates over the whole wall.
//
// Tile (i, j) with delay D = TileBurst.TileDelay[j][i] moves once e = T - 7310 (unsigned) exceeds
// 10 D - 10: its working x := base x + (i - 7.5) / 50 x (e - 10 D + 1), y likewise with
// j - 4.5, z := (e - 10 D) / 100. Nothing restores them: the wall stays open.
#pragma once

#include <cstdint>

#include "engine3d/mesh.h"

constexpr int TileColumns = 16;
constexpr int TileRows = 10;

extern Mesh TileMesh;

// The tile burst's state: TileDelay[j][i] = distance of tile (i, j) from the centre of the
// wall.
struct TileBurstRecord {
    double TileDelay[TileRows][TileColumns];
};
extern TileBurstRecord TileBurst;

// Builds TileMesh, then TileDelay (BuildTileDelay); draws no random numbers.
void SetUpTiles();
// TileDelay[j][i] := sqrt((i - 7.5)^2 + (j - 4.5)^2).
void BuildTileDelay();

// Moves the tiles whose time has come to their places for e = T - 7310: the per-frame
// motion of SceneTileBurst, without its camera, projection or drawing.
void MoveTiles(std::uint32_t e);
