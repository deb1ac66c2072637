// globemesh.h - the globe: its mesh, made by the master set-up right after the image set-up,
// and drawn by the globe, star-wipe and target-display scenes (SceneGlobe in scenes.h).
//
// GlobeMesh: 16 rings of 16 vertices (index 16 i + j), ring i at height (i - 7.5) x 6.378 /
// 7.5 from the south pole (i = 0) to the north pole, column j at longitude 24 j degrees
// (column 15 repeats column 0 at 360, so the texture seam has vertices of its own); radius
// 6.378 in the base positions, while the working copies keep the unscaled radius 7.5 until
// a scene rewrites them. 450 faces: quad (band b, column c) is faces 30 b + 2 c and
// 30 b + 2 c + 1, texture coordinates 17 texels per step; texture slot 4 (EarthTextureSlot,
// images/textures.h), smooth shading, depth mode 1, six directional lights (the first one
// off), vertex normals = the unit outward normals of the base positions, lit once here.
#pragma once

#include "engine3d/mesh.h"

constexpr int GlobeRings = 16;
constexpr int GlobeColumns = 16;
constexpr double GlobeRadius = 6.378;

extern Mesh GlobeMesh;

// Builds GlobeMesh with the texture of slot 4 (which must exist), its lights and normals.
// Draws no random number.
void SetUpGlobe();
