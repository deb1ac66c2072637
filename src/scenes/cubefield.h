// cubefield.h - the two cube fields: 55 textured cubes each, read from an ASE file, centred
// about the origin, lit once by six grey directional lights and a white point light at the
// centre, and about a third of the cubes drawn additively. Texture: volcrck (VolcrckTextureSlot); every
// side of a cube shows the part of it that the planar mapping (scale 0.25) gave the cube's
// first two faces, and every side of cube 0 the whole texture.
//
// SetUpCubeField(mesh, fileName) builds one field (run-time error if the file is missing or
// short, as every reader). It draws one value of the shared generator per cube (55), so it
// runs only at its places in MasterSetup: CubeFieldMesh ("data\3d\kocak.ase") for the
// credits, CubeFieldMesh2 ("data\3d\kocak2.ase") for the cube flight.
//
// DrawCubeFieldStars adds the star sphere's points in front of the camera (view z > 30) as
// single red pixels of intensity 255 - brightness, at the screen points StarSphereB was last
// projected to; both cube-field scenes draw them before their cubes, in both passes.
#pragma once

#include <cstdint>

#include "engine3d/mesh.h"

constexpr int CubeFieldCubes = 55;        // cubes per field
constexpr int CubeFieldFacesPerCube = 12; // faces 12c .. 12c + 11 belong to cube c

extern Mesh CubeFieldMesh;  // the credits' field
extern Mesh CubeFieldMesh2; // the cube flight's field

void SetUpCubeField(Mesh& mesh, const char* fileName);

void DrawCubeFieldStars();

// The credits, by e = DemoTime - 14500: entry k holds for e up to LastE (from the end of
// the entry before, e = 0 for the first). Portrait is the PortraitPictures entry (0
// vextrim, 1 quadel, 2 tarn, 3 fesk).
struct CreditEntry {
    std::int32_t LastE;
    int Portrait;
    const char* Caption;
};
constexpr int CreditCount = 4;
extern const CreditEntry Credits[CreditCount];
// The entry shown at e, or nullptr outside 0..1080.
const CreditEntry* CreditAt(std::int32_t e);
// Every WorkBuffer pixel's green := the portrait byte (stored bottom row first), then the
// caption through DrawText at centre x 320, top y 435, spacing 5.
void DrawCredit(const CreditEntry& credit);
