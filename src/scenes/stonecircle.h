// stonecircle.h - the stone-circle landscape and the flight through it.
//
// StoneCircleMesh joins two models into one smooth-shaded, depth-tested mesh that never
// moves: first the 3SB table "data\3d\naptar.3sb" (vertices 0 .. s - 1; every quad two
// textured triangles, texture slot Stone2TextureSlot + the quad's texture number), then the model
// of "data\3d\stonhen.ase" appended after it (vertices s .. VertexCount - 1), centred, turned
// inside out (normals negated), scaled down by 13 and mirrored in z to stand on the
// circle's ground. Seven lights (six grey axis lights, one white from (1, 0, 1)) are
// applied once at set-up; the scene never relights or moves it.
//
// Units: scene units of the 3SB file; z is up in this scene (heights are negative z).
//
// SetUpStoneCircle runs once in MasterSetup (step 11); a missing or short file ends the
// program with a run-time error (the 3SB file is one block of 21025 bytes).
#pragma once

#include <cstdint>

#include "engine3d/mesh.h"
#include "engine3d/pdoreader.h"

extern Mesh StoneCircleMesh;

// The set-up's read buffer for the 3SB table (a large record, kept off the stack).
struct StoneCircleRecord {
    File3sbRecord Table;
};
extern StoneCircleRecord StoneCircle;

// Runs of face indices (first, last, inclusive) whose winding the set-up flips, in order.
// Some runs lie inside others, so their faces are flipped twice and end as they were read.
struct FaceIndexRun {
    std::int16_t First;
    std::int16_t Last;
};
constexpr int QuadFaceFlipRuns = 11;
extern const FaceIndexRun QuadFaceFlipTable[QuadFaceFlipRuns];

// Swaps the face's first and second vertex index (C stays), turning its front side round.
// Faces outside 0 .. FaceCount - 1 are left alone.
void FlipFaceWinding(Mesh& mesh, int face);

// m := (P_0 + P_first + ... + P_last) / (last - first) over BaseVertices, in floats per
// component, then P_i -= m for i in first .. last. The sum starts from vertex 0 of the
// whole mesh and the divisor is one less than the number of vertices in the range: the
// stone-henge model of the data is placed for exactly this centre, so it is kept. A range
// with last <= first (divisor 0 or negative) or reaching outside 0 .. VertexCount - 1
// changes nothing.
void CentreVertexRange(Mesh& mesh, int first, int last);

void SetUpStoneCircle();

// The camera of the frame at DemoTime t, written into SceneSettings and Camera's view
// scales, before SetCamera: the position on its line, the target swinging along it, the
// view scales, up and eye offset, then target and position turned about the z axis.
void StoneCircleCamera(std::int32_t t);
