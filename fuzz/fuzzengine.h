// fuzzengine.h - what the reader fuzz targets share: one reused mesh, and the per-frame
// stages (normals, lighting, projection, drawing) run over whatever a reader produced.
#pragma once

#include "engine3d/mesh.h"

// A mesh created once and emptied for every input (its arrays are reused).
Mesh& FuzzMesh(std::uint8_t shadingMode);

// Normals, lighting, projection and drawing of the mesh into a 320x200 picture.
void RunFrameStages(Mesh& mesh);

// Projection and drawing of the mesh as it stands (its own lights and shading) into the
// 320x200 picture.
void DrawMeshAsIs(Mesh& mesh);
