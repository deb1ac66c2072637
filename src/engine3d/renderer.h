// renderer.h - RenderMesh: draws one lit and projected mesh into the raster target.
//
// Two passes in face index order over faces 0 .. FaceCount + ClipFaceCount - 1, skipping
// Hidden faces: opaque faces first, then the Additive ones, so that additive faces blend
// over the opaque faces of the same mesh. No sorting, no back-face removal: visibility
// comes from the depth byte in the pixels' alpha when the mesh's DepthMode asks for it.
// Corner depth: round((view z - DepthMin) / (DepthMax - DepthMin) * 255), low 8 bits, with
// the range of ProjectMesh of this same mesh (camera.h).
// The texture is the mesh's (if it has one) from the start, then each face's own as faces
// with HasTexture come; a null texture pointer draws with BlankTexture instead.
#pragma once

#include "engine3d/mesh.h"

// Scratch of the mesh being drawn: the depth byte of each projected vertex.
struct RendererRecord {
    std::uint8_t DepthBytes[MaxMeshVertices];
};
extern RendererRecord Renderer;

void RenderMesh(Mesh& mesh);
