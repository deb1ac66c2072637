// checkercube.h - the tumbling cube over two checkerboards turning against each other, with
// the overlay picture, the greetings scroll and the dot waves painted over the stereo frame.
//
// HoleCubeMesh: data\3d\kockaluk.ase (centre at (0, 0, -300)), smooth, the volcrck texture
// (VolcrckTextureSlot) planar at scale 0.25, lit once by two white directional lights along +-z.
// CheckerMeshA, CheckerMeshB: the same board of 220 unit squares (the cells (i, j) of a
// 21 x 21 grid with i + j odd, covering -10..11 in x and y) at z = -101, unlit, the venus
// texture (VenusmapTextureSlot); 880 vertices and 440 faces each.
//
// SceneCheckerCube draws over what WorkBuffer holds at entry, composes with ComposeRedCyan
// (red from pass A, green and blue from pass B) and leaves ScratchBuffer 0xFF000000.
#pragma once

#include <cstdint>

#include "engine3d/mesh.h"

constexpr int CheckerCells = 220;
constexpr float CheckerPlaneZ = -101;

extern Mesh HoleCubeMesh;
extern Mesh CheckerMeshA;
extern Mesh CheckerMeshB;

void SetUpCheckerCube();

// The 2D layers, each over the finished frame in WorkBuffer at DemoTime t:
// the overlay: where the SzakadPicture byte m (stored bottom row first) is not 0, red and
// blue := m;
void DrawSzakadOverlay();
// the greetings: column i, picture row j lands at pixel (249 + i, s + j) with
// s = round((9300 - t) / 3 + 320); green := g, red and blue scaled by (255 - g) / 255;
void DrawGreetings(std::int32_t t);
// the dot waves: for each row y and k = 0..9, x = 10 k + round(230 + 30 sin(a)),
// a = (t + 1.3 y) degrees / 1.5; red 255 at x and blue 255 at x - 5 where x < 320.
void DrawDotWaves(std::int32_t t);

// A red or blue byte c under a greetings byte g: round(c (255 - g) / 255) for bytes c, g.
std::uint32_t GreetingShade(std::uint32_t c, std::uint32_t g);
// The greetings' first picture row on screen (may lie outside the picture).
std::int32_t GreetingsTop(std::int32_t t);
// The column of dot wave k in row y.
std::int32_t DotWaveColumn(std::int32_t t, int y, int k);
