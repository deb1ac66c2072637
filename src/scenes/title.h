// title.h - the 3D title over the backdrop: TitleMesh (data\3d\3d.ase, textured with the
// logo texture of LogotexTextureSlot, shading mode 0) in front of TitleBackdrop, in red/blue
// stereo.
//
// Set-up: the mesh is read centred and moved to z = -300 (asereader.h), mapped planar
// (scales 1), then stood up by a quarter turn about X about its own centre and lowered by
// 20: per base vertex z += 300, RotateX by 90 degrees about the origin, y -= 20, z -= 300,
// each step stored as floats.
//
// Each frame the vertices 92..207 sway in depth: working z := base z + (T - 7311) / 3 x
// sin(T deg), T = DemoTime: a period of 360 units and an amplitude growing by one unit
// every three. Pass A draws over the backdrop (whose last column is blackened), pass B is
// composed with ComposeMaskedRedIntoBlue.
#pragma once

#include "engine3d/mesh.h"

constexpr int TitleSwayFirst = 92; // the swaying group of vertices, inclusive
constexpr int TitleSwayLast = 207;

extern Mesh TitleMesh;

// Reads and prepares TitleMesh; a missing or short file is a run-time error. Draws no
// random numbers.
void SetUpTitle();

// The sway added to the z of the swaying vertices at DemoTime t.
double TitleSway(std::int32_t t);
