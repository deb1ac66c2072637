// cubefield.h - the two cube fields and their stereo frame: 55 textured cubes each, read from an
// ASE file, centred about the origin, lit once by six grey directional lights and a white point
// light at the centre, and about a third of the cubes drawn additively. Texture: volcrck
// (VolcrckTextureSlot); every side of a cube shows the part of it that the planar mapping (scale
// 0.25) gave the cube's first two faces, and every side of cube 0 the whole texture.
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

// The stereo frame of a cube field inside the star sphere (RenderStereoMesh's passes,
// stereo.h): each pass draws the stars first (DrawCubeFieldStars, single red pixels of depth
// 255, so the cubes cover them), then the field. StarSphereB is projected in pass A only, so
// the stars show no stereo depth. The field's working vertices are reset from its base
// vertices.
void RenderCubeFieldStereo(Mesh& field, float passBEyeX);
