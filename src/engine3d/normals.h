// normals.h - face and vertex normals from the working positions; the per-frame reset of
// the working vertices.
//
// ComputeMeshNormals (ShadingMode 1 or 2; nothing in mode 0): each face Normal := U x W with
// U = normalise(P2 - P0), W = normalise(P2 - P1) over the working positions of A, B, C; not
// normalised afterwards, so its length is the sine of the angle at P2 and well-shaped faces
// weigh more. In mode 2, each used vertex (flag set in BaseVertices) gets the normalised
// float sum, in face order, of the normals of the faces that name it (once per face).
// Unused vertices keep their vertex normal. The work grows with VertexCount + FaceCount:
// the sums are gathered in one pass over the faces, in the same order a per-vertex scan
// would add them, into a fixed scratch table (nothing is allocated).
#pragma once

#include "engine3d/mesh.h"

void ComputeMeshNormals(Mesh& mesh);

// WorkVertices[v] := BaseVertices[v] (coordinates and flag) for v < VertexCount.
void ResetMeshVertices(Mesh& mesh);
