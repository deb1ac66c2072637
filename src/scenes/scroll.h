// scroll.h - the opening text scroll's set-up (its frame composes with ComposeRedAsBlue).
//
// SetUpScroll (master set-up step 2, before the image set-up) reads swscroll.raw into
// ImageSetup.LoadBuffer, which it allocates (262144 bytes) and the image set-up reuses,
// makes the four page textures of ScrollPageSlot + 0..3 (file page k, row y, column x -> red
// of texel (255 - x, y); blue and green 0, alpha 0) and builds the scroll mesh.
//
// ScrollMesh: shading mode 0, depth mode 1; vertices 0..404 five 9x9 grids (vertex
// 81 k + 9 r + c at base (c - 4, r - 4 + Yk, 0), Y = -6, 2, 10, 18, 0; the fifth grid
// belongs to no face), 405..408 the floor corners; faces 128 k .. 128 k + 127 page k
// (additive, texture slot k), 512 and 513 the floor (opaque, every texture coordinate 1).
#pragma once

#include "engine3d/mesh.h"

struct ScrollRecord {
    Mesh ScrollMesh;
};
extern ScrollRecord Scroll;

void SetUpScroll();
